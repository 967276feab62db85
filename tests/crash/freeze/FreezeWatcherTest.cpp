// The freeze watcher against a fake main thread that handles probes unless it is blocked.
// Timeouts are short (500 ms: a probe every 50 ms) and the bounds generous, so a busy
// machine does not fail them.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "crash/freeze/FreezeWatcher.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class FakeMainThread {
public:
  explicit FakeMainThread(std::chrono::milliseconds lag = 0ms) : lag_(lag) {}
  ~FakeMainThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Post(std::function<void()> call) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(call));
    }
    changed_.notify_all();
  }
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
      std::this_thread::sleep_for(lag_);
      call();
      lock.lock();
    }
  }
  std::chrono::milliseconds lag_;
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

class FreezeWatcherTest : public testing::Test {
protected:
  void Watch(FakeMainThread& main, int timeoutMs = 500) {
    watcher_ = std::make_unique<FreezeWatcher>(
        timeoutMs, FreezePorts{[this, &main] { main.Post([this] { watcher_->Answer(); }); },
                               [this] {
                                 std::lock_guard lock(reports_.mutex);
                                 reports_.times.push_back(Clock::now());
                               }});
  }
  void TearDown() override { watcher_.reset(); }
  Reports reports_;
  std::unique_ptr<FreezeWatcher> watcher_;
};

// A main thread that answers within each interval, even a little late, is never frozen.
TEST_F(FreezeWatcherTest, AnsweringMainThreadIsNeverReported) {
  FakeMainThread main(20ms);
  Watch(main);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(reports_.Count(), 0u);
}

// Blocked past the timeout: a report after about ten silent probes, the next ones after
// half as long again each time.
TEST_F(FreezeWatcherTest, BlockedMainThreadIsReportedWithGrowingWaits) {
  FakeMainThread main;
  Watch(main);
  std::this_thread::sleep_for(200ms);
  const Clock::time_point blocked = Clock::now();
  main.Block(true);
  while (reports_.Count() < 3 && Clock::now() - blocked < 10s) std::this_thread::sleep_for(10ms);
  main.Block(false);
  ASSERT_GE(reports_.Count(), 3u);
  std::lock_guard lock(reports_.mutex);
  const auto first = reports_.times[0] - blocked;
  const auto second = reports_.times[1] - reports_.times[0];
  const auto third = reports_.times[2] - reports_.times[1];
  EXPECT_GE(first, 450ms);
  EXPECT_LT(first, 2000ms);
  EXPECT_GE(second, 700ms);   // ten intervals of 75 ms
  EXPECT_GE(third, 1050ms);   // ten of 112 ms
  EXPECT_GT(third, second);
}

// A main thread that recovers before ten probes went unanswered is not reported.
TEST_F(FreezeWatcherTest, ShortHangIsNotReported) {
  FakeMainThread main;
  Watch(main);
  for (int i = 0; i < 3; ++i) {
    main.Block(true);
    std::this_thread::sleep_for(300ms);
    main.Block(false);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

// While a request is handled nothing is probed or counted, however long it takes.
TEST_F(FreezeWatcherTest, PausedWatcherDoesNotReport) {
  FakeMainThread main;
  Watch(main);
  watcher_->Pause();
  watcher_->Pause();
  main.Block(true);
  std::this_thread::sleep_for(800ms);
  watcher_->Resume();
  std::this_thread::sleep_for(300ms);  // still paused once
  EXPECT_EQ(reports_.Count(), 0u);
  main.Block(false);
  watcher_->Resume();
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(reports_.Count(), 0u);
}

}  // namespace
