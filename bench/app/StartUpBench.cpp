// Time from process start to the main window shown, on the offscreen platform, for the
// program without and with the crash reporter installed first, for a minimal Qt program
// showing one empty window and for that window with one line of text. The clock starts
// just before the spawn; the probe reports on standard output when its window was first
// shown (FirstShownReport.h). Its teardown at exit is waited for but not timed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ProbeRun.h"

namespace {

void StartUp(benchmark::State& state, const char* probe) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string program = std::string(BRENVOLL_TOOLS_DIR) + probe;
  for (auto _ : state) {
    std::optional<long long> nanoseconds = TimeToShown(program);
    if (!nanoseconds) {
      state.SkipWithError(("cannot run " + program + " to its window shown").c_str());
      break;
    }
    state.SetIterationTime(static_cast<double>(*nanoseconds) / 1e9);
  }
}

BENCHMARK_CAPTURE(StartUp, EmptyQtWindow, "app_EmptyWindowProbe")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK_CAPTURE(StartUp, QtWindowWithText, "app_LabelWindowProbe")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK_CAPTURE(StartUp, BrenvollAdmin, "app_StartUpProbe")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK_CAPTURE(StartUp, BrenvollAdminWithReporter, "app_ReportedStartUpProbe")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
