#pragma once
// The one entry every interception point calls, and the handling flow that the
// exception-handling thread runs for each request: handlers first, then the report,
// saving it, showing it, and continuing or closing the program.
//
// Not for signal handlers (the signal path builds its request itself, see FaultSignals.h).

#include <cstdint>
#include <string>

#include "crash/flow/ExceptionRequest.h"

class Exception;

// Reports an exception and returns when it has been handled (at once when it is ignored:
// on the handling thread, on the main thread while handlers run there, and for an
// EAbort). A null object means the exception the calling thread is handling; 0 for an
// address, stack pointer or frame pointer means the raise point and the caller's own.
void ReportException(bool frozen, const Exception* object, std::uintptr_t address, bool canContinue,
                     std::uintptr_t stackPointer = 0, std::uintptr_t framePointer = 0,
                     std::string* reportOut = nullptr);

// An exception caught earlier (the application object's handlers get it as an
// exception_ptr), not frozen.
class CaughtException;
void ReportCaughtException(const CaughtException& caught, bool canContinue);
// From inside a catch block: the exception being handled, not frozen.
void ReportCurrentException(bool canContinue);

// The handling flow of one request (on the handling thread).
void ProcessExceptionRequest(ExceptionRequest& request);
// Tells the request's thread that it is done (and wakes a main thread waiting with its
// events flowing). The request may be gone afterwards.
void FinishRequest(const ExceptionRequest& request);

// True on a thread that is waiting for its own request (the main thread keeps running
// events meanwhile).
bool ReportPendingOnThisThread();

// The Qt support's parts of the flow; null until set.
// Waits on the main thread for done while its events keep flowing; wake makes such a
// wait look at done again.
using MainThreadWait = void (*)(const std::uint32_t& done);
void SetMainThreadWait(MainThreadWait wait, void (*wake)());
// Shows the report in a plain box on the main thread; false when the main thread could
// not run it. Stands in for the crash dialog.
using ReportBox = bool (*)(const std::string& report, const ExceptionRequest& request);
void SetReportBox(ReportBox box);

// Ends the process at once with exit code 1, without finalisation. Async-signal-safe.
[[noreturn]] void CloseProgram();
