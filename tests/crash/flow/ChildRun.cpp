/*
 * Spawns a program with its standard output on a pipe, reads that pipe until it closes or a
 * deadline passes, then waits for the exit within the same deadline. A child still running at the
 * deadline gets SIGKILL and is reaped, and only timedOut is reported. The deadline comes from the
 * monotonic clock.
 */
#include "ChildRun.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {
long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, int timeoutMs) {
  ChildResult result;
  int output[2];
  // A failed pipe, like a failed spawn, returns the default result: not exited, not timed out.
  if (pipe(output) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the write end becomes stdout, then both pipe descriptors are closed, leaving only
  // stdout open on the pipe.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn does not search PATH, so argv[0] must be a path.
  const int error = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must close, or read would never return 0 after the child closes its
  // output.
  close(output[1]);
  if (error != 0) {
    close(output[0]);
    return result;
  }
  const long long deadline = NowMs() + timeoutMs;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd poller{output[0], POLLIN, 0};
    // poll waits only for the time left: with timeoutMs 1500 and 400 ms gone, it waits 1100 ms.
    const int ready = poll(&poller, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout loops back so the deadline check ends the loop.
    if (ready <= 0) continue;
    char buffer[512];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the child closed its output: it is ending
    result.output.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  // Output closed before the bound: the child still gets the rest of the bound to end.
  int status = 0;
  // Polled every 10 ms with WNOHANG, so the wait stays bounded.
  while (!result.timedOut) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (NowMs() >= deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    usleep(10000);
  }
  if (result.timedOut) {
    // Blocking wait reaps the killed child; its status is not reported.
    waitpid(child, &status, 0);
    return result;
  }
  result.exited = WIFEXITED(status);
  if (result.exited) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
