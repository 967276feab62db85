// A program of ours to be traced and to crash: it installs the reporter as the program
// does (with --set Field=Value overrides), starts a named worker thread, prints "ready"
// and then, three named calls deep on the main thread, waits until it is killed
// ("wait"), writes through a null pointer ("segv") or throws an exception that nothing
// catches ("throw").
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/Exceptions.h"
#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/Reporter.h"
#include "crash/flow/ReporterSettings.h"

namespace {

bool segv = false;
bool throwing = false;
volatile sig_atomic_t quit = 0;  // never set: the calls below are real calls that return

__attribute__((noinline)) int ReportTargetLevel3() {
  std::printf("ready\n");
  std::fflush(stdout);
  if (segv) *static_cast<volatile int*>(nullptr) = 1;
  if (throwing) throw EConvertError("test message");
  while (!quit) pause();
  return quit;
}

__attribute__((noinline)) int ReportTargetLevel2() { return ReportTargetLevel3() + 1; }

__attribute__((noinline)) int ReportTargetLevel1() { return ReportTargetLevel2() + 1; }

}  // namespace

int main(int argc, char** argv) {
  ReporterSettings settings = ProgramReporterSettings();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "segv") == 0) segv = true;
    if (std::strcmp(argv[i], "throw") == 0) throwing = true;
    if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
      const std::string assignment = argv[++i];
      const size_t equals = assignment.find('=');
      SetReporterField(settings, assignment.substr(0, equals), assignment.substr(equals + 1));
    }
  }
  UseReporterSettings(settings);
  InstallReporter();
  std::thread worker([] {
    pthread_setname_np(pthread_self(), "report worker");
    while (!quit) pause();
  });
  worker.detach();
  // The program's outermost handler, as around its message loop.
  return RunMainGuarded([](void*) { return ReportTargetLevel1(); }, nullptr);
}
