// The crashing side of the fault-to-dialog benchmark: a Qt program with the reporter
// installed that, once its event loop runs, writes "fault <CLOCK_MONOTONIC ns>" on one
// line to standard output and writes through a null pointer on its main thread.
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "crash/flow/Reporter.h"
#include "crash/qtbridge/QtThreadSupport.h"

int main(int argc, char** argv) {
  InstallReporter();
  InstallQtThreadSupport();
  QApplication app(argc, argv);
  QTimer::singleShot(0, [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("fault %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
    std::fflush(stdout);
    *static_cast<volatile int*>(nullptr) = 1;
  });
  return app.exec();
}
