/*
 * Keeps the modules and analysed functions met by the tracer so later traces reuse them.
 * TModuleCache stores module entries, a start-sorted list of their code and data ranges that each
 * point back to a module index, and a bounding interval for quick rejection. Detailed loads a
 * module's map or exports the first time they are needed. TFunctionCache maps entry addresses to
 * function indices, with kNone marking analyses that failed, and also analyses the targets a
 * function tail-jumps into. Approve marks a function and its tail targets and indexes their code
 * areas by start, and ApprovedHolding searches that index.
 */
#include "crash/stack/TraceCaches.h"

#include <algorithm>

#include "crash/code/Instruction.h"
#include "crash/stack/DynamicSymbols.h"

void TModuleCache::Refresh(const TStackEnvironment& environment) {
  for (TModuleEntry& loaded : environment.LoadedModules()) {
    // A module is skipped when its code start already falls in a cached module with the same path
    // and base; otherwise it is appended and any older entry for that address stays.
    const int known = Find(loaded.codeRange.start);
    if (known != kNone && modules_[size_t(known)].path == loaded.path &&
        modules_[size_t(known)].base == loaded.base)
      continue;
    // The index the module will have after push_back, stored in its ranges before the entry is
    // moved in.
    const int index = int(modules_.size());
    for (const TAddressRange& range : {loaded.codeRange, loaded.dataRange})
      if (range.start < range.end) {
        ranges_.push_back({range.start, range.end, index});
        lowest_ = std::min(lowest_, range.start);
        highest_ = std::max(highest_, range.end);
      }
    modules_.push_back(std::move(loaded));
  }
  // Find's binary search needs ranges_ sorted by start, and new ranges were appended unsorted.
  std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
}

int TModuleCache::Find(uintptr_t address) const {
  if (!MayHold(address)) return kNone;
  // The element before the first range starting above address is the last range starting at or
  // below it. Example: ranges at 0x1000..0x2000 and 0x5000..; for 0x1800 next is the 0x5000 range,
  // prev is the first, and 0x1800 < 0x2000 gives its module.
  auto next = std::upper_bound(ranges_.begin(), ranges_.end(), address,
                               [](uintptr_t a, const Range& r) { return a < r.start; });
  if (next == ranges_.begin()) return kNone;
  const Range& range = *std::prev(next);
  return address < range.end ? range.module : kNone;
}

TModuleEntry& TModuleCache::Detailed(int index, const TStackEnvironment& environment) {
  TModuleEntry& module = modules_[size_t(index)];
  // The flag is set before loading, so details are looked for only once per module even when none
  // are found.
  if (!module.detailsLoaded) {
    module.detailsLoaded = true;
    environment.LoadDetails(module);
  }
  return module;
}

void TModuleCache::Clear() {
  modules_.clear();
  ranges_.clear();
  // lowest_ above highest_ makes MayHold reject every address until the next Refresh.
  lowest_ = UINTPTR_MAX, highest_ = 0;
}

bool TCachedFunction::Contains(uintptr_t address) const {
  // A function without code areas matches only its entry.
  if (ZeroLength()) return address == info.entry;
  for (const TCodeArea& area : info.areas)
    if (!area.data && area.start <= address && address <= area.end) return true;
  return false;
}

