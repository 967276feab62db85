#pragma once
// Restarting the program after a crash, and the new instance's wait for the old one.
//
// The old instance hands the new one an 88-byte restart block through an inherited
// memory file whose descriptor number is in the environment variable
// FAULTBOX_RESTART_FD: the old process id (32 bits), that descriptor number (32 bits)
// and the exception history (ten 64-bit second counts, newest first).
//
// None of this may run in a signal handler: it runs on the exception-handling thread
// (restart) or at start-up (await). Closing is CloseProgram of the handling flow.
#include <sys/types.h>

#include <optional>

#include "crash/flow/ExceptionHistory.h"

inline constexpr const char* kRestartVariable = "FAULTBOX_RESTART_FD";
inline constexpr size_t kRestartBlockBytes = 88;

// Starts a new instance from /proc/self/exe with the program's original arguments (as the
// kernel received them, before any library removed its options), the same folder and
// environment, an empty signal mask and no descriptors but 0, 1, 2 and the block; then
// ends this process with exit code 2, also when the start failed.
[[noreturn]] void RestartProgram(const ExceptionTimes& history);

struct Predecessor {
  pid_t pid = 0;
  ExceptionTimes history{};
};

// At start-up: when this instance was started by a restart, removes the variable, gives
// the process its program's name again, waits until the old instance has ended and
// returns it with its history; otherwise nothing.
std::optional<Predecessor> AwaitPredecessor();
// True once AwaitPredecessor has found this instance started by a restart.
bool RestartedInstance();
