#pragma once
// The outermost exception handlers of the program's threads: the one around the main
// thread's message loop and the one every thread's start routine runs in. A fault the
// signal handler cannot turn into an exception ends at the innermost of them.
//
// Not for signal handlers, except where marked.

#include <csetjmp>

// Marks the calling thread as having a catching frame of ours while it lives, so that
// faults may be thrown as exceptions on it.
class ExceptionGuardScope {
public:
  ExceptionGuardScope();
  ~ExceptionGuardScope();
  ExceptionGuardScope(const ExceptionGuardScope&) = delete;
  ExceptionGuardScope& operator=(const ExceptionGuardScope&) = delete;
};

// True while the calling thread runs inside an ExceptionGuardScope. Async-signal-safe.
bool ThreadHasExceptionGuard();

// Where a fault of the calling thread that was reported from the signal handler returns
// to: the innermost start guard's jump buffer, or null. Async-signal-safe.
sigjmp_buf* ThreadFaultReturn();

// The thread start guard: runs start(arg); an exception escaping it is reported (can
// continue) and a fault reported from the signal handler returns here; either way the
// result is all bits set.
void* GuardedThreadStart(void* (*start)(void*), void* arg);

// The main thread's outermost handler: runs body; an exception escaping it is reported
// as one that cannot continue, and then the answer is 1.
int RunMainGuarded(int (*body)(void* context), void* context);
