#pragma once
// Where the header's facts come from on this system. What does not change while the
// program runs is read once at start-up (CaptureStartupFacts, on the main thread before
// any fault can happen); the rest is asked for on the handling thread when a report is
// composed. Neither may run in a signal handler or on a held or faulting thread.
#include <cstdint>
#include <string>
#include <vector>

#include "crash/report/ReportHeader.h"

struct TStartupFacts {
  int64_t startMilliseconds = 0;  // the program's start, system time in ms since 1970
  std::string userName;
  std::string operatingSystem;    // PRETTY_NAME + " build " + kernel release
  std::string processorName;
  int processorCount = 0;
  std::vector<std::string> commandLine;  // as the program got it, before Qt took its options
  std::string executablePath;
};

// Reads the start-up facts (os-release, /proc/cpuinfo, /proc/self/cmdline, ...) of a
// program started at startMilliseconds (system time).
TStartupFacts CaptureStartupFacts(int64_t startMilliseconds);

// The facts of the moment, each read on its own: one that cannot be read (or throws
// while it is read) is left empty and the others still come. The display mode is left
// to the caller (only the program's window side can ask for it).
THeaderFacts GatherHeaderFacts(const TStartupFacts& startup);

// The system time now, in ms since 1970.
int64_t SystemMilliseconds();
