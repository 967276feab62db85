#pragma once
// The shared block behind the thread registry and its entries; internal to the registry.
// Not for signal handlers.

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

// One thread's entry, on the heap, newest first. Texts are own allocations (malloc).
struct TThreadEntry {
  pid_t threadId = 0;
  char* name = nullptr;  // "-": hidden from reports
  TThreadEntry* next = nullptr;
  char* className = nullptr;
  std::uintptr_t creatorAddress = 0;
  pid_t creatorThread = 0;
};

struct TRegistryBlock {
  pthread_mutex_t watcherMutex;  // the one freeze watcher of the process holds it
  pthread_mutex_t listMutex;     // guards head and the entries
  TThreadEntry* head;
  std::atomic<std::int32_t> references;
  // Start time of the process that made the block: a block left behind by an earlier
  // process with the same id is not ours.
  std::uint64_t ownerStartTime;
  std::uint32_t ready;  // kBlockReady once made
};
inline constexpr std::uint32_t kBlockReady = 0x46627852;

// Maps the block of this process, creating it when needed (created tells which). On a
// failure the failure box is shown and the process ends with exit code 0.
TRegistryBlock* MapRegistryBlock(bool& created);
// Unmaps the block; remove also deletes its name.
void UnmapRegistryBlock(TRegistryBlock* block, bool remove);

// Locks a registry mutex, taking over one whose owner died.
void LockRegistryMutex(pthread_mutex_t& mutex);
// The same, waiting at most timeoutMs; false when the mutex could not be had.
bool LockRegistryMutexFor(pthread_mutex_t& mutex, int timeoutMs);

void UnlockRegistryMutex(pthread_mutex_t& mutex);

// True when threadId is a thread of this process that has not ended.
bool ThreadIsAlive(pid_t threadId);
pid_t ProcessId();

// Runs child in the child of every later fork, before fork returns there.
void OnForkInChild(void (*child)());

// Shows a registry failure and ends the process with exit code 0.
[[noreturn]] void RegistryFailure(const char* text);
