#pragma once
// Starting other programs and waiting for them, without a shell: the arguments reach the
// program exactly as given, so no path or address can inject commands.
//
// Blocking calls (the interface thread, a tool's main, the thread that mails a crash
// report); not for a signal handler.

#include <optional>
#include <string>
#include <vector>

// Starts argv[0] with the arguments argv[1..], the caller's environment and current
// directory, and waits for it to end. argv[0] without a "/" is looked up on PATH.
// Descriptors other than 0, 1 and 2 are not inherited. Returns the exit code (128 plus
// the signal number when a signal ended it), or nothing when the program cannot be
// started (missing, not executable, not a program); then no child is left behind.
std::optional<int> SpawnAndWait(const std::vector<std::string>& argv);

// As SpawnAndWait, and also returns what the program wrote to its standard output.
struct ProgramOutput {
  int exitCode = 0;
  std::string output;
};
std::optional<ProgramOutput> SpawnAndCapture(const std::vector<std::string>& argv);

// Starts the program as SpawnAndWait does but returns at once: true when it was started.
// The child is collected in the background when it ends, so none is left as a zombie.
bool SpawnDetached(const std::vector<std::string>& argv);

// True when program names an executable regular file; a name without a "/" is looked up
// on PATH as SpawnAndWait would.
bool IsExecutableProgram(const std::string& program);

// How long OpenWithDefaultProgram waits for the opener.
inline constexpr int OpenerWaitMilliseconds = 3000;

// Opens a file, folder or address with the user's preferred program (xdg-open), waiting
// only until the opener has handed it on, never for the program it starts. Where the
// opener does not recognise the desktop it runs the program in the foreground itself:
// an opener still running after OpenerWaitMilliseconds has started it, and is left to it
// (collected in the background when it ends). True when the opener ended with exit code
// 0 within that time or was still running then; false when it cannot be started or
// reported a failure.
bool OpenWithDefaultProgram(const std::string& target);
