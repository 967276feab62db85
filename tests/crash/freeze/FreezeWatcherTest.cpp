// The freeze watcher against a fake main thread that handles probes unless it is blocked.
// Timeouts are short (a probe every 50 or 100 ms) and the bounds generous, so a busy
// machine does not fail them: where nothing may be reported, the timeout is 1 s.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "crash/freeze/FreezeWatcher.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class FakeMainThread {
public:
  ~FakeMainThread() { Stop(); }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Post(std::function<void()> call) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(call));
    }
    changed_.notify_all();
  }
  // How long it takes to handle each call.
  void SetLag(std::chrono::milliseconds lag) { lag_ = lag; }
  void Block(bool blocked) {
    {
      std::lock_guard lock(mutex_);
      blocked_ = blocked;
    }
    changed_.notify_all();
  }

private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return stopping_ || (!blocked_ && !queue_.empty()); });
      if (stopping_) return;
      auto call = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      std::this_thread::sleep_for(lag_.load());
      call();
      lock.lock();
    }
  }
  std::atomic<std::chrono::milliseconds> lag_{0ms};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool blocked_ = false, stopping_ = false;
  std::thread thread_{[this] { Run(); }};
};

struct Reports {
  std::mutex mutex;
  std::vector<Clock::time_point> times;
  size_t Count() {
    std::lock_guard lock(mutex);
    return times.size();
  }
};

// The watcher stops first, then the fake main thread; probes it handles after the watcher
// has gone answer nobody.
class FreezeWatcherTest : public testing::Test {
protected:
  void Watch(int timeoutMs = 500) {
    std::lock_guard lock(watcherLock_);
    watcher_ = std::make_unique<FreezeWatcher>(
        timeoutMs, FreezePorts{[this] { main_.Post([this] { Answer(); }); },
                               [this] {
                                 std::lock_guard lock(reports_.mutex);
                                 reports_.times.push_back(Clock::now());
                               }});
  }
  void Answer() {
    std::lock_guard lock(watcherLock_);
    if (watcher_) watcher_->Answer();
  }
  void Paused(bool pause) {
    std::lock_guard lock(watcherLock_);
    pause ? watcher_->Pause() : watcher_->Resume();
  }
  void TearDown() override {
    std::unique_ptr<FreezeWatcher> stopping;
    {
      std::lock_guard lock(watcherLock_);
      stopping = std::move(watcher_);
    }
    stopping.reset();
    main_.Stop();  // before the members its calls use go
  }
  FakeMainThread main_;
  Reports reports_;
  std::mutex watcherLock_;
  std::unique_ptr<FreezeWatcher> watcher_;
};

// A main thread that answers within each interval, even a little late, is never frozen.
TEST_F(FreezeWatcherTest, AnsweringMainThreadIsNeverReported) {
  main_.SetLag(20ms);
  Watch(1000);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(reports_.Count(), 0u);
}

// Blocked past the timeout: a report after about ten silent probes, the next ones after
// half as long again each time.
TEST_F(FreezeWatcherTest, BlockedMainThreadIsReportedWithGrowingWaits) {
  Watch();
  std::this_thread::sleep_for(200ms);
  const Clock::time_point blocked = Clock::now();
  main_.Block(true);
  while (reports_.Count() < 3 && Clock::now() - blocked < 10s) std::this_thread::sleep_for(10ms);
  main_.Block(false);
  ASSERT_GE(reports_.Count(), 3u);
  std::lock_guard lock(reports_.mutex);
  const auto first = reports_.times[0] - blocked;
  const auto second = reports_.times[1] - reports_.times[0];
  const auto third = reports_.times[2] - reports_.times[1];
  EXPECT_GE(first, 450ms);
  EXPECT_LT(first, 5000ms);
  EXPECT_GE(second, 700ms);   // ten intervals of 75 ms
  EXPECT_GE(third, 1050ms);   // ten of 112 ms
  EXPECT_GT(third, second);
}

// A main thread that recovers before ten probes went unanswered is not reported.
TEST_F(FreezeWatcherTest, ShortHangIsNotReported) {
  Watch(1000);
  for (int i = 0; i < 3; ++i) {
    main_.Block(true);
    std::this_thread::sleep_for(300ms);
    main_.Block(false);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

// While a request is handled nothing is probed or counted, however long it takes.
TEST_F(FreezeWatcherTest, PausedWatcherDoesNotReport) {
  Watch(1000);
  Paused(true);
  Paused(true);
  main_.Block(true);  // blocked for 1.6 s, far past the timeout
  std::this_thread::sleep_for(1200ms);
  Paused(false);
  std::this_thread::sleep_for(400ms);  // still paused once
  EXPECT_EQ(reports_.Count(), 0u);
  main_.Block(false);
  Paused(false);
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(reports_.Count(), 0u);
}

}  // namespace
