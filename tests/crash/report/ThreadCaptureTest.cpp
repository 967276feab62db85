/*
 * Exercises thread capture against live worker threads. WithStoppedThread signals a thread by id,
 * runs the callback with its registers while it is held, then lets it go on, and gives up after a
 * time limit when the signal stays blocked. Worker supplies a spinning thread whose counter shows
 * whether it runs, whose stack bounds check the captured stack pointer, and which can start with
 * the capture signal blocked. The capture handler is installed once for the suite before any test
 * runs. ReadThreadMarks is checked against a thread's own nice value.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "crash/report/ThreadCapture.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

using namespace std::chrono_literals;

// A thread that counts until told to stop; optionally with the capture signal blocked
// at first, and with a nice value of its own.
class Worker {
public:
  // The constructor returns only after the thread publishes its id. That id is stored after the
  // stack bounds, so once the id is seen, OnStack reads the bounds the thread already wrote.
  explicit Worker(bool blockCapture = false, int nice = 0) {
    thread_ = std::thread([this, blockCapture, nice] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, ThreadCaptureSignal());
      if (blockCapture) pthread_sigmask(SIG_BLOCK, &set, nullptr);
      // On Linux, PRIO_PROCESS with a thread id changes only that thread's nice value.
      if (nice != 0) setpriority(PRIO_PROCESS, id_t(CurrentThreadId()), nice);
      pthread_attr_t attributes;
      pthread_getattr_np(pthread_self(), &attributes);
      void* stack = nullptr;
      size_t size = 0;
      pthread_attr_getstack(&attributes, &stack, &size);
      pthread_attr_destroy(&attributes);
      stackLow_ = uintptr_t(stack);
      stackHigh_ = uintptr_t(stack) + size;
      id_ = CurrentThreadId();
      while (!stop_) {
        // Signal masks belong to each thread, so the worker must unblock the capture signal
        // itself. It does so once Unblock has set the flag.
        if (unblock_) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ++count_;
      }
    });
    while (id_ == 0) std::this_thread::yield();
  }
  // The flag ends the counting loop at its next check, so the join cannot wait on a thread that
  // keeps counting.
  ~Worker() {
    stop_ = true;
    thread_.join();
  }

  pid_t Id() const { return id_; }
  uint64_t Count() const { return count_; }
  bool OnStack(uintptr_t address) const { return address >= stackLow_ && address < stackHigh_; }
  void Unblock() { unblock_ = true; }

private:
  std::atomic<pid_t> id_{0};
  std::atomic<bool> stop_{false}, unblock_{false};
  std::atomic<uint64_t> count_{0};
  uintptr_t stackLow_ = 0, stackHigh_ = 0;
  std::thread thread_;
};

// Whether the worker counts on within 2 s (a loaded machine may not run it at once).
bool CountsOn(const Worker& worker) {
  const uint64_t before = worker.Count();
  for (int i = 0; i < 200; ++i) {
    if (worker.Count() != before) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

class ThreadCaptureTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InstallThreadCapture(); }
};

TEST_F(ThreadCaptureTest, ThreadStandsStillWhileItsRegistersAreUsed) {
  Worker worker;
  for (int round = 0; round < 3; ++round) {  // the slot is used again and again
    bool used = false;
    EXPECT_TRUE(WithStoppedThread(worker.Id(), [&](const TThreadRegisters& registers) {
      used = true;
      EXPECT_TRUE(worker.OnStack(registers.stackPointer));
      EXPECT_NE(registers.instruction, 0u);
      const uint64_t before = worker.Count();
      // An unchanged count after 30 ms shows the worker is held for as long as the callback runs.
      std::this_thread::sleep_for(30ms);
      EXPECT_EQ(worker.Count(), before);
    }));
    EXPECT_TRUE(used);
  }
  // After the last capture releases it, the worker must be counting again.
  EXPECT_TRUE(CountsOn(worker));
}

TEST_F(ThreadCaptureTest, SilentThreadIsGivenUpAfterTheLimitAndAnswersLateWithoutStopping) {
  Worker worker(true);
  const auto start = std::chrono::steady_clock::now();
  // The callback must never run for a thread that does not answer within the 200 ms limit.
  EXPECT_FALSE(WithStoppedThread(worker.Id(), [](const TThreadRegisters&) { ADD_FAILURE(); }, 200ms));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 2s);
  // The pending signal arrives now; the thread must not wait for a release that never comes.
  worker.Unblock();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(CountsOn(worker));
  // After its late answer the thread is not left held, so a new capture succeeds at once.
  EXPECT_TRUE(WithStoppedThread(worker.Id(), [](const TThreadRegisters&) {}));
}

TEST_F(ThreadCaptureTest, EndedThreadAndOwnThread) {
  pid_t ended = 0;
  std::thread([&] { ended = CurrentThreadId(); }).join();
  // The id of a thread that has ended gives false, and the callback is never called.
  EXPECT_FALSE(WithStoppedThread(ended, [](const TThreadRegisters&) { ADD_FAILURE(); }));
  int local = 0;
  EXPECT_TRUE(WithStoppedThread(CurrentThreadId(), [&](const TThreadRegisters& registers) {
    // A capture of the calling thread itself succeeds. Its stack pointer lies no more than 4 KB
    // above and no more than 64 KB below a local variable of this frame.
    EXPECT_LT(registers.stackPointer, uintptr_t(&local) + 4096);
    EXPECT_GT(registers.stackPointer + 65536, uintptr_t(&local));
  }));
}

TEST_F(ThreadCaptureTest, MarksShowANiceValueOtherThanNormal) {
  // Raised from the process's own value, which a run under nice has raised already.
  const int nice = std::min(getpriority(PRIO_PROCESS, 0) + 5, 19);
  // A nice value of 0 is the normal value and would not appear in the marks, so the test needs a
  // value other than 0.
  ASSERT_NE(nice, 0);
  Worker niceWorker(false, nice);
  while (niceWorker.Count() == 0) std::this_thread::yield();
  const TThreadMarks marks = ReadThreadMarks(niceWorker.Id());
  // The marks report the worker's own nice value, not the process's, and a running worker is not
  // reported as suspended.
  EXPECT_EQ(marks.priority, nice);
  EXPECT_FALSE(marks.suspended);
}

}  // namespace
