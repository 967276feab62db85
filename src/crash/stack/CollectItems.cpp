// "CollectPossibleStackItems": the candidates of the stack (or of a recorded list) that
// follow a call instruction and whose calling function confirms the call, plus the start.
#include "crash/code/Instruction.h"
#include "crash/stack/CallPattern.h"
#include "crash/stack/DynamicSymbols.h"
#include "crash/stack/StackTracer.h"

namespace {

constexpr size_t kScanBlockSlots = 4096;

}  // namespace

void TStackTracer::CollectPossibleStackItems() {
  if (in_.creatorAddress) TryStackValue(0, false, in_.creatorAddress, true, false);
  const bool recorded = in_.recorded && in_.recordedCount;
  if (recorded) {
    for (size_t i = 0; i < in_.recordedCount; ++i) {
      const TRecordedItem& entry = in_.recorded[i];
      if (TryStackValue(0, false, entry.value, false, entry.onFrameChain) && items_.back().alwaysShown) break;
    }
  } else {
    if (in_.framePointer) ListFrameChain();
    ScanStack();
  }
  // The scan (or the list) already met the start address.
  if (!items_.empty() && items_.back().alwaysShown) return;
  TryStackValue(0, false, in_.startAddress, true, false);
}

void TStackTracer::ListFrameChain() {
  const MemoryReader& memory = env_.Memory();
  uintptr_t p = in_.framePointer;
  if (p + 8 >= in_.stackBegin && p + 8 < in_.stackEnd) chainSlots_.push_back(p + 8);
  while (p + 8 < in_.stackEnd) {
    uintptr_t next;
    if (!memory.ReadExactly(p, &next, sizeof next) || next <= p) break;
    p = next;
    if (p + 8 > in_.stackBegin && p + 8 < in_.stackEnd) chainSlots_.push_back(p + 8);
  }
  chainPosition_ = chainSlots_.size();
}

void TStackTracer::ScanStack() {
  const uintptr_t begin = (in_.stackBegin + 7) & ~uintptr_t(7);
  const uintptr_t end = in_.stackEnd & ~uintptr_t(7);
  const size_t total = end > begin ? (end - begin) / 8 : 0;
  std::vector<uintptr_t> block(kScanBlockSlots);
  bool skipNext = false;
  for (uintptr_t blockEnd = end; blockEnd > begin;) {
    const size_t slots = std::min<size_t>(kScanBlockSlots, (blockEnd - begin) / 8);
    const uintptr_t blockStart = blockEnd - slots * 8;
    const size_t got = env_.Memory().Read(blockStart, block.data(), slots * 8) / 8;
    for (size_t i = slots; i-- > 0;) {
      if (skipNext || i >= got) {
        skipNext = false;
        continue;
      }
      // Values outside every module cannot become items unless they are the exception
      // address; most slots end here.
      const bool start = in_.startIsException && block[i] == in_.startAddress;
      if (!start && caches_.modules.Find(block[i] - 1) == kNone) continue;
      if (!TryStackValue(blockStart + i * 8, true, block[i], false, false)) continue;
      const TStackItem& added = items_.back();
      if (added.alwaysShown) return;
      skipNext = added.certain;
    }
    blockEnd = blockStart;
    progress_.Move((end - blockEnd) / 8, total);
  }
}

bool TStackTracer::TryStackValue(uintptr_t slot, bool hasSlot, uintptr_t value, bool forced, bool chainFlag) {
  const bool creatorItem = in_.creatorAddress && items_.empty();
  forced = forced || (in_.startIsException && value == in_.startAddress) || creatorItem;
  const uintptr_t shown = value;
  uintptr_t probe = value - 1;
  // Most stack values lie in no module: a range check before any read.
  int module = caches_.modules.Find(forced ? value : probe);
  if (!forced && module == kNone) return false;
  const bool rawStart = forced && in_.startIsException && in_.options.keepRawStart;
  if (forced) {
    probe = value;
    const InstructionFacts facts = DecodeInstruction(value, env_.Memory(), CodeMode::Bits64);
    if (facts.valid) value = uintptr_t(facts.next);
  }
  const bool readable = env_.Readable(probe);
  if (value <= 7 || (!readable && !rawStart)) return false;
  if (!forced && !FollowsCallInstructionIn(env_.Memory(), value)) return false;

  bool onChain = false;
  if (hasSlot) {
    while (chainPosition_ > 0 && chainSlots_[chainPosition_ - 1] > slot) --chainPosition_;
    onChain = chainPosition_ > 0 && chainSlots_[chainPosition_ - 1] == slot;
  }
  TStackItem item;
  item.value = value;
  item.probe = probe;
  item.module = module;
  item.certain = forced || chainFlag || onChain;
  item.alwaysShown = forced && !creatorItem;
  TConfirmedCall call;
  int function = kNone;
  bool unchecked = false;
  if (!readable) {
    // A jump to a bad address: the start stays as given, as a function of no length.
    function = caches_.functions.Analyze(shown, "", module, true, false, env_, caches_.modules);
    call = {shown, 0, false, value};
  } else {
    function = FunctionOfValue(item, probe, forced, shown, call, unchecked);
    if (forced) call = {shown, 0, false, value};
  }
  if (function == kNone && !item.certain && !unchecked) return false;
  if (call.callAddress)
    item.down.links.push_back({kNone, call.callAddress, call.direct, call.target, function});
  items_.push_back(std::move(item));
  return true;
}

// The function holding the call that returns to item.value (for a forced item: holding
// the instruction at shown), confirmed by its analysis; kNone when none confirms (unchecked:
// none could be asked).
int TStackTracer::FunctionOfValue(const TStackItem& item, uintptr_t probe, bool forced, uintptr_t shown,
                                  TConfirmedCall& call, bool& unchecked) {
  if (item.module == kNone) return kNone;
  TFunctionCache& functions = caches_.functions;
  const TModuleEntry& module = caches_.modules.Detailed(item.module, env_);
  const uintptr_t confirmValue = forced ? shown : item.value;
  auto confirmed = [&](int function) {
    if (function == kNone || !functions.ConfirmCallSite(function, confirmValue, forced, env_.Memory(), call))
      return false;
    if (item.certain) functions.Approve(function);
    return true;
  };
  if (module.HasMap()) {
    const TMfPublic symbol = PublicAt(*module.map, probe);
    if (!symbol.valid) return kNone;
    const int function = functions.Analyze(symbol.address, symbol.name, item.module, false, false, env_, caches_.modules);
    if (confirmed(function)) return function;
    if (function == kNone || forced) return kNone;
    // Code reached only by calls inside the function (local subroutines) is a function of
    // its own for the analysis.
    std::vector<uintptr_t> locals;
    for (const TCallSite& site : functions[function].info.callSites)
      if (site.call && functions[function].Contains(uintptr_t(site.target))) locals.push_back(uintptr_t(site.target));
    for (uintptr_t local : locals) {
      const int part = functions.Analyze(local, symbol.name + ".@label", item.module, false, false, env_, caches_.modules);
      if (confirmed(part)) return part;
    }
    return kNone;
  }
  if (module.mainModule) return kNone;
  // Without a map only the exported functions are known: code outside them cannot be
  // checked here and is left to the later stages.
  const TExportSymbol* symbol = ExportAtOrBelow(module.exports, probe);
  const int function = symbol ? functions.Analyze(symbol->address, symbol->name, item.module, false, false,
                                                  env_, caches_.modules)
                              : kNone;
  if (function == kNone || !functions[function].Contains(probe)) {
    unchecked = true;
    return kNone;
  }
  return confirmed(function) ? function : kNone;
}
