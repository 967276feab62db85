/*
 * Runs a Windows-style command line without a shell and waits for it; the show flag is ignored.
 */
#include "shell/RunAndWait.h"

#include "shell/CommandLine.h"
#include "base/Process.h"

bool RunAndWait(const std::string& commandLine, uint16_t /*show*/) {
  CommandLine parts = SplitCommandLine(commandLine, IsExecutableProgram);
  std::vector<std::string> argv{parts.program};
  argv.insert(argv.end(), parts.arguments.begin(), parts.arguments.end());
  // True when a result is returned.
  return SpawnAndWait(argv).has_value();
}
