// "FillFinalOutput": the address, module, unit, lines and function shown for each frame.
#include <array>
#include <string_view>

#include "crash/maps/Undecorate.h"
#include "crash/stack/StackTracer.h"

namespace {

// The runtime's routines that raise a C++ exception; with the cut flag they and everything
// they called are left out.
constexpr std::array<std::string_view, 3> kThrowRoutines = {"__cxa_throw", "__cxa_rethrow",
                                                            "_Unwind_RaiseException"};

bool IsThrowRoutine(const std::string& name) {
  for (std::string_view routine : kThrowRoutines)
    if (name == routine) return true;
  return false;
}

// Link order decides which one wins, because the first accepted link is returned.
const TStackLink* FirstLink(const TLinkList& list, auto&& accepted) {
  for (const TStackLink& link : list.links)
    if (accepted(link)) return &link;
  return nullptr;
}

}  // namespace

// A start without code of its own (a call to a bad address): the start is given as the
// call in the next outer frame's approved function that went there.
void TStackTracer::CallerOfBadStart(int start) {
  const TFunctionCache& functions = caches_.functions;
  // Lower indices are outer frames, so this walks outward from the start.
  for (int i = start - 1; i >= 0; --i) {
    if (!Visible(i)) continue;
    for (const TStackLink& link : items_[size_t(i)].down.links)
      if (FunctionValid(link.function) && functions[link.function].approved &&
          link.target == items_[size_t(start)].probe) {
        result_.startFunction = uintptr_t(functions[link.function].info.entry);
        result_.startShownAddress = link.callAddress;
        return;
      }
    // Only the nearest visible outer item is examined; if none of its approved links targets the
    // start's probe, the start values are left as they were.
    return;
  }
}

void TStackTracer::FillFinalOutput() {
  const TFunctionCache& functions = caches_.functions;
  int outermostThrow = kNone;
  bool startItem = true;
  for (int i = Count() - 1; i >= 0; --i) {
    if (!Visible(i)) continue;
    TStackItem& item = items_[size_t(i)];
    auto valid = [&](const TStackLink& link) { return FunctionValid(link.function); };
    auto approved = [&](const TStackLink& link) { return valid(link) && functions[link.function].approved; };
    // Naming prefers a link into an approved function, then any still-valid function; without
    // either, a link with a known call address still gives the shown address.
    const TStackLink* named = FirstLink(item.down, approved);
    if (!named) named = FirstLink(item.down, valid);
    const TStackLink* called = named ? named : FirstLink(item.down, [](const TStackLink& l) { return l.callAddress != 0; });
    std::string rawName;
    if (named) {
      rawName = functions[named->function].name;
      item.functionStart = uintptr_t(functions[named->function].info.entry);
    }
    if (called) {
      item.shownAddress = called->callAddress;
    } else if (item.up.best != kNone && item.up.links[size_t(item.up.best)].callAddress) {
      item.shownAddress = item.up.links[size_t(item.up.best)].callAddress;
    } else {
      item.shownAddress = item.value;
    }
    if (item.module == kNone) {
      item.moduleName = "???";
    } else {
      const TModuleEntry& module = caches_.modules[item.module];
      item.moduleName = module.fileName;
      if (module.HasMap()) {
        const TMapFile& map = *module.map;
        // The map's public symbol is used only when no link named a function, and it also supplies
        // the function start.
        if (rawName.empty()) {
          const TMfPublic symbol = PublicAt(map, item.shownAddress);
          if (symbol.valid) rawName = symbol.name, item.functionStart = symbol.address;
        }
        item.unitName = SegmentAt(map, true, item.shownAddress).unit;
        item.lineB = LineAt(map, item.shownAddress);
        if (in_.options.showRelativeLines && item.functionStart && item.lineB > 0) {
          const int startLine = LineAt(map, item.functionStart);
          if (startLine > 0) item.lineA = item.lineB, item.lineB -= startLine;
        }
      }
    }
    item.functionName = UndecorateName(rawName);
    // The loop runs from the highest index down, so the first visible item is the innermost frame:
    // the start of the trace.
    if (startItem) {
      result_.startShownAddress = item.shownAddress;
      result_.startFunction = item.functionStart;
      // A zero-length function means the call went to a bad address, so the start is taken from
      // the outer caller's call instead.
      if (named && functions[named->function].ZeroLength()) CallerOfBadStart(i);
      startItem = false;
    }
    // Because the loop descends, the last assignment leaves the smallest index, which is the
    // outermost throw frame.
    if (IsThrowRoutine(rawName)) outermostThrow = i;
  }
  // Hiding from the throw frame to the end hides the throw routine and every inner frame it led
  // to.
  if (in_.options.cutAtThrow && outermostThrow != kNone)
    for (int i = outermostThrow; i < Count(); ++i) items_[size_t(i)].hidden = true;
}
