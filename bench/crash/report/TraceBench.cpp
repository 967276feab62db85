// The report of all threads of the running program: fbxtrace (the program traces itself
// on request) against eu-stack -p and gdb's "thread apply all bt", attached from outside,
// on the same idle BrenvollAdmin. Each iteration runs the whole command, as a user would.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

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

// The program, started once on the offscreen platform for all benchmarks (with a
// settings folder of its own) and killed at exit; ready once it answers a trace.
pid_t TargetProcess() {
  static const pid_t pid = [] {
    static char home[] = "/tmp/brenvoll-trace-bench-XXXXXX";
    if (mkdtemp(home) == nullptr) return pid_t(-1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", home, 1);
    char* argv[] = {const_cast<char*>(BRENVOLL_ADMIN), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, BRENVOLL_ADMIN, nullptr, nullptr, argv, environ) != 0) return pid_t(-1);
    std::atexit([] {
      kill(TargetProcess(), SIGKILL);
      waitpid(TargetProcess(), nullptr, 0);
    });
    for (int attempt = 0; attempt < 300; ++attempt) {
      if (RunQuietly({FBXTRACE, std::to_string(child)})) break;
      usleep(100000);
    }
    return child;
  }();
  return pid;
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
