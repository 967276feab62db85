// The report of all threads of a running program: fbxtrace (the program traces itself on
// request) against eu-stack -p and gdb's "thread apply all bt", attached from outside, on
// the same waiting process. Each iteration runs the whole command, as a user would.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The program to trace, started once for all benchmarks and killed at exit.
pid_t TargetProcess() {
  static const pid_t pid = [] {
    int out[2];
    if (pipe(out) != 0) return pid_t(-1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(REPORT_TRACE_TARGET), const_cast<char*>("wait"),
                    const_cast<char*>("--set"), const_cast<char*>("ReportAllThreads=1"), nullptr};
    pid_t child = -1;
    posix_spawn(&child, REPORT_TRACE_TARGET, &actions, nullptr, argv, environ);
    close(out[1]);
    char ready[16] = {};
    if (read(out[0], ready, sizeof ready) <= 0) return pid_t(-1);  // "ready"
    usleep(200000);  // the main thread settles in its wait
    std::atexit([] {
      kill(TargetProcess(), SIGKILL);
      waitpid(TargetProcess(), nullptr, 0);
    });
    return child;
  }();
  return pid;
}

// Runs the command with its output discarded; false when it did not succeed.
bool RunQuietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Trace(benchmark::State& state, std::vector<std::string> command) {
  const std::string pid = std::to_string(TargetProcess());
  for (std::string& argument : command) {
    if (argument == "PID") argument = pid;
  }
  for (auto _ : state) {
    if (!RunQuietly(command)) state.SkipWithError(("failed: " + command[0]).c_str());
  }
}

void BM_Fbxtrace(benchmark::State& state) { Trace(state, {FBXTRACE, "PID"}); }
void BM_EuStack(benchmark::State& state) { Trace(state, {"eu-stack", "-p", "PID"}); }
void BM_Gdb(benchmark::State& state) {
  Trace(state, {"gdb", "-nx", "-batch", "-p", "PID", "-ex", "thread apply all bt"});
}

BENCHMARK(BM_Fbxtrace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EuStack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gdb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
