#pragma once
// Detects a main thread that no longer handles its events: a watcher thread probes it
// every tenth of the timeout and reports a freeze after ten probes in a row went
// unanswered; each further report of the same hang needs half as long again.
//
// How the probe reaches the main thread and how a freeze is reported are ports, so the
// watcher works with the main thread's message window in the program and with a fake
// main thread in tests. Nothing here may run in a signal handler.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct FreezePorts {
  // Queues a probe for the main thread; when the main thread handles it, it calls Answer.
  std::function<void()> probe;
  // Reports the freeze and returns once it has been handled.
  std::function<void()> reportFreeze;
};

class FreezeWatcher {
public:
  FreezeWatcher(int timeoutMs, FreezePorts ports);
  ~FreezeWatcher();  // stops the thread
  FreezeWatcher(const FreezeWatcher&) = delete;
  FreezeWatcher& operator=(const FreezeWatcher&) = delete;

  // The main thread handled a probe.
  void Answer() { answered_ = true; }
  // While a request is handled the watcher neither probes nor counts; calls nest. Ignored
  // on the watcher thread itself (its own freeze report).
  void Pause();
  void Resume();
  // After every handled request.
  void ResetMisses() { misses_ = 0; }

private:
  void Run();
  bool OnWatcherThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  const int timeoutMs_;
  FreezePorts ports_;
  std::atomic<bool> answered_{false};
  std::atomic<int> misses_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  int pauses_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};
