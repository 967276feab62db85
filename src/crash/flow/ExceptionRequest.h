#pragma once
// What a faulting thread hands to the exception-handling thread: one fixed-size block,
// written to and read from a pipe whole. It only points into the faulting thread's
// memory, which stays valid because that thread waits until the request is done.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <type_traits>

class Exception;
struct RaisedStack;

struct ExceptionRequest {
  // Set to 1 (and woken as a futex) by the handling thread when the request is finished.
  // Null in the request that tells the handling thread to end.
  std::uint32_t* done = nullptr;
  pid_t threadId = 0;                  // the faulting thread
  bool frozen = false;                 // a frozen main thread, not an exception
  bool canContinue = false;            // in and out
  bool signalPath = false;             // made in a signal handler: the thread cannot run anything
  const Exception* object = nullptr;   // may be null
  std::uintptr_t address = 0;          // the exception address; may be 0
  std::uintptr_t stackPointer = 0;     // of the faulting thread at the interception point
  std::uintptr_t framePointer = 0;
  std::string* reportOut = nullptr;    // the report goes here instead of a dialog; null here
  const RaisedStack* raised = nullptr; // where the exception was raised, when known
};

static_assert(std::is_trivially_copyable_v<ExceptionRequest>);
