#include "crash/program/ProgramReporter.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdint>
#include <string>

#include "base/AppDir.h"
#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/FaultSignals.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReportException.h"
#include "crash/flow/Reporter.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/program/ExceptionFilterUnit.h"
#include "crash/qtbridge/MainThreadCalls.h"
#include "crash/qtbridge/QtThreadSupport.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadRegistry.h"
#include "shell/Dialogs.h"

namespace {

constexpr std::intptr_t CallDone = 777;
constexpr int ProbeMs = 1500;
constexpr int NoLimitMs = 2147483646;

int callMessage = 0;
// The call in progress; only the handling thread makes calls, one at a time.
void (*callFunction)(void*) = nullptr;
void* callContext = nullptr;

void OnMainThreadCall(int, std::intptr_t param, std::intptr_t& reply, void*) {
  HoldPoint();
  if (param == 0 && callFunction) callFunction(callContext);
  reply = CallDone;
}

// A probe with a short wait first: a main thread that does not answer in time is not
// waited for without limit.
bool CallOnMainThread(void (*function)(void*), void* context) {
  // The message window comes with the application object; the handler is added on the
  // first call after that (only the handling thread calls).
  if (callMessage == 0) callMessage = AddMainThreadHandler(0, &OnMainThreadCall, nullptr);
  if (callMessage == 0) return false;
  callFunction = function;
  callContext = context;
  bool done = SendToMainThread(callMessage, 1, ProbeMs) == CallDone &&
              SendToMainThread(callMessage, 0, NoLimitMs) == CallDone;
  callFunction = nullptr;
  callContext = nullptr;
  return done;
}

void WaitWithEventsFlowing(const std::uint32_t& done) {
  // Before the application object exists (and after it is gone) there are no events.
  if (!QCoreApplication::instance()) {
    WaitDone(done, -1);
    return;
  }
  while (__atomic_load_n(&done, __ATOMIC_ACQUIRE) == 0) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
}

void WakeMainThread() { PostToMainThread(0, 0); }

struct BoxCall {
  const std::string* report;
};

void ShowBoxHere(void* context) {
  const auto* call = static_cast<BoxCall*>(context);
  std::string title = ExecutablePath();
  title = "\t" + title.substr(title.rfind('/') + 1);
  Dialogs().ShowMessage({title, *call->report, DialogIcon::Error, {DialogButton::Ok}, DialogButton::Ok});
}

bool ShowReportBox(const std::string& report, const ExceptionRequest& request) {
  // A main thread stopped in its signal handler cannot run a box.
  if (request.signalPath && request.threadId == MainThreadId()) return false;
  const bool released = ReleaseMainThreadForNow();
  BoxCall call{&report};
  SetReportBoxUp(true);
  const bool shown = CallOnMainThread(&ShowBoxHere, &call);
  SetReportBoxUp(false);
  if (released) HoldMainThreadAgain();
  return shown;
}

bool installed = false;

}  // namespace

void InstallProgramReporter(const ReporterSettings& settings) {
  UseReporterSettings(settings);
  if (!InstallReporter()) return;
  installed = true;
  InstallQtThreadSupport();
  SetMainThreadWait(&WaitWithEventsFlowing, &WakeMainThread);
  SetMainThreadPassCall(&CallOnMainThread);
  SetReportBox(&ShowReportBox);
  RegisterExceptionFilter();
}

void RemoveProgramReporter() {
  if (!installed) return;
  installed = false;
  SetReportBox(nullptr);
  SetMainThreadPassCall(nullptr);
  SetMainThreadWait(nullptr, nullptr);
  if (callMessage != 0) RemoveMainThreadHandler(callMessage, &OnMainThreadCall, nullptr);
  callMessage = 0;
  RemoveQtThreadSupport();
  RemoveReporter();
}


int RunWithReporter(const ReporterSettings& settings, int (*body)(void* context), void* context) {
  InstallProgramReporter(settings);
  const int exitCode = RunMainGuarded(body, context);
  RemoveProgramReporter();
  return exitCode;
}
