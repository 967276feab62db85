#pragma once
// Each thread's alternate signal stack, so that a signal handler can run even when the
// thread's own stack has overflowed, and what the handler needs to know of the thread's
// stacks.

#include <cstddef>
#include <cstdint>

// Size of the usable part; one guard page lies below it.
inline constexpr std::size_t kAlternateStackSize = 64 * 1024;

// Maps the calling thread's alternate stack (with a guard page below it) and records the
// bounds of the thread's own stack. False when the stack could not be mapped or set.
// Not for signal handlers.
bool GiveThreadAlternateStack();
// Switches the calling thread's alternate stack off and unmaps it. Not for signal
// handlers, and not while running on that stack.
void FreeThreadAlternateStack();

// The calling thread's own stack as recorded by GiveThreadAlternateStack: [low, high),
// with the guard area [guardLow, low) below it. All 0 when nothing was recorded.
struct TThreadStack {
  std::uintptr_t guardLow = 0;
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};
// Async-signal-safe (reads a thread-local record).
TThreadStack CurrentThreadStack();
