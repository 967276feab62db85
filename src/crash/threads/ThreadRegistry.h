#pragma once
// The thread registry of the process: for every thread it knows, a name, the class of
// its thread object, and which thread created it from which code address. Crash reports
// title their threads from it.
//
// The registry lives in a small named shared-memory block, "/FaultboxThreadNameBuf$<pid
// in lower-case hex>", so that every part of the process that carries the reporter finds
// the same one; the block holds the process-shared locks, the list head and a reference
// count, the entries themselves are on the heap. Names are kept whole (the kernel cuts
// thread names at 15 characters).
//
// Nothing here may run in a signal handler: it allocates and takes locks.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Shows a failure of the registry to the user. The default writes caption and text to
// standard error; the program sets a message box.
using RegistryFailureBox = void (*)(const char* caption, const char* text);
void SetRegistryFailureBox(RegistryFailureBox box);

// Opens the process's block, creating it when it is not there yet. A new block gets the
// main thread registered under the name "main thread"; blocks that ended processes of the
// same user left behind are removed then. A block that cannot be created,
// mapped or trusted (another user's, or half made) shows a failure box captioned
// "Faultbox" and ends the process with exit code 0.
void OpenThreadRegistry();
// Drops this user of the block; the last one frees the entries and removes the block.
void CloseThreadRegistry();
bool ThreadRegistryIsOpen();

// Creates, replaces or removes the entry of a thread. With a name or a creator address,
// the fields not given are taken from the thread's existing entry (so naming a thread
// keeps its creator and class); with neither, the entry is removed. An entry is only
// made for a thread that is alive in this process. Every change also removes the entries
// of threads that have ended. Does nothing while the registry is closed.
void SetThreadEntry(pid_t threadId, std::string_view name = {}, pid_t creatorThread = 0,
                    std::uintptr_t creatorAddress = 0, std::string_view className = {});

struct ThreadTitleInfo {
  std::string title;               // empty: the thread is hidden (named "-")
  std::uintptr_t creatorAddress = 0;
  pid_t creatorThread = 0;
};

// The title of a thread in a report: "main thread ($1a4)" for a named thread, "thread
// $1a5 (TWorker)" for a thread object, "thread $1a6" otherwise. A thread named "-" gets an
// empty title unless forceShow. Waits at most 50 ms for the registry (other threads may
// be held while a report is built) and then answers "thread $<id>" without a creator.
ThreadTitleInfo ThreadTitle(pid_t threadId, bool forceShow);

// The ids of the process's threads; the main thread (whose id is the process id) first.
// Empty when they cannot be listed.
std::vector<pid_t> ListProcessThreads();

// The main thread: the first listed thread when the registry was opened, else the
// process id. Async-signal-safe.
pid_t MainThreadId();

// The calling thread's id. Async-signal-safe.
pid_t CurrentThreadId();
