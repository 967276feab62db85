#pragma once
// Faults of the processor and the operating system (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) reach the handling flow here.
//
// A fault in the program's own code (built with -fnon-call-exceptions) on a thread
// inside one of our exception guards, that is neither a stack overflow nor an abort, is
// thrown from the signal handler as an exception (EAccessViolation, EDivByZero, ...), so
// it unwinds like any other: inside an event handler it is reported and the program goes
// on. Every other fault takes the signal path: the thread's preallocated request goes to
// the handling thread and the thread waits; afterwards the main thread ends the process
// and another thread returns to its start guard, which ends it. A signal path that is not
// answered within a bound (the handling thread stalled, say on a lock the faulting thread
// holds) appends a short report to the report file and ends the process.
//
// Install and remove are not for signal handlers. The handler allocates nothing on the
// signal path and calls only async-signal-safe functions there; throwing a fault
// allocates the exception, which is sound only because the fault lies in the program's
// own code (not inside the allocator).

// Installs the handlers (chained to those installed before) and notes where the report
// file lies for the short report.
void InstallFaultSignals();
// Puts the handlers found at installation back.
void RemoveFaultSignals();

// How long a signal path waits for its request, not counting time while a report box is
// up (default 20000 ms). The crash-test program shortens it for its stalled-handling run.
void SetSignalPathBound(int milliseconds);

// Marks a report box as up (the signal path's bound does not run meanwhile).
// Async-signal-safe.
void SetReportBoxUp(bool up);
