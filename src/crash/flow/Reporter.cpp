/*
 * Installs and removes the crash reporter's parts as the current settings decide. Run-time and
 * signal interception come only with ReporterEnabled and PatchRuntime together. The handling
 * thread also starts for freeze detection alone, and the thread hooks come only with
 * ReporterEnabled. RemoveReporter takes the parts down again, with its installed flag making a
 * second call do nothing.
 */
#include "crash/flow/Reporter.h"

#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/FaultSignals.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/flow/RuntimeErrors.h"
#include "crash/freeze/FreezeControl.h"
#include "crash/restart/Restart.h"
#include "crash/mail/StoredPassword.h"
#include "crash/report/ProcessReport.h"
#include "crash/report/TraceProcess.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

void KeepThrowRecording();

namespace {
bool installed = false;
// This remembers whether the fault-signal and run-time hooks went in, so that RemoveReporter
// removes only those.
bool intercepting = false;
}  // namespace

bool InstallReporter() {
  // A restarted instance waits for its predecessor to be gone and counts on from its history.
  if (const std::optional<Predecessor> predecessor = AwaitPredecessor())
    ExceptionHistory() = predecessor->history;
  const ReporterSettings& settings = CurrentReporterSettings();
  intercepting = settings.ReporterEnabled && settings.PatchRuntime;
  // With neither interception nor freeze detection wanted, nothing is installed, but a
  // predecessor's history has already been taken.
  if (!intercepting && settings.FreezeTimeoutMs <= 0) return false;
  if (!settings.SmtpPassword.empty()) {
    // settings refers to the live record, so after UseReporterSettings every later read, here and
    // elsewhere, sees the deciphered password.
    ReporterSettings deciphered = settings;
    deciphered.SmtpPassword =
        DecipherStoredPassword(settings.SmtpPassword, settings.SmtpServer, settings.SmtpAccount);
    UseReporterSettings(deciphered);
  }
  OpenThreadRegistry();
  if (intercepting) {
    KeepThrowRecording();
    InstallRuntimeErrors();
    InstallFaultSignals();
  }
  if (settings.ReporterEnabled || settings.FreezeTimeoutMs > 0) {
    PrepareProcessReport();
    StartHandlingThread();
  }
  if (settings.ReporterEnabled) {
    InstallTraceRequests();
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
  // These removals run whatever was installed, so each must tolerate a part that never started.
  StopFreezeWatcher();
  RemoveThreadInterception();
  SetThreadStartGuard(nullptr);
  RemoveTraceRequests();
  StopHandlingThread();
  CloseThreadRegistry();
  ReleaseThreads();
  ClearExceptionHandlers();
}
