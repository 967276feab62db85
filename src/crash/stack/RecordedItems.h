#pragma once
// Recording the current stack when an exception is raised, so that the report can later
// show where it came from although the stack has been unwound since.
//
// CaptureStackItems is async-signal-safe: it does not allocate, takes no lock and reads
// memory outside the stack only through one system call per read. It may be called from
// __cxa_throw and from a signal handler.

#include <cstddef>
#include <cstdint>

struct TRecordedItem {
  uint8_t onFrameChain = 0;  // the slot lies on the frame-pointer chain
  uintptr_t value = 0;       // the return address found in the slot
};

// The call instruction patterns that may end just before a return address (rel32 call,
// FF /2 with or without REX, ModRM, SIB and displacements, RIP-relative FF 15). bytes are
// the 8 bytes before the return address. Async-signal-safe.
bool EndsWithCallInstruction(const uint8_t (&bytes)[8]);

// The same on memory: false when the 8 bytes before returnAddress cannot be read.
// Async-signal-safe.
bool FollowsCallInstruction(uintptr_t returnAddress);

// Records the stack [stackBegin, stackEnd) of the calling thread into items (room for
// capacity entries). stackBegin 0: from the caller's return address on; framePointer 0: the
// chain from here. In a signal handler, pass the interrupted stack and frame pointers of
// the context; stackEnd must be known beforehand (StackMappingEnd is not signal-safe).
// Every slot from the top down whose value follows a call instruction is recorded,
// flagged when it is a return-address slot of the frame-pointer chain; the slot below a chain entry (its saved frame pointer) is skipped.
// Stops when items is full. Returns the number of entries written, outermost frame first.
// Async-signal-safe.
size_t CaptureStackItems(uintptr_t stackBegin, uintptr_t stackEnd, uintptr_t framePointer,
                         TRecordedItem* items, size_t capacity);
