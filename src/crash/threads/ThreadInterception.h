#pragma once
// Every thread the process starts goes through here: the program defines pthread_create
// and pthread_setname_np itself and forwards to the C library's, so it also sees the
// threads that Qt and the C++ library start.
//
// While interception is installed, each new thread
// - is registered (creator thread, creator address: the code that asked for the thread,
//   the first frame outside Qt's or the C++ library's thread-start code; and for a Qt
//   thread object its class name and object name),
// - gets an alternate signal stack with a guard page before its start routine runs,
//   freed when it ends,
// - runs its start routine through the thread start guard when one is set,
// - and leaves the registry when its start routine has ended.
// pthread_setname_np names the registry entry with the whole name (the kernel keeps 15
// characters).
//
// Install and remove on the main thread; none of this may run in a signal handler.

#include <string>

// The main thread gets its alternate stack; threads started from now on are intercepted.
void InstallThreadInterception();
// Threads started from now on run as they are; running ones keep their wrapper.
void RemoveThreadInterception();

// Runs a thread's start routine and returns its result. The reporter's guard catches what
// escapes the routine and returns all bits set ((void*)-1) when it ended by a fault.
// Guards nest: a Qt thread object's run() is guarded again inside its start routine, and
// a fault must end at the innermost guard of the thread. A guard lets the unwinding by
// which the C library ends a thread (pthread_exit, cancellation: abi::__forced_unwind)
// pass on.
using ThreadStartGuard = void* (*)(void* (*start)(void*), void* arg);
// Null: routines run unguarded.
void SetThreadStartGuard(ThreadStartGuard guard);
// start(arg) through the guard when one is set.
void* RunThreadGuarded(void* (*start)(void*), void* arg);

// What a thread object tells about the thread it starts.
struct TThreadObjectInfo {
  const char* className = nullptr;  // a static text
  std::string name;                 // the object's name, empty when it has none
};

// Called on the creating thread for a thread that Qt's thread object starts, with that
// object; may prepare the class (the Qt support wraps run()). Set by the Qt support;
// null: thread objects are not recognised.
using ThreadObjectHook = TThreadObjectInfo (*)(void* threadObject);
void SetThreadObjectHook(ThreadObjectHook hook);
