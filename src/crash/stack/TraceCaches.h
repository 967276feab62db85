#pragma once
// The modules and the analysed functions the tracer has met, kept from trace to trace so
// that every function is analysed once per process. Not locked: one trace at a time.
// Not for signal handlers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "crash/stack/StackEnvironment.h"

inline constexpr int kNone = -1;

class TModuleCache {
public:
  // Adds the modules loaded now that are not known yet (once per trace).
  void Refresh(const TStackEnvironment& environment);
  // The index of the module whose code or data holds address, or kNone. Cheap: a search
  // over the ranges, no memory read.
  int Find(uintptr_t address) const;
  // False when no module can hold address: two compares, for the bulk of stack values.
  bool MayHold(uintptr_t address) const { return address >= lowest_ && address < highest_; }
  // The module with its map and exports looked for.
  TModuleEntry& Detailed(int index, const TStackEnvironment& environment);
  const TModuleEntry& operator[](int index) const { return modules_[size_t(index)]; }
  void Clear();

private:
  struct Range {
    uintptr_t start, end;
    int module;
  };
  std::vector<TModuleEntry> modules_;
  std::vector<Range> ranges_;  // the code and data ranges of all modules, by start
  // All modules lie in [lowest_, highest_): most stack values are rejected by two compares.
  uintptr_t lowest_ = UINTPTR_MAX, highest_ = 0;
};

struct TCachedFunction {
  int module = kNone;
  std::string name;
  TFunctionInfo info;
  bool approved = false;
  std::vector<uintptr_t> tailTargets;  // functions it continues into by a jump

  bool ZeroLength() const { return info.areas.empty(); }
  bool Contains(uintptr_t address) const;
};

// A call site confirmed in a function for a return address.
struct TConfirmedCall {
  uintptr_t callAddress = 0;
  uintptr_t target = 0;
  bool direct = false;
  uintptr_t value = 0;  // the return address, possibly moved (forced items)
};

class TFunctionCache {
public:
  // The index of the function at entry, analysed now if it is new (with its tail-jump
  // targets), or kNone when the analysis fails and force is off. name "" takes the name
  // of the public or export at entry.
  int Analyze(uintptr_t entry, std::string name, int module, bool force, bool approve,
              const TStackEnvironment& environment, TModuleCache& modules);
  // Marks the function and every function it continues into as really on the call chain.
  void Approve(int index);
  // The approved function whose code holds address, or kNone.
  int ApprovedHolding(uintptr_t address) const;
  // Whether the function has a call whose return address is value (forced: whether an
  // instruction of the function starts at value).
  bool ConfirmCallSite(int index, uintptr_t value, bool forced, const MemoryReader& memory,
                       TConfirmedCall& call) const;
  const TCachedFunction& operator[](int index) const { return functions_[size_t(index)]; }
  void Clear();

private:
  std::vector<TCachedFunction> functions_;
  std::map<uintptr_t, int> byEntry_;  // kNone: the analysis failed, it is not tried again
  std::map<uintptr_t, int> approvedAreas_;  // area start -> approved function
};

struct TTraceCaches {
  TModuleCache modules;
  TFunctionCache functions;
};
