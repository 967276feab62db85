// BrenvollAdmin: the administration program of the Brenvoll database compactor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DisplayCheck.h"
#include "app/StartUp.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/program/ProgramReporter.h"

namespace {
struct Arguments {
  int argc;
  char** argv;
};

int Run(void* context) {
  auto* arguments = static_cast<Arguments*>(context);
  const std::string noDisplay = MissingDisplayMessage(std::getenv);
  if (!noDisplay.empty()) {
    std::fprintf(stderr, "%s\n", noDisplay.c_str());
    return 1;
  }
  return RunProgram(arguments->argc, arguments->argv);
}
}  // namespace

int main(int argc, char** argv) {
  // The crash reporter comes before any application code.
  Arguments arguments{argc, argv};
  return RunWithReporter(ProgramReporterSettings(), &Run, &arguments);
}
