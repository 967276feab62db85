#pragma once
// The whole crash report: header, thread blocks, module and hardware lists. Composed
// on the handling thread from plain inputs: what the request says, the settings it
// needs, and the sources of everything else (thread titles, thread states, stack
// traces, address descriptions), so every guard can be shown with stand-in sources.
// Allocates and reads files: never for a signal handler.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crash/report/ExceptionText.h"
#include "crash/report/ReportHeader.h"
#include "crash/threads/ThreadRegistry.h"

struct TReportRequest {
  bool frozen = false;
  TExceptionFacts exception;
  bool rawStart = false;  // an operating-system fault: its address is shown as it is
  uintptr_t exceptionAddress = 0;
  pid_t crashedThread = 0;
  uintptr_t stackPointer = 0;  // of the crashed thread where it failed; 0 unknown
  uintptr_t framePointer = 0;
};

struct TReportOptions {
  bool reportAllThreads = false;
  bool reportModules = false;
  bool reportHardware = true;
  bool reportCommandLine = true;
  std::string versionText;
  std::string textFrozen;
  // A thread's stack that takes longer is cut with an internal-error line.
  std::chrono::milliseconds stackTimeLimit{5000};
};

struct TThreadRegisters {
  uintptr_t stackPointer = 0;
  uintptr_t framePointer = 0;
  uintptr_t instruction = 0;
};

struct TThreadMarks {
  bool suspended = false;  // stopped by the system at the time
  int priority = 0;        // nice value or real-time priority; 0 is normal
};

// What one thread's stack trace is asked for.
struct TStackRequest {
  bool exceptionThread = false;
  uintptr_t stackBegin = 0;
  uintptr_t stackEnd = 0;
  uintptr_t framePointer = 0;
  uintptr_t startAddress = 0;
  bool startIsException = false;
  bool rawStart = false;
  uintptr_t creatorAddress = 0;
  std::chrono::steady_clock::time_point deadline;  // a trace still running then gives up
};

struct TReportSources {
  std::function<THeaderFacts()> headerFacts;
  std::function<std::vector<pid_t>()> listThreads;  // in the system's order
  pid_t mainThread = 0;
  std::vector<pid_t> unlistedThreads;  // the freeze watcher and the handling thread
  std::function<ThreadTitleInfo(pid_t thread, bool forceShow)> threadTitle;
  // Runs use with the thread's registers while the thread stands still; false when the
  // thread did not answer in time (use is not called then).
  std::function<bool(pid_t thread, const std::function<void(const TThreadRegisters&)>& use)> withStoppedThread;
  std::function<TThreadMarks(pid_t thread)> threadMarks;
  std::function<uintptr_t(uintptr_t stackPointer)> stackEnd;  // end of the stack mapping, 0 unknown
  // The stack text; throws when it cannot be made (a trace over its deadline included).
  std::function<std::string(const TStackRequest&)> traceStack;
  std::function<std::string(uintptr_t address)> describeAddress;  // one line
  std::function<std::string()> moduleList;
  std::function<std::string()> hardwareList;
  // The address an exception caught while composing was raised at; 0 unknown.
  std::function<uintptr_t()> caughtExceptionAddress;
};

// The report; whatever fails inside it becomes a line of it.
std::string ComposeReport(const TReportRequest& request, const TReportOptions& options,
                          const TReportSources& sources);

// The thread blocks (exception thread, main thread, with reportAllThreads the others).
std::string ThreadsSection(const TReportRequest& request, const TReportOptions& options,
                           const TReportSources& sources);

// One thread's block: a blank line, its title with marks and its stack.
std::string ThreadStackSection(pid_t thread, bool exceptionThread, const TReportRequest& request,
                               const TReportOptions& options, const TReportSources& sources);

// ">> internal error in " + routine, and where the failure was raised when known.
std::string InternalErrorText(const std::string& routine, const TReportSources& sources);
