#pragma once
// The exception-handling thread and the pipe that feeds it: requests are handled
// strictly one after another, in the order they were written, while each faulting
// thread waits on its request's done word.

#include <cstdint>

#include "crash/flow/ExceptionRequest.h"

// Creates the pipe and starts the thread, which registers itself under the name "-"
// (hidden from reports). False when the pipe or the thread could not be made. Not for
// signal handlers.
bool StartHandlingThread();
// Writes the request that ends the thread and gives it 500 ms; a thread still running
// then is left behind (it never touches anything after the pipe is gone). Not for signal
// handlers.
void StopHandlingThread();

// True on the handling thread. Async-signal-safe.
bool OnHandlingThread();
// True while the thread runs and its pipe is open. Async-signal-safe.
bool HandlingThreadRunning();

// Writes the request whole; false when it could not be (no pipe, a short write).
// Async-signal-safe.
bool WriteRequest(const ExceptionRequest& request);

// The done word: set and woken by the handling thread; waited for by the faulting
// thread. All async-signal-safe.
void SignalDone(std::uint32_t& done);
// Waits until done is set; timeoutMs < 0 waits without limit. True when it was set.
bool WaitDone(const std::uint32_t& done, int timeoutMs);
