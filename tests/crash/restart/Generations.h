#pragma once
// Runs a program that restarts itself, in child processes: a runner adopts every
// generation (it is their subreaper) and collects their exit codes in the order they
// ended (other descendants, such as a dialog helper, are reaped without being listed); the runner and all generations are killed when they take longer than 30 s,
// which fails the test. Each generation may append lines to the file named by
// PROBE_OUT. The first generation starts in dir with QT_QPA_PLATFORM=offscreen, the
// given environment entries ("NAME=value") and no descriptors but 0, 1 and 2; the
// standard output of all generations goes to one file.
#include <string>
#include <vector>

#include "support/TempDir.h"

struct Generations {
  std::vector<std::string> lines;  // of the PROBE_OUT file
  std::string output;              // standard output
  std::vector<int> exitCodes;      // 128 + the signal for a generation a signal ended
};

Generations RunGenerations(const char* program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const TempDir& dir);
