#pragma once
// Running a probe program for a benchmark: the clock just before its spawn, everything
// it wrote, and how it ended.
#include <optional>
#include <string>

struct ProbeRun {
  long long spawned = 0;  // CLOCK_MONOTONIC in nanoseconds, just before the spawn
  std::string output;     // read until every process holding the pipe has ended
  int status = 0;         // as waitpid gives it
};

long long MonotonicNanoseconds();

// Spawns program with its standard output, and with errorsToo its standard error as
// well, into one pipe. Nothing when it cannot be started.
std::optional<ProbeRun> RunProbe(const std::string& program, bool errorsToo);

// For a probe that writes the clock on one line once its window has first been shown
// (FirstShownReport.h) and then ends with exit code 0: the nanoseconds from just before
// its spawn to that moment, or nothing when it failed.
std::optional<long long> TimeToShown(const std::string& program);
