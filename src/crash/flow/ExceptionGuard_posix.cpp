/*
 * Tracks, for each thread, how many guard scopes are open and which start guard's jump buffer a
 * signal-path fault returns to. GuardedThreadStart can nest: it saves the outer buffer and depth
 * on entry and restores them on every way out, whether it returns, rethrows a cancellation or
 * comes back through siglongjmp. RunMainGuarded only opens a scope and reports what escapes.
 */
#include "crash/flow/ExceptionGuard.h"

#include <cxxabi.h>

#include <cstdint>

#include "crash/flow/ReportException.h"

namespace {
thread_local int guardDepth = 0;
thread_local sigjmp_buf* faultReturn = nullptr;
void* const AllBitsSet = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
}  // namespace

ExceptionGuardScope::ExceptionGuardScope() { ++guardDepth; }
ExceptionGuardScope::~ExceptionGuardScope() { --guardDepth; }

bool ThreadHasExceptionGuard() { return guardDepth > 0; }

sigjmp_buf* ThreadFaultReturn() { return faultReturn; }

void* GuardedThreadStart(void* (*start)(void*), void* arg) {
  sigjmp_buf here;
  sigjmp_buf* const outer = faultReturn;
  const int depth = guardDepth;
  // The savemask argument of 1 makes the later siglongjmp out of the signal handler restore the
  // signal mask saved here. The two restores below are needed because the jump skips the scope's
  // destructor and the normal restore at the end.
  if (sigsetjmp(here, 1) != 0) {
    // Back from the signal handler: the frames in between are abandoned.
    faultReturn = outer;
    guardDepth = depth;
    return AllBitsSet;
  }
  faultReturn = &here;
  void* result = AllBitsSet;
  {
    ExceptionGuardScope guard;
    try {
      result = start(arg);
    } catch (abi::__forced_unwind&) {
      faultReturn = outer;
      throw;  // thread cancellation must pass
    } catch (...) {
      // Reported as able to continue; result stays all bits set.
      ReportCurrentException(true);
    }
  }
  faultReturn = outer;
  return result;
}

int RunMainGuarded(int (*body)(void* context), void* context) {
  ExceptionGuardScope guard;
  try {
    return body(context);
  } catch (...) {
    ReportCurrentException(false);
    return 1;
  }
}
