// Tracing a thread whose stack holds 1 MB in 200 frames of distinct functions: TraceStack
// with cold caches (the first trace of a process) and warm ones (every later trace), and
// eu-stack (elfutils, unwinding through the DWARF call frame information) on the same
// thread of the same process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "crash/maps/MapFile.h"
#include "crash/stack/TraceStack.h"

extern char** environ;

namespace {

constexpr int kDepth = 200;
constexpr size_t kFrameBytes = 5200;  // 200 frames: about 1 MB of stack

volatile char sink;

// Each depth is a function of its own, so that no block of frames repeats.
template <int N>
__attribute__((noinline)) void Deep(const std::function<void()>& atBottom) {
  volatile char locals[kFrameBytes];
  locals[0] = char(N);
  if constexpr (N == 0) {
    atBottom();
  } else {
    Deep<N - 1>(atBottom);
  }
  sink = locals[0];
}

size_t Lines(const std::string& text) {
  size_t lines = text.empty() ? 0 : 1;
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ++lines;
  return lines;
}

void TraceAtDepth(benchmark::State& state, bool cold) {
  Deep<kDepth>([&] {
    size_t lines = 0;
    for (auto _ : state) {
      if (cold) {
        ClearTraceCaches();
        ClearMapCache();
      }
      lines = Lines(TraceStack({}).text);
    }
    state.counters["lines"] = double(lines);
  });
}

void BM_TraceStackCold(benchmark::State& state) { TraceAtDepth(state, true); }
void BM_TraceStackWarm(benchmark::State& state) {
  TraceStack({});  // fills the caches
  TraceAtDepth(state, false);
}

// Runs eu-stack on this process's first thread, its output into the file output; false
// when it cannot run or shows no frame.
bool RunEuStack(const std::string& pid, const char* output) {
  const char* argv[] = {"eu-stack", "-1", "-n", "0", "-p", pid.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child;
  const bool started = posix_spawnp(&child, "eu-stack", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (!started || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) != 2;
}

size_t FramesIn(const char* path) {
  std::ifstream file(path);
  size_t frames = 0;
  for (std::string line; std::getline(file, line);) frames += line.rfind("#", 0) == 0;
  return frames;
}

// eu-stack on this thread (the process's first) while it waits at the bottom.
void BM_EuStack(benchmark::State& state) {
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);  // only matters under Yama
  const std::string pid = std::to_string(getpid());
  Deep<kDepth>([&] {
    for (auto _ : state)
      if (!RunEuStack(pid, "/dev/null")) {
        state.SkipWithError("eu-stack (Debian package elfutils) could not trace this process");
        return;
      }
    const std::string listing = "/tmp/StackBench-eu-stack-" + pid + ".txt";
    if (RunEuStack(pid, listing.c_str())) state.counters["lines"] = double(FramesIn(listing.c_str()));
    std::remove(listing.c_str());
  });
}

BENCHMARK(BM_TraceStackCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TraceStackWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EuStack)->Unit(benchmark::kMillisecond);

}  // namespace
