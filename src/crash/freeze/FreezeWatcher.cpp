#include "crash/freeze/FreezeWatcher.h"

#include <chrono>

#include "crash/threads/ThreadRegistry.h"

namespace {
constexpr int kProbesPerTimeout = 10;
}

FreezeWatcher::FreezeWatcher(int timeoutMs, FreezePorts ports)
    : timeoutMs_(timeoutMs), ports_(std::move(ports)), thread_([this] { Run(); }) {}

FreezeWatcher::~FreezeWatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FreezeWatcher::Pause() {
  if (OnWatcherThread()) return;
  std::lock_guard lock(mutex_);
  misses_ = 0;
  ++pauses_;
}

void FreezeWatcher::Resume() {
  if (OnWatcherThread()) return;
  {
    std::lock_guard lock(mutex_);
    if (pauses_ > 0) --pauses_;
    misses_ = 0;
  }
  changed_.notify_all();
}

void FreezeWatcher::Run() {
  // Named "-": the watcher never appears in a report.
  SetThreadEntry(CurrentThreadId(), "-");
  int interval = timeoutMs_ / kProbesPerTimeout;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || pauses_ == 0; });
    if (stopping_) return;
    lock.unlock();
    ports_.probe();
    lock.lock();
    if (changed_.wait_for(lock, std::chrono::milliseconds(interval), [this] { return stopping_; }))
      return;
    if (pauses_ > 0) continue;  // a request began meanwhile: this probe does not count
    // Any answer since the last look counts, also a late one to an earlier probe.
    if (answered_.exchange(false)) {
      misses_ = 0;
      interval = timeoutMs_ / kProbesPerTimeout;
    } else if (++misses_ >= kProbesPerTimeout) {
      lock.unlock();
      ports_.reportFreeze();
      lock.lock();
      misses_ = 0;
      interval += interval / 2;
    }
  }
}
