/*
 * Spawns a probe program with its standard output, and optionally its standard error, going into
 * one pipe, and measures time from just before the spawn to a moment the probe itself reports.
 * RunProbe takes the clock, spawns, reads the pipe to end of file and then reaps the child.
 * TimeToShown builds on it: it needs exit code 0 and output that starts with a decimal clock value
 * followed by a newline, then subtracts the spawn time.
 */
#include "ProbeRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<ProbeRun> RunProbe(const std::string& program, bool errorsToo) {
  int output[2];
  if (pipe(output) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  if (errorsToo) posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addclose(&actions, output[1]);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ProbeRun run;
  pid_t child;
  run.spawned = MonotonicNanoseconds();
  const int spawnError = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed here, or the read loop below would never see
  // end of file.
  close(output[1]);
  if (spawnError != 0) {
    close(output[0]);
    return std::nullopt;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
  }
  return run;
}

std::optional<long long> TimeToShown(const std::string& program) {
  const std::optional<ProbeRun> run = RunProbe(program, false);
  if (!run || !WIFEXITED(run->status) || WEXITSTATUS(run->status) != 0) return std::nullopt;
  char* end = nullptr;
  const long long shown = std::strtoll(run->output.c_str(), &end, 10);
  // Rejects output with no digits, anything but a newline right after the number, or a time before
  // the spawn; e.g. output "1500\n" with spawned 1000 gives 500.
  if (end == run->output.c_str() || *end != '\n' || shown < run->spawned) return std::nullopt;
  return shown - run->spawned;
}
