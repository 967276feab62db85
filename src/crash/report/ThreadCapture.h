#pragma once
// Stopping another thread of the process for a moment to read its registers: a
// real-time signal is sent to the thread; its handler copies the registers into one
// preallocated slot, reports back and waits there until it is released, so the
// thread's stack stands still while it is traced.
#include <sys/types.h>

#include <chrono>
#include <functional>

#include "crash/report/ComposeReport.h"

// The signal the capture uses.
int ThreadCaptureSignal();

// Installs the signal handler; once, at start-up, before threads are traced. The
// handler itself is async-signal-safe (atomics and futex calls only).
void InstallThreadCapture();

// Runs use with the registers of thread (the caller's own when thread is the caller)
// while it stands still. False when the thread does not answer within answerLimit, no
// longer exists, or the capture is not installed. One capture at a time; not for a
// signal handler.
bool WithStoppedThread(pid_t thread, const std::function<void(const TThreadRegisters&)>& use,
                       std::chrono::milliseconds answerLimit = std::chrono::seconds(1));

// Whether the system holds the thread stopped, and its priority (nice value, or the
// real-time priority). Reads /proc; not for a signal handler.
TThreadMarks ReadThreadMarks(pid_t thread);
