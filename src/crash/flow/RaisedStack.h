#pragma once
// Where an exception came from. By the time an exception reaches the handler that
// reports it, the frames between its raise and that handler are unwound and their stack
// reused, so they are recorded when it is raised: every throw of the process (the program
// defines __cxa_throw and forwards to the C++ library's) and every fault the signal
// handler turns into an exception records the raise address and the chain of return
// addresses at that moment, per thread, for the last few exceptions raised.
//
// The records are thread-local and fixed in size: recording allocates nothing and is
// async-signal-safe.

#include <cstddef>
#include <cstdint>

#include "crash/stack/RecordedItems.h"

struct RaisedStack {
  const void* object = nullptr;   // the exception object raised
  std::uintptr_t address = 0;     // the raise point
  std::size_t count = 0;          // return addresses in frames, innermost first
  std::uintptr_t frames[48] = {};
  // The stack above the raise as the stack walk reads it (the frame chain and every slot
  // that follows a call, outermost first), so that frames of code without frame pointers
  // are found as well; empty when the thread's stack bounds are unknown.
  std::size_t itemCount = 0;
  TRecordedItem items[256] = {};
};

// The calling thread's record of object, or null when none was kept (it was raised on
// another thread, or too many were raised since). Async-signal-safe.
const RaisedStack* FindRaisedStack(const void* object);

// Records a raise of object at address with the frame chain starting at framePointer
// (the chain the frame-pointer registers make: each frame holds the caller's frame
// pointer and, after it, the return address). Stops at a frame outside the thread's
// stack, or one that cannot be read when its bounds are unknown. Async-signal-safe.
RaisedStack& RecordRaise(const void* object, std::uintptr_t address, std::uintptr_t framePointer);

// The signal handler records a fault before it throws: the next throw of this thread
// takes that record over for its object instead of recording its own (the handler's)
// stack. Async-signal-safe.
void RecordFaultForNextThrow(std::uintptr_t address, std::uintptr_t framePointer);
