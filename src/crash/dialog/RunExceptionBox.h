#pragma once
// The crash dialog as the handling flow sees it: shown by the helper program, it returns
// when the user continues; restart and close end the process here. A helper that cannot
// be started or ends without an answer counts as a close request.
//
// Runs on the exception-handling thread; not for signal handlers.
#include <string>

#include "crash/dialog/DialogProtocol.h"

struct ReporterSettings;

struct BoxFacts {
  bool frozen = false;
  bool canContinue = true;
  std::string exceptionMessage;  // the exception's message text, for "%exceptMsg%"
  std::string report;
};

// The request for these facts under these settings: caption and text with their
// placeholders replaced, the countdown conditions on the process's history, the report
// file beside the program.
DialogRequest MakeDialogRequest(const ReporterSettings& settings, const BoxFacts& facts,
                                const std::string& executablePath);

// Shows the dialog: in the helper already showing the report's progress, else in a new one.
void RunExceptionBox(const BoxFacts& facts);

// The progress of a long report (the stack trace's callback): once the bar is to be
// shown, the helper starts and shows it until the dialog takes its place.
void ShowReportProgress(int perMille, bool showBar);
// At the end of every request: a helper still showing progress (the request ended
// without a dialog) is closed.
void EndReportProgress();

// The way to tell the main thread's message window that a freeze dialog is open: once
// the main thread handles that message it calls FreezeDialogRecovered. Set by the Qt
// support; without it a freeze dialog stays until the user answers.
using FreezeDialogNotice = void (*)();
void SetFreezeDialogNotice(FreezeDialogNotice notice);
// On the main thread: it handles messages again, so an open freeze dialog closes.
void FreezeDialogRecovered();
