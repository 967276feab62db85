#pragma once
// The faults the crash-test program can make, each at the bottom of a chain of named
// functions of its own (CrashTestLevel1 calling CrashTestLevel2 and so on), so that stack
// traces can be checked.

#include <optional>
#include <string_view>

enum class CrashFault {
  Segv, SegvLib, Fpe, Ill, Bus, Abort, Assert, StackOverflow, Throw, ThrowStd, EAbort,
  Convert, Terminate, PureVirtual, Freeze, TwoThreads, None
};

std::optional<CrashFault> CrashFaultNamed(std::string_view name);

// The longest chain of named functions.
inline constexpr int MaxCrashDepth = 20;

// Makes fault at the bottom of depth (1 to MaxCrashDepth) named functions. Freeze sleeps
// freezeMs. TwoThreads and None are not made here.
void MakeFault(CrashFault fault, int depth, int freezeMs);
