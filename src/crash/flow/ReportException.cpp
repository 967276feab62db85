/*
 * Carries a report from the thread where an exception surfaced to the exception-handling thread
 * and runs the handling flow there. Submit fills an ExceptionRequest on the caller's own stack,
 * hands it over with WriteRequest and blocks until FinishRequest signals its done word. On the
 * main thread, the wait set by SetMainThreadWait can stand in so that events keep flowing.
 * ProcessExceptionRequest runs the handler stages, composes the report, saves, mails or shows it,
 * and then decides whether the program closes or restarts.
 */
#include "crash/flow/ReportException.h"

#include "base/Exceptions.h"
#include "crash/dialog/RunExceptionBox.h"
#include "crash/flow/CaughtException.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReportFile.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/freeze/FreezeControl.h"
#include "crash/restart/Restart.h"
#include "crash/mail/MailReport.h"
#include "crash/report/ProcessReport.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

// Both are set only by SetMainThreadWait; while the wait is null, the main thread blocks in
// WaitDone like any other thread.
MainThreadWait mainThreadWait = nullptr;
void (*mainThreadWake)() = nullptr;
// This is a count rather than a flag: a second report started from events the main thread runs
// while it waits keeps the value above zero until both reports return.
thread_local int pendingReports = 0;

// The count rises before the wait and falls after it, so ReportPendingOnThisThread is true exactly
// while this thread waits for its own request.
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
  // Any stage may turn canContinue off, but none may turn it on: a request that arrived
  // non-continuable is forced back to false after every stage.
  FireExceptionHandlers(stage, params, CurrentReporterSettings().PauseThreads);
  if (!canContinueOnEntry) params.canContinue = false;
}

// The x87 control word 0x1332: invalid operation, division by zero and overflow raise,
// the other exceptions are masked, 64-bit precision.
void ResetFpu() {
  const std::uint16_t controlWord = 0x1332;
  asm volatile("fldcw %0" : : "m"(controlWord));
}

}  // namespace

void SetMainThreadWait(MainThreadWait wait, void (*wake)()) {
  mainThreadWait = wait;
  mainThreadWake = wake;
}

// The thread is read before SignalDone because the submitting thread may return as soon as done is
// signalled, and the request and done word on its stack go with it.
void FinishRequest(const ExceptionRequest& request) {
  const bool mainThread = request.threadId == MainThreadId();
  SignalDone(*request.done);
  if (mainThread && mainThreadWake) mainThreadWake();
}
bool ReportPendingOnThisThread() { return pendingReports > 0; }

namespace {

void Submit(bool frozen, const Exception* object, std::uintptr_t address, const RaisedStack* raised,
            bool canContinue, std::uintptr_t stackPointer, std::uintptr_t framePointer,
            std::string* reportOut) {
  // On the handling thread the request would wait on the very thread that must process it, so the
  // report is dropped; the main thread is skipped the same way while handlers run there.
  if (OnHandlingThread()) return;
  if (HandlersRunOnMainThread() && CurrentThreadId() == MainThreadId()) return;
  // An address of 0 falls back to the raise point recorded when the exception was thrown.
  if (address == 0 && raised != nullptr) address = raised->address;
  // An EAbort is never reported: a non-continuable one ends the process at once, and a continuable
  // one returns.
  if (object != nullptr && object->InheritsFrom("EAbort")) {
    if (!canContinue) CloseProgram();
    return;
  }
  // The frame of Submit stands in for any stack or frame pointer not given, so the stack walk
  // starts inside the reporting call.
  const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // done and the request live on this stack; this thread stays in WaitForRequest until
  // FinishRequest signals done, which keeps both valid for the handling thread.
  std::uint32_t done = 0;
  ExceptionRequest request;
  request.done = &done;
  request.threadId = CurrentThreadId();
  request.frozen = frozen;
  request.canContinue = canContinue;
  request.object = object;
  request.address = address;
  request.stackPointer = stackPointer != 0 ? stackPointer : caller;
  request.framePointer = framePointer != 0 ? framePointer : caller;
  request.reportOut = reportOut;
  request.raised = raised;
  PauseFreezeWatcher();
  // When WriteRequest fails, the call returns at once without a report, and the freeze watcher is
  // still resumed.
  if (WriteRequest(request)) WaitForRequest(done);
  ResumeFreezeWatcher();
  if (CurrentReporterSettings().ResetFpuAfterException) ResetFpu();
}

}  // namespace

