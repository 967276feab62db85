#include "crash/flow/ReportException.h"

#include <unistd.h>

#include <cstdio>

#include "base/Exceptions.h"
#include "crash/flow/CaughtException.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReportFile.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/report/ProcessReport.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

MainThreadWait mainThreadWait = nullptr;
ReportBox reportBox = nullptr;
thread_local int pendingReports = 0;

void WaitForRequest(const std::uint32_t& done) {
  ++pendingReports;
  if (CurrentThreadId() == MainThreadId() && mainThreadWait) {
    mainThreadWait(done);
  } else {
    WaitDone(done, -1);
  }
  --pendingReports;
}

// A handler cannot make a fatal exception continuable.
void RunStage(HandlerStage stage, TFireHandlersParams& params, bool canContinueOnEntry) {
  FireExceptionHandlers(stage, params, CurrentReporterSettings().PauseThreads);
  if (!canContinueOnEntry) params.canContinue = false;
}

void ShowReport(const std::string& report, const ExceptionRequest& request) {
  if (reportBox && reportBox(report, request)) return;
  std::fprintf(stderr, "%s\n", report.c_str());
}

}  // namespace

void SetMainThreadWait(MainThreadWait wait) { mainThreadWait = wait; }
void SetReportBox(ReportBox box) { reportBox = box; }
bool ReportPendingOnThisThread() { return pendingReports > 0; }

void CloseProgram() { ::_exit(1); }

void ReportException(bool frozen, const Exception* object, std::uintptr_t address, bool canContinue,
                     std::uintptr_t stackPointer, std::uintptr_t framePointer,
                     std::string* reportOut) {
  if (OnHandlingThread()) return;
  if (HandlersRunOnMainThread() && CurrentThreadId() == MainThreadId()) return;

  CaughtException caught;
  const RaisedStack* raised = nullptr;
  if (object == nullptr && !frozen) {
    caught = CaughtException::Current();
    object = caught.Object();
    raised = caught.Raised();
  } else if (object != nullptr) {
    raised = FindRaisedStack(object);
  }
  if (address == 0 && raised != nullptr) address = raised->address;

  if (object != nullptr && object->InheritsFrom("EAbort")) {
    if (!canContinue) CloseProgram();
    return;
  }
  if (stackPointer == 0) stackPointer = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (framePointer == 0) framePointer = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));

  std::uint32_t done = 0;
  ExceptionRequest request;
  request.done = &done;
  request.threadId = CurrentThreadId();
  request.frozen = frozen;
  request.canContinue = canContinue;
  request.object = object;
  request.address = address;
  request.stackPointer = stackPointer;
  request.framePointer = framePointer;
  request.reportOut = reportOut;
  request.raised = raised;
  if (WriteRequest(request)) WaitForRequest(done);
}

void ReportCurrentException(bool canContinue) {
  ReportException(false, nullptr, 0, canContinue);
}

void ProcessExceptionRequest(ExceptionRequest& request) {
  const ReporterSettings& settings = CurrentReporterSettings();
  const bool hold = !request.frozen && settings.PauseThreads;
  if (hold) HoldThreads();
  PushException(ExceptionHistory(), NowSeconds());

  const bool canContinueOnEntry = request.canContinue;
  TFireHandlersParams params;
  params.frozen = request.frozen;
  params.object = request.object;
  params.address = request.address;
  params.crashedThread = request.threadId;
  params.canContinue = request.canContinue;
  RunStage(HandlerStage::BeforeReport, params, canContinueOnEntry);
  if (!params.handled) {
    params.report = ComposeProcessReport(request, settings);
    RunStage(HandlerStage::AfterReport, params, canContinueOnEntry);
    if (!params.handled) RunStage(HandlerStage::Observer, params, canContinueOnEntry);
  }
  request.canContinue = params.canContinue;

  if (!(params.handled && params.canContinue)) {
    if (!params.handled) {
      if (request.reportOut) *request.reportOut = params.report;
      if (settings.SaveWithoutAsking) SaveReport(params.report);
      if (settings.ShowExceptionBox && !request.reportOut) ShowReport(params.report, request);
    }
    if (!(settings.ShowExceptionBox && params.canContinue)) {
      if (CheckCondition(settings.CloseCondition)) CloseProgram();
      if (!params.canContinue && !CheckCondition(settings.RestartCondition)) CloseProgram();
      // Restarting arrives with the restart support; until then the program goes on.
    }
  }
  if (hold) ReleaseThreads();
}
