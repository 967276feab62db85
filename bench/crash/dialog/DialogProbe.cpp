// FaultboxDialog as the benchmark runs it: the real session, and the time of the
// dialog's first paint written on one line to standard error (which the crashed process
// shares), after which the helper ends without an answer.
#include <unistd.h>

#include <QApplication>

#include "FirstShownReport.h"
#include "crash/dialog/ExceptionBox.h"
#include "crash/dialog/HelperSession.h"

int main(int argc, char** argv) {
  const int answer = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  QApplication app(argc, argv);
  HelperSession session(STDIN_FILENO, answer);
  ReportFirstShown([&session]() -> QWidget* { return session.Box(); });
  return app.exec();
}