void ReportException(bool frozen, const Exception* object, std::uintptr_t address, bool canContinue,
                     std::uintptr_t stackPointer, std::uintptr_t framePointer,
                     std::string* reportOut) {
  if (object == nullptr && !frozen) {
    const CaughtException caught = CaughtException::Current();
    Submit(false, caught.Object(), address, caught.Raised(), canContinue, stackPointer,
           framePointer, reportOut);
    return;
  }
  Submit(frozen, object, address, FindRaisedStack(object), canContinue, stackPointer,
         framePointer, reportOut);
}

void ReportCaughtException(const CaughtException& caught, bool canContinue) {
  Submit(false, caught.Object(), 0, caught.Raised(), canContinue, 0, 0, nullptr);
}

void ReportCurrentException(bool canContinue) {
  ReportCaughtException(CaughtException::Current(), canContinue);
}

void ProcessExceptionRequest(ExceptionRequest& request) {
  const ReporterSettings& settings = CurrentReporterSettings();
  // Threads are held only for a request that is not frozen, and only when PauseThreads is set; the
  // same condition releases them at the end.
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
  // The stages run in order, and each one that sets handled skips the rest. For example, if
  // BeforeReport sets handled, no report is composed, and the AfterReport and Observer stages do
  // not run.
  RunStage(HandlerStage::BeforeReport, params, canContinueOnEntry);
  if (!params.handled) {
    // With the dialog to come, a slow stack walk shows its progress in the dialog's helper.
    const bool showProgress = settings.ShowExceptionBox && !request.reportOut;
    params.report = ComposeProcessReport(request, settings,
                                         showProgress ? TTraceProgress(ShowReportProgress) : nullptr);
    RunStage(HandlerStage::AfterReport, params, canContinueOnEntry);
    if (!params.handled) RunStage(HandlerStage::Observer, params, canContinueOnEntry);
  }
  request.canContinue = params.canContinue;

  // A handled and continuable request ends here. A handled but non-continuable one skips saving
  // and showing but still reaches the close and restart checks below.
  if (!(params.handled && params.canContinue)) {
    if (!params.handled) {
      if (request.reportOut) *request.reportOut = params.report;
      if (settings.SaveWithoutAsking) SaveReport(params.report);
      if (settings.MailWithoutAsking) MailReport(params.report, params.screenshot, true, settings);
      // A reportOut means the caller takes the report itself, so no dialog is shown.
      if (settings.ShowExceptionBox && !request.reportOut) {
        BoxFacts facts;
        facts.frozen = request.frozen;
        facts.canContinue = params.canContinue;
        facts.exceptionMessage = request.object ? request.object->what() : std::string();
        facts.report = params.report;
        RunExceptionBox(facts);
      }
    }
    // The order of these checks matters. With canContinue false and RestartCondition not met,
    // CloseProgram ends the process before the restart line. With RestartCondition met, the
    // program restarts even though the close check failed.
    if (!(settings.ShowExceptionBox && params.canContinue)) {
      if (CheckCondition(settings.CloseCondition)) CloseProgram();
      if (!params.canContinue && !CheckCondition(settings.RestartCondition)) CloseProgram();
      if (CheckCondition(settings.RestartCondition)) RestartProgram(ExceptionHistory());
    }
  }
  // This cleanup runs for every request, handled ones included; the held threads are released
  // last.
  EndReportProgress();
  ResetFreezeMisses();
  if (hold) ReleaseThreads();
}
