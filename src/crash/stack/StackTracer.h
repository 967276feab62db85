#pragma once
// The stages of one trace over an environment and the caches (TraceStack runs them on the
// live process; tests and the fuzz target on synthetic ones). Not for signal handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "crash/stack/Progress.h"
#include "crash/stack/TraceCaches.h"
#include "crash/stack/TraceStack.h"

// A chain score: signed high word, unsigned low word, compared as one signed number.
using TChainScore = int64_t;

struct TStackLink {
  int other = kNone;
  uintptr_t callAddress = 0;  // 0 when unknown
  bool direct = false;
  uintptr_t target = 0;
  int function = kNone;  // the function holding this item's return address
};

struct TLinkList {
  std::vector<TStackLink> links;
  int best = kNone;
};

struct TStackItem {
  uintptr_t value = 0;
  uintptr_t probe = 0;  // the code the item stands for: value - 1, or a forced address itself
  bool certain = false;
  bool alwaysShown = false;
  int module = kNone;
  TLinkList up, down;  // up: toward inner items (callees), down: toward outer (callers)
  bool hidden = false;
  // The chain score toward the target of the pair being chosen, computed once per pair and
  // direction (scoreKey).
  TChainScore score = 0;
  int scoreKey = -1;
  // Filled by the final output stage.
  uintptr_t shownAddress = 0;
  int lineA = 0, lineB = 0;
  std::string moduleName, unitName, functionName;
  uintptr_t functionStart = 0;
};

class TStackTracer {
public:
  TStackTracer(const TStackEnvironment& environment, TTraceCaches& caches, const TTraceInput& input,
               TProgress& progress);
  // Runs the stages on the stack [input.stackBegin, input.stackEnd); a failing stage gives
  // ">> internal error in <stage>".
  TStackTrace Run();

private:
  const TStackEnvironment& env_;
  TTraceCaches& caches_;
  const TTraceInput& in_;
  TProgress& progress_;
  std::vector<TStackItem> items_;
  std::vector<uintptr_t> chainSlots_;  // return-address slots of the frame chain, ascending
  size_t chainPosition_ = 0;  // chain slots below this index lie below the scan
  std::vector<uint8_t> invalidFunctions_;  // per function of the cache, for this trace
  TStackTrace result_;

  // CollectItems.cpp
  void CollectPossibleStackItems();
  void ListFrameChain();
  void ScanStack();
  bool TryStackValue(uintptr_t slot, bool hasSlot, uintptr_t value, bool forced, bool chainFlag);
  int FunctionOfValue(const TStackItem& item, uintptr_t probe, bool forced, uintptr_t shown,
                      TConfirmedCall& call, bool& unchecked);
  // Recursion.cpp
  void RemoveRecursiveStackAreas();  // with the links of the removed items
  void RemoveRecursiveAreasAgain();  // after the chain selection: only hidden
  void RemoveRecursiveAreas(bool removeLinks);
  void Invalidate(int index);
  // DeepChecks.cpp
  void InDeepChecks();
  void LinkTowardTarget(int index, uintptr_t target, bool approved, int viaFunction, uintptr_t viaCall);
  void InvalidateFunction(int function);
  bool FunctionValid(int function) const;
  // ChainSelection.cpp
  void RealizeOptimalLinkChains();
  TChainScore ScoreChain(int source, int target, int pair);
  // FinalOutput.cpp
  void FillFinalOutput();
  void CallerOfBadStart(int start);
  // ComposeResult.cpp
  void ComposeResult();

  bool Visible(int index) const { return !items_[size_t(index)].hidden; }
  int Count() const { return int(items_.size()); }
};
