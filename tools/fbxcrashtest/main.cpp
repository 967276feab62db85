// fbxcrashtest: installs the crash reporter as BrenvollAdmin does and makes one fault,
// from inside an event handler (a timer's tick) of the chosen thread, so that every path
// of the crash handling can be seen.
//
//   fbxcrashtest FAULT [--thread main|qthread|qthread-loop|stdthread|pthread] [--depth N]
//                [--set Field=Value]... [--answer-boxes] [--freeze-ms N] [--stall-handling]
//                [--ticking-qthread]
//
// After a fault the program goes on from, it prints "continued" and ends with exit code 0
// half a second later; a secondary thread ended by its fault is first reported as
// "thread ended <its result in hex>".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CrashFaults.h"
#include "CrashTestRun.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/program/ProgramReporter.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr,
               "fbxcrashtest: %s\n"
               "usage: fbxcrashtest FAULT [--thread main|qthread|qthread-loop|stdthread|pthread]\n"
               "       [--depth N] [--set Field=Value]... [--answer-boxes] [--freeze-ms N]\n"
               "       [--stall-handling] [--ticking-qthread]\n"
               "FAULT: segv segv-lib fpe ill bus abort assert stack-overflow throw throw-std\n"
               "       eabort convert terminate pure-virtual freeze two-threads none\n",
               problem);
  return 2;
}

bool ParseNumber(std::string_view text, int low, int high, int& number) {
  char* end = nullptr;
  const std::string copy(text);
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (copy.empty() || *end != '\0' || value < low || value > high) return false;
  number = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no fault named");
  CrashTestOptions options;
  options.argc = argc;
  options.argv = argv;
  const std::optional<CrashFault> fault = CrashFaultNamed(argv[1]);
  if (!fault) return Usage("unknown fault");
  options.fault = *fault;
  ReporterSettings settings = ProgramReporterSettings();
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--thread" && hasValue) {
      const std::optional<CrashThreadKind> kind = CrashThreadKindNamed(argv[++i]);
      if (!kind) return Usage("unknown thread kind");
      options.thread = *kind;
    } else if (option == "--depth" && hasValue) {
      if (!ParseNumber(argv[++i], 1, MaxCrashDepth, options.depth)) return Usage("bad depth");
    } else if (option == "--freeze-ms" && hasValue) {
      if (!ParseNumber(argv[++i], 0, 3600000, options.freezeMs)) return Usage("bad freeze time");
    } else if (option == "--set" && hasValue) {
      const std::string_view assignment = argv[++i];
      const size_t equals = assignment.find('=');
      if (equals == std::string_view::npos ||
          !SetReporterField(settings, assignment.substr(0, equals), assignment.substr(equals + 1))) {
        return Usage("bad --set");
      }
    } else if (option == "--answer-boxes") {
      options.answerBoxes = true;
    } else if (option == "--stall-handling") {
      options.stallHandling = true;
    } else if (option == "--ticking-qthread") {
      options.tickingQThread = true;
    } else {
      return Usage("unknown option");
    }
  }
  return RunWithReporter(settings, &RunCrashTest, &options);
}
