#include "crash/flow/Reporter.h"

#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/FaultSignals.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/flow/RuntimeErrors.h"
#include "crash/report/ProcessReport.h"
#include "crash/report/TraceProcess.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

void KeepThrowRecording();

namespace {
bool installed = false;
bool intercepting = false;
}  // namespace

bool InstallReporter() {
  const ReporterSettings& settings = CurrentReporterSettings();
  intercepting = settings.ReporterEnabled && settings.PatchRuntime;
  if (!intercepting && settings.FreezeTimeoutMs <= 0) return false;
  RecordProgramStartTime();
  OpenThreadRegistry();
  if (intercepting) {
    KeepThrowRecording();
    InstallRuntimeErrors();
    InstallFaultSignals();
  }
  if (settings.ReporterEnabled) {
    InstallTraceRequests();
    PrepareProcessReport();
    StartHandlingThread();
    SetThreadStartGuard(GuardedThreadStart);
    InstallThreadInterception();
  }
  installed = true;
  return true;
}

void RemoveReporter() {
  if (!installed) return;
  installed = false;
  if (intercepting) {
    RemoveFaultSignals();
    RemoveRuntimeErrors();
  }
  RemoveThreadInterception();
  SetThreadStartGuard(nullptr);
  RemoveTraceRequests();
  StopHandlingThread();
  CloseThreadRegistry();
  ReleaseThreads();
  ClearExceptionHandlers();
}
