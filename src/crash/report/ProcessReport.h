#pragma once
// The report of this very process: the facts read once at start-up, and the sources
// through which ComposeReport looks at the process when a request is handled.
#include <string>

#include "crash/flow/ExceptionRequest.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/report/ReportHeader.h"
#include "crash/stack/TraceStack.h"

// Starts reading, on a thread of its own, the facts that do not change while the
// program runs (system, processor, command line before Qt takes its options, hardware;
// once per process, a reporter installed again keeps them), and installs the thread
// capture.
// Main thread, at start-up, before the reporter can be asked for a report.
void PrepareProcessReport();

// The primary screen's mode, given by the program's window side once it has one.
void SetReportDisplayMode(const TDisplayMode& mode);

// The report of a request, composed on the calling (handling) thread, which is left
// out of it; one report at a time. showProgress, when given, hears how far each stack
// trace is and whether it is slow enough for a progress bar. Not for a signal handler.
std::string ComposeProcessReport(const ExceptionRequest& request, const ReporterSettings& settings,
                                 const TTraceProgress& showProgress = {});
