// The crash reporter's installation as the program's main makes it (before the
// application object), against starting and joining one empty thread, which the
// installation does once (its handling thread). Removal is not timed.
#include <benchmark/benchmark.h>

#include <thread>

#include "crash/flow/ReporterSettings.h"
#include "crash/program/ProgramReporter.h"

namespace {

void InstallReporter(benchmark::State& state) {
  const ReporterSettings settings = ProgramReporterSettings();
  for (auto _ : state) {
    InstallProgramReporter(settings);
    state.PauseTiming();
    RemoveProgramReporter();
    state.ResumeTiming();
  }
}

void StartAndJoinAThread(benchmark::State& state) {
  for (auto _ : state) std::thread([] {}).join();
}

BENCHMARK(InstallReporter)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(StartAndJoinAThread)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
