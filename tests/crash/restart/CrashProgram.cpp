// A Qt program with the reporter installed that faults on its main thread at every start
// (fbxcrashtest faults only once). Its settings come from "--set Field=value" arguments.
// Every generation appends "restarted <entries in its history>" to the file named by
// PROBE_OUT.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/Reporter.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/qtbridge/QtThreadSupport.h"

int main(int argc, char** argv) {
  ReporterSettings settings = ProgramReporterSettings();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--set") == 0) {
      const std::string field = argv[++i];
      const size_t equals = field.find('=');
      if (!SetReporterField(settings, field.substr(0, equals), field.substr(equals + 1))) return 3;
    }
  }
  UseReporterSettings(settings);
  InstallReporter();
  InstallQtThreadSupport();
  QApplication app(argc, argv);

  int entries = 0;
  for (int64_t seconds : ExceptionHistory()) entries += seconds != 0;
  std::ofstream(std::getenv("PROBE_OUT"), std::ios::app) << "restarted " << entries << "\n";
  QTimer::singleShot(0, [] { *static_cast<volatile int*>(nullptr) = 1; });
  return app.exec();
}
