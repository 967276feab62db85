#pragma once
// Runs a program as a child process with a time bound: its standard output, how it
// ended, and whether it had to be killed (a hang is a failure, never a blocked test).

#include <string>
#include <vector>

struct ChildResult {
  std::string output;   // standard output
  bool exited = false;  // ended by itself with exitCode
  int exitCode = -1;
  int signal = 0;       // the signal that ended it, when it did not exit
  bool timedOut = false;  // still running at the bound; killed
};

// Runs argv (argv[0] the program's path); the child is killed after timeoutMs.
ChildResult RunChild(const std::vector<std::string>& argv, int timeoutMs);