int TFunctionCache::Analyze(uintptr_t entry, std::string name, int module, bool force, bool approve,
                            const TStackEnvironment& environment, TModuleCache& modules) {
  auto known = byEntry_.find(entry);
  // A cached index is reused; a cached failure is reused unless force asks to try again. Approve
  // skips functions that are already approved.
  if (known != byEntry_.end() && (known->second != kNone || !force)) {
    if (approve && known->second != kNone) Approve(known->second);
    return known->second;
  }
  TCachedFunction function;
  function.module = module != kNone ? module : modules.Find(entry);
  // For a forced retry of a failed entry the analysis is not run again; info keeps its default
  // value.
  if (known == byEntry_.end()) function.info = environment.Analyze(entry);
  if (!function.info.valid) {
    if (!force) {
      // The failure is cached so that unforced calls do not analyse this entry again.
      byEntry_[entry] = kNone;
      return kNone;
    }
    // A forced function that could not be analysed gets no areas, so ZeroLength holds and Contains
    // matches only its entry.
    function.info = {};
    function.info.entry = entry;
  }
  // Only a symbol that starts exactly at entry gives the name, and the map is preferred over the
  // exports.
  if (name.empty() && function.module != kNone) {
    const TModuleEntry& holder = modules.Detailed(function.module, environment);
    if (holder.HasMap()) {
      const TMfPublic symbol = PublicAt(*holder.map, entry);
      if (symbol.valid && symbol.address == entry) name = symbol.name;
    } else if (const TExportSymbol* symbol = ExportAtOrBelow(holder.exports, entry);
               symbol && symbol->address == entry) {
      name = symbol->name;
    }
  }
  function.name = std::move(name);
  // Non-call sites whose target lies outside the function are jumps that leave it: its tail
  // targets.
  for (const TCallSite& site : function.info.callSites)
    if (!site.call && site.target && !function.Contains(uintptr_t(site.target)))
      function.tailTargets.push_back(uintptr_t(site.target));
  const int index = int(functions_.size());
  // Registered before recursing, so a tail target that jumps back to this entry finds it cached
  // and the recursion ends.
  byEntry_[entry] = index;
  // Copied because function is moved away and the recursive calls grow functions_, which would
  // invalidate references into it.
  const std::vector<uintptr_t> tails = function.tailTargets;
  functions_.push_back(std::move(function));
  for (uintptr_t tail : tails) Analyze(tail, "", kNone, false, false, environment, modules);
  // Approved after the tails are cached, so Approve can reach them through byEntry_.
  if (approve) Approve(index);
  return index;
}

void TFunctionCache::Approve(int index) {
  // A work list instead of recursion; the approved flag stops cycles between tail targets.
  std::vector<int> pending{index};
  while (!pending.empty()) {
    TCachedFunction& function = functions_[size_t(pending.back())];
    const int current = pending.back();
    pending.pop_back();
    if (function.approved) continue;
    function.approved = true;
    for (const TCodeArea& area : function.info.areas)
      if (!area.data) approvedAreas_[uintptr_t(area.start)] = current;
    for (uintptr_t tail : function.tailTargets)
      if (auto found = byEntry_.find(tail); found != byEntry_.end() && found->second != kNone)
        pending.push_back(found->second);
  }
}

int TFunctionCache::ApprovedHolding(uintptr_t address) const {
  // This takes the last approved area starting at or below address, then checks the whole function
  // through Contains.
  auto next = approvedAreas_.upper_bound(address);
  if (next == approvedAreas_.begin()) return kNone;
  const int index = std::prev(next)->second;
  return functions_[size_t(index)].Contains(address) ? index : kNone;
}

bool TFunctionCache::ConfirmCallSite(int index, uintptr_t value, bool forced, const MemoryReader& memory,
                                     TConfirmedCall& call) const {
  const TCachedFunction& function = functions_[size_t(index)];
  call = {};
  call.value = value;
  if (!forced) {
    // Unresolved call sites are checked first and confirm only the call address, leaving target 0
    // and direct false.
    for (const TUnresolvedSite& site : function.info.unresolved)
      if (site.call && site.next == value) {
        call.callAddress = uintptr_t(site.address);
        return true;
      }
    for (const TCallSite& site : function.info.callSites)
      if (site.call && site.next == value) {
        call = {uintptr_t(site.address), uintptr_t(site.target), true, value};
        return true;
      }
    return false;
  }
  if (function.ZeroLength()) return value == function.info.entry;
  // A forced address (where the thread stopped) is confirmed when an instruction of the
  // function starts exactly there.
  for (const TCodeArea& area : function.info.areas) {
    if (area.data || value < area.start || value > area.end) continue;
    // Instructions are decoded from the area start. The value is confirmed only if an instruction
    // boundary lands exactly on it, and a decode failure ends the walk for this area.
    for (uint64_t at = area.start; at <= value;) {
      if (at == value) return true;
      const InstructionFacts facts = DecodeInstruction(at, memory, CodeMode::Bits64);
      if (!facts.valid) break;
      at = facts.next;
    }
  }
  return false;
}

void TFunctionCache::Clear() {
  functions_.clear();
  byEntry_.clear();
  approvedAreas_.clear();
}
