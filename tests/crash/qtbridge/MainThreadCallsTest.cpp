/*
 * Lets other threads run calls on the main thread, checked through the Qt event loop that the
 * test's main thread drives. A handler is registered under a message number together with a user
 * pointer, and a send or post of that number runs every handler for it on the main thread. A send
 * returns the reply, or nothing when its time runs out. A thread hold can stop the main thread,
 * and the handling thread can open and close its gate while it holds it. Each test removes the
 * handlers it added, so the message numbers start again from 1024.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "crash/qtbridge/MainThreadCalls.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadRegistry.h"

using namespace std::chrono_literals;

namespace {

// What the handlers saw.
struct TCalls {
  // Written by the handler and read by the test, sometimes on different threads, so both fields
  // are atomic.
  std::atomic<int> count = 0;
  std::atomic<pid_t> thread = 0;
};

// Replies with the sum of the parameters of all handlers of the message.
void AddParam(int, std::intptr_t param, std::intptr_t& reply, void* user) {
  auto* calls = static_cast<TCalls*>(user);
  ++calls->count;
  calls->thread = CurrentThreadId();
  // Adds to the reply rather than setting it, so with several handlers for one message the reply
  // is their sum.
  reply += param;
}

// Sets the reply whatever the parameter is, so any answer of 777 proves that the handler ran.
void Reply777(int, std::intptr_t, std::intptr_t& reply, void*) { reply = 777; }

// Runs the main thread's events while work runs on another thread.
void WhileMainThreadRuns(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread other([&] {
    work();
    done = true;
    // WaitForMoreEvents blocks until an event comes, so this post gives the loop an event that
    // lets it see done.
    PostToMainThread(0, 0);  // wakes the waiting event loop
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  other.join();
}

TEST(MainThreadCallsTest, WindowExistsOnceTheApplicationIsMade) { EXPECT_TRUE(MainMessageWindowExists()); }

TEST(MainThreadCallsTest, MessageNumbersAreAllocatedFrom1024) {
  TCalls first;
  TCalls second;
  const int a = AddMainThreadHandler(0, &AddParam, &first);
  const int b = AddMainThreadHandler(0, &AddParam, &second);
  EXPECT_EQ(a, 1024);
  EXPECT_EQ(b, 1025);
  // Adding the same handler and user pointer again to an existing number returns that number and
  // does not register a second call, as count 1 then shows.
  EXPECT_EQ(AddMainThreadHandler(a, &AddParam, &first), a);  // the same again: no change
  EXPECT_EQ(SendToMainThread(a, 5, 100), 5) << "one handler, called once";
  EXPECT_EQ(first.count, 1);
  RemoveMainThreadHandler(a, &AddParam, &first);
  // With no handler left under the number, the send replies 0.
  EXPECT_EQ(SendToMainThread(a, 5, 100), 0);
  EXPECT_EQ(AddMainThreadHandler(0, &AddParam, &first), 1024) << "a freed number is used again";
  RemoveMainThreadHandler(1024, &AddParam, &first);
  RemoveMainThreadHandler(b, &AddParam, &second);
}

TEST(MainThreadCallsTest, OtherThreadsGetTheirCallRunOnTheMainThread) {
  TCalls calls;
  const int message = AddMainThreadHandler(0, &AddParam, &calls);
  std::optional<std::intptr_t> reply;
  WhileMainThreadRuns([&] { reply = SendToMainThread(message, 7, 2000); });
  EXPECT_EQ(reply, 7);
  // The handler records the id of the thread it runs on, and the test runs on the main thread, so
  // this shows the call did not run on the sending thread.
  EXPECT_EQ(calls.thread, CurrentThreadId());

  WhileMainThreadRuns([&] { PostToMainThread(message, 3); });
  // The posted call may still be queued when the loop sees done, so one more pass makes sure it
  // has run before count is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls.count, 2);
  RemoveMainThreadHandler(message, &AddParam, &calls);
}

TEST(MainThreadCallsTest, CallTimesOutWhileTheMainThreadIsBusyAndRunsLater) {
  TCalls calls;
  const int message = AddMainThreadHandler(0, &AddParam, &calls);
  std::optional<std::intptr_t> reply = 0;
  std::thread other([&] { reply = SendToMainThread(message, 7, 100); });
  // join blocks the main thread, so no event is processed and the 100 ms send expires without a
  // reply.
  other.join();  // the main thread is busy: it waits here
  EXPECT_EQ(reply, std::nullopt);
  EXPECT_EQ(calls.count, 0);
  // The call that timed out is still queued and runs here, which brings count to 1.
  QCoreApplication::processEvents();
  EXPECT_EQ(calls.count, 1);
  RemoveMainThreadHandler(message, &AddParam, &calls);
}

// The handling thread holds the main thread and opens its gate only for its own calls.
TEST(MainThreadCallsTest, HeldMainThreadAnswersOnlyWhileReleasedForACall) {
  const int message = AddMainThreadHandler(0, &Reply777, nullptr);
  std::optional<std::intptr_t> whileHeld = 0;
  std::optional<std::intptr_t> releasedForNow;
  std::optional<std::intptr_t> heldAgain = 0;
  std::optional<std::intptr_t> afterRelease;
  bool released = false;
  bool releasedTwice = true;
  WhileMainThreadRuns([&] {
    HoldThreads();
    // The send after this must find the main thread already stopped, or it would be answered.
    std::this_thread::sleep_for(250ms);  // the main thread reaches its hold point
    whileHeld = SendToMainThread(message, 1, 300);
    // The first release opens the gate and returns true; the second returns false because it is
    // already open.
    released = ReleaseMainThreadForNow();
    releasedTwice = ReleaseMainThreadForNow();
    releasedForNow = SendToMainThread(message, 0, 2000);
    // Closes the gate again, and the 250 ms wait lets the main thread stop before the next send.
    HoldMainThreadAgain();
    std::this_thread::sleep_for(250ms);
    heldAgain = SendToMainThread(message, 1, 300);
    ReleaseThreads();
    afterRelease = SendToMainThread(message, 0, 2000);
  });
  // Runs the two calls that timed out, before their handler is removed.
  QCoreApplication::processEvents();  // the calls that timed out
  RemoveMainThreadHandler(message, &Reply777, nullptr);
  EXPECT_EQ(whileHeld, std::nullopt);
  EXPECT_TRUE(released);
  EXPECT_FALSE(releasedTwice) << "the gate was open already";
  EXPECT_EQ(releasedForNow, 777);
  EXPECT_EQ(heldAgain, std::nullopt);
  EXPECT_EQ(afterRelease, 777);
}

}  // namespace
