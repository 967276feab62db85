// Time from a fault to the crash dialog's first paint, against a minimal Qt program's
// start to its first paint, in the same run and on the offscreen platform. The faulting
// program and the helper share one output pipe: the program writes the moment of its
// fault, the helper the moment of its first paint (CLOCK_MONOTONIC, ns).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <string>

extern char** environ;

namespace {

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Runs program with its output and errors into one pipe; the pipe's text once all who
// hold it (the helper too) have ended.
std::optional<std::string> Run(const std::string& program) {
  int output[2];
  if (pipe(output) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (error != 0) {
    close(output[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, size_t(got));
  }
  close(output[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return text;
}

// The moment after "fault " and the first line that is only a number (the paint).
std::optional<long long> FaultToPaint(const std::string& text) {
  std::istringstream lines(text);
  long long fault = 0, paint = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("fault ", 0) == 0) fault = std::stoll(line.substr(6));
    else if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !paint)
      paint = std::stoll(line);
  }
  if (!fault || paint < fault) return std::nullopt;
  return paint - fault;
}

void FaultToDialog(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string program = std::string(BRENVOLL_TOOLS_DIR) + "crashdialog/FaultProbe";
  for (auto _ : state) {
    const std::optional<std::string> text = Run(program);
    const std::optional<long long> ns = text ? FaultToPaint(*text) : std::nullopt;
    if (!ns) {
      state.SkipWithError(("no fault and paint times from " + program).c_str());
      break;
    }
    state.SetIterationTime(double(*ns) / 1e9);
  }
}

// The peer: spawn to first paint of the minimal Qt program of the start-up benchmark.
void EmptyQtWindow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string program = std::string(BRENVOLL_TOOLS_DIR) + "app_EmptyWindowProbe";
  for (auto _ : state) {
    const long long spawned = Now();
    const std::optional<std::string> text = Run(program);
    long long shown = 0;
    if (text) {
      std::istringstream lines(*text);
      for (std::string line; std::getline(lines, line) && !shown;)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
          shown = std::stoll(line);
    }
    if (shown < spawned) {
      state.SkipWithError(("no paint time from " + program).c_str());
      break;
    }
    state.SetIterationTime(double(shown - spawned) / 1e9);
  }
}

BENCHMARK(EmptyQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(FaultToDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
