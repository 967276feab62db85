// The program's start-up, reporting when its main window is first shown. Built twice:
// as it is, and with the crash reporter installed first as BrenvollAdmin's main does
// (BRENVOLL_PROBE_REPORTER), so the reporter's share of the start-up shows.
#include <QCoreApplication>

#include "FirstShownReport.h"
#include "app/StartUp.h"
#include "config/fCfgMain.h"
#ifdef BRENVOLL_PROBE_REPORTER
#include "crash/flow/ReporterSettings.h"
#include "crash/program/ProgramReporter.h"
#endif

namespace {
// Runs as the application object is made, before any window of the start-up.
void WatchMainWindow() {
  ReportFirstShown([] { return static_cast<QWidget*>(Form1); });
}
Q_COREAPP_STARTUP_FUNCTION(WatchMainWindow)

struct Arguments {
  int argc;
  char** argv;
};

int Run(void* context) {
  auto* arguments = static_cast<Arguments*>(context);
  return RunProgram(arguments->argc, arguments->argv);
}
}  // namespace

int main(int argc, char** argv) {
  Arguments arguments{argc, argv};
#ifdef BRENVOLL_PROBE_REPORTER
  return RunWithReporter(ProgramReporterSettings(), &Run, &arguments);
#else
  return Run(&arguments);
#endif
}
