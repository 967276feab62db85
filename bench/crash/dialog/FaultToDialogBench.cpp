// Time from a fault to the crash dialog's first paint, against a minimal Qt program's
// start to its first paint, in the same run and on the offscreen platform. The faulting
// program and the helper share one output pipe: the program writes the moment of its
// fault, the helper the moment of its first paint (CLOCK_MONOTONIC, ns).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "ProbeRun.h"

namespace {

// The moment after "fault " and the first line that is only a number (the paint).
std::optional<long long> FaultToPaint(const std::string& text) {
  std::istringstream lines(text);
  long long fault = 0, paint = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("fault ", 0) == 0) {
      fault = std::stoll(line.substr(6));
    } else if (!paint && !line.empty() &&
               line.find_first_not_of("0123456789") == std::string::npos) {
      paint = std::stoll(line);
    }
  }
  if (!fault || paint < fault) return std::nullopt;
  return paint - fault;
}

void FaultToDialog(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string program = std::string(BRENVOLL_TOOLS_DIR) + "crashdialog/FaultProbe";
  for (auto _ : state) {
    const std::optional<ProbeRun> run = RunProbe(program, true);
    const std::optional<long long> ns = run ? FaultToPaint(run->output) : std::nullopt;
    if (!ns) {
      state.SkipWithError(("no fault and paint times from " + program).c_str());
      break;
    }
    state.SetIterationTime(double(*ns) / 1e9);
  }
}

// The peer: spawn to first paint of the start-up benchmark's minimal Qt program.
void EmptyQtWindow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string program = std::string(BRENVOLL_TOOLS_DIR) + "app_EmptyWindowProbe";
  for (auto _ : state) {
    const std::optional<long long> ns = TimeToShown(program);
    if (!ns) {
      state.SkipWithError(("cannot run " + program + " to its window shown").c_str());
      break;
    }
    state.SetIterationTime(double(*ns) / 1e9);
  }
}

BENCHMARK(EmptyQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(FaultToDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
