#pragma once
// The crash-test program's run: the application object, the faulting thread and the
// watch that tells when the program has gone on after the fault.

#include <optional>
#include <string_view>

#include "CrashFaults.h"

enum class CrashThreadKind { Main, QThread, QThreadLoop, StdThread, PThread };

std::optional<CrashThreadKind> CrashThreadKindNamed(std::string_view name);

struct CrashTestOptions {
  int argc = 0;
  char** argv = nullptr;
  CrashFault fault = CrashFault::None;
  CrashThreadKind thread = CrashThreadKind::Main;
  int depth = 5;
  int freezeMs = 20000;
  bool answerBoxes = false;    // message boxes print on standard output and take their default
  bool stallHandling = false;  // the handling thread hangs in a handler (short signal-path bound)
  bool tickingQThread = false; // a Qt thread ticks beside; how often while and after a request
                               // is handled is printed ("ticks while handled", "ticks after")
};

// Runs the program with options (a CrashTestOptions) under the installed reporter; the
// exit code.
int RunCrashTest(void* options);
