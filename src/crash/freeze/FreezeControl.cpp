/*
 * Holds the process's single watcher behind one mutex. Start creates it only once, and stop takes
 * it out under the lock. Every other call reaches it only while it exists, holding the same lock.
 */
#include "crash/freeze/FreezeControl.h"

#include <memory>
#include <mutex>

namespace {
std::mutex watcherLock;
std::unique_ptr<FreezeWatcher> watcher;

template <typename Call>
void WithWatcher(Call call) {
  std::lock_guard lock(watcherLock);
  if (watcher) call(*watcher);
}
}  // namespace

void StartFreezeWatcher(int timeoutMs, FreezePorts ports) {
  std::lock_guard lock(watcherLock);
  if (timeoutMs > 0 && !watcher) watcher = std::make_unique<FreezeWatcher>(timeoutMs, std::move(ports));
}

void StopFreezeWatcher() {
  std::unique_ptr<FreezeWatcher> stopping;
  {
    std::lock_guard lock(watcherLock);
    // Moving it out makes later calls see no watcher at once. Its destructor runs when stopping
    // leaves scope, after the lock is released.
    stopping = std::move(watcher);
  }
  // Joined outside the lock: the watcher thread may be pausing or resuming right now.
}

void FreezeProbeAnswered() { WithWatcher([](FreezeWatcher& w) { w.Answer(); }); }
void PauseFreezeWatcher() { WithWatcher([](FreezeWatcher& w) { w.Pause(); }); }
void ResumeFreezeWatcher() { WithWatcher([](FreezeWatcher& w) { w.Resume(); }); }
void ResetFreezeMisses() { WithWatcher([](FreezeWatcher& w) { w.ResetMisses(); }); }
