// A Qt program with the reporter installed, a freeze timeout of 1 s and reports saved
// without asking to the file named by its second argument. Its first argument says how
// its main thread behaves for 3.5 seconds: "hang" blocks once for 2 s, "busy" is blocked
// 300 ms out of every 400 ms (never ten probes in a row unanswered).
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstring>

#include "crash/flow/Reporter.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/qtbridge/QtThreadSupport.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  ReporterSettings settings = ProgramReporterSettings();
  settings.FreezeTimeoutMs = 1000;
  settings.SaveWithoutAsking = true;
  settings.ReportFileName = argv[2];
  UseReporterSettings(settings);
  InstallReporter();
  InstallQtThreadSupport();
  QCoreApplication app(argc, argv);
  const bool hang = std::strcmp(argv[1], "hang") == 0;
  QTimer busy;
  if (hang) {
    QTimer::singleShot(200, [] { usleep(2000 * 1000); });
  } else {
    QObject::connect(&busy, &QTimer::timeout, [] { usleep(300 * 1000); });
    busy.start(100);
  }
  QTimer::singleShot(3500, [] { QCoreApplication::exit(0); });
  const int code = app.exec();
  RemoveQtThreadSupport();
  RemoveReporter();
  return code;
}
