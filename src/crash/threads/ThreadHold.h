#pragma once
// Holding the program's threads while an exception is handled, so that the report shows
// them as they were and they do no harm meanwhile.
//
// A thread can only be held where it fetches its next event: HoldPoint runs at the start
// of every event-dispatcher pass of the main thread and of every Qt thread with an event
// loop (the Qt support connects it). A thread without an event loop is never held. The
// main thread waits at its own gate; of the other threads only those the program created
// itself (their creator address lies in a module that carries a symbol map) are held.
//
// None of this may run in a signal handler.

// Called by HoldThreads and HoldMainThreadAgain to make the main thread return to its
// event loop (the Qt support posts an event to it). Null: nothing is posted.
using MainThreadWakeUp = void (*)();
void SetMainThreadWakeUp(MainThreadWakeUp wakeUp);

// Closes both gates and chooses the threads to hold (not the caller, not the main
// thread); then wakes the main thread so that it stops at its hold point.
void HoldThreads();
// Opens both gates: every held thread goes on.
void ReleaseThreads();
// While threads are held: opens the main gate when it is closed; true when it did (the
// caller then closes it again with HoldMainThreadAgain).
bool ReleaseMainThreadForNow();
// While threads are held: closes the main gate and wakes the main thread.
void HoldMainThreadAgain();

// Where threads stop: the main thread while its gate is closed, another thread while it
// is chosen and the other gate is closed. Keeps errno.
void HoldPoint();
