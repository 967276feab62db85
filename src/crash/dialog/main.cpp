// FaultboxDialog: shows the crash dialog for a crashed process. The request comes in on
// standard input; the answer goes out as one byte on standard output. Exit code 0 when
// the user answered, 3 when the crashed process went away first.
#include <unistd.h>

#include <QApplication>

#include "crash/dialog/HelperSession.h"

int main(int argc, char** argv) {
  // Only the answer may reach the crashed process: whatever a library prints goes to
  // standard error.
  const int answer = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  QApplication app(argc, argv);
  HelperSession session(STDIN_FILENO, answer);
  // exit, not quit: quitting would first ask the dialog to close, which is a close request.
  QObject::connect(&session, &HelperSession::Ended, &app, [] { QApplication::exit(0); });
  app.exec();
  return session.Answered() ? 0 : 3;
}
