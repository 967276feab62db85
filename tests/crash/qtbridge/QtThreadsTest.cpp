#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash/threads/ThreadFacts.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

using namespace std::chrono_literals;

// A thread class of the program's own without Q_OBJECT, with an event loop of its own
// making. Outside the anonymous namespace, so that its name is plain.
class TSampleWorker : public QThread {
protected:
  void run() override { exec(); }
};

namespace {

// Counts the ticks of a timer in its own event loop.
class TTickingThread : public QThread {
public:
  std::atomic<int> ticks = 0;

protected:
  void run() override {
    QTimer timer;
    timer.callOnTimeout([this] { ++ticks; });
    timer.start(2);
    exec();
  }
};

class TThrowingWorker : public QThread {
protected:
  void run() override { throw std::runtime_error("escaped"); }
};

struct TInThread {
  pid_t id = 0;
  stack_t alternate{};
};

// What a running thread with an event loop sees of itself.
TInThread LookInto(QThread& thread) {
  auto* inThread = new QObject;
  inThread->moveToThread(&thread);
  TInThread view;
  QMetaObject::invokeMethod(
      inThread,
      [&] {
        view.id = CurrentThreadId();
        sigaltstack(nullptr, &view.alternate);
        inThread->deleteLater();
      },
      Qt::BlockingQueuedConnection);
  return view;
}

void Stop(QThread& thread) {
  thread.quit();
  thread.wait();
}

bool WaitFor(const std::function<bool()>& condition) {
  for (auto waited = 0ms; waited < 5000ms; waited += 5ms) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

struct TObjectCase {
  const char* label;
  std::unique_ptr<QThread> (*make)();
  const char* title;  // "%s": the thread's hex id
};

void PrintTo(const TObjectCase& test, std::ostream* out) { *out << test.label; }

class QtThreadObjectTest : public testing::TestWithParam<TObjectCase> {};

TEST_P(QtThreadObjectTest, RegisteredByClassWithTheProgramAsCreator) {
  const std::unique_ptr<QThread> thread = GetParam().make();
  thread->start();
  const TInThread view = LookInto(*thread);
  const ThreadTitleInfo info = ThreadTitle(view.id, false);
  Stop(*thread);
  std::string title = GetParam().title;
  title.replace(title.find("%s"), 2, HexId(view.id));
  EXPECT_EQ(info.title, title);
  EXPECT_EQ(view.alternate.ss_flags, 0) << "has its alternate signal stack";
  EXPECT_EQ(info.creatorThread, CurrentThreadId());
  const std::string program = FileOf(reinterpret_cast<std::uintptr_t>(&LookInto));
  EXPECT_EQ(FileOf(info.creatorAddress), program) << "not Qt's thread start";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, QtThreadObjectTest,
    testing::Values(
        TObjectCase{"own_class", [] { return std::unique_ptr<QThread>(new TSampleWorker); },
                    "thread %s (TSampleWorker)"},
        TObjectCase{"qt_class", [] { return std::make_unique<QThread>(); }, "thread %s (QThread)"},
        // Qt names the kernel's thread after the object; the registry keeps the whole name.
        TObjectCase{"named_object",
                    [] {
                      auto thread = std::unique_ptr<QThread>(new TSampleWorker);
                      thread->setObjectName("the sample worker thread");
                      return thread;
                    },
                    "the sample worker thread (%s)"}),
    [](const testing::TestParamInfo<TObjectCase>& info) { return std::string(info.param.label); });

std::atomic<int> g_caught = 0;

void* CatchingGuard(void* (*start)(void*), void* arg) {
  try {
    return start(arg);
  } catch (...) {
    ++g_caught;
    return reinterpret_cast<void*>(-1);
  }
}

// 0 when the exception escaping run() reached the guard once and the thread finished
// as Qt expects; Qt alone would end the process.
int RunThrowingThread() {
  alarm(10);
  SetThreadStartGuard(&CatchingGuard);
  TThrowingWorker thread;
  thread.start();
  const bool finished = thread.wait(5000);
  return finished && g_caught == 1 ? 0 : 1;
}

TEST(QtThreadRunTest, ExceptionEscapingRunReachesTheGuard) {
  EXPECT_EXIT(_exit(RunThrowingThread()), testing::ExitedWithCode(0), "");
}

struct THoldCase {
  const char* label;
  bool intercepted;  // started while thread creation is intercepted
  bool held;
};

void PrintTo(const THoldCase& test, std::ostream* out) { *out << test.label; }

class QtThreadHoldTest : public testing::TestWithParam<THoldCase> {};

// The program's own threads (their creator has a symbol map: this test's) stop at the
// hold point of their event loop; a thread the registry knows nothing of goes on.
TEST_P(QtThreadHoldTest, HeldThreadStopsUntilReleased) {
  const THoldCase& test = GetParam();
  TTickingThread thread;
  if (!test.intercepted) RemoveThreadInterception();
  thread.start();
  InstallThreadInterception();
  ASSERT_TRUE(WaitFor([&] { return thread.ticks > 2; }));

  HoldThreads();
  // The tick under way ends and the next pass stops (a thread that is not held keeps
  // ticking: then this waits a second).
  int before = thread.ticks;
  for (auto waited = 0ms; waited < 1000ms; waited += 30ms) {
    std::this_thread::sleep_for(30ms);
    if (thread.ticks == before) break;
    before = thread.ticks;
  }
  std::this_thread::sleep_for(200ms);
  const int during = thread.ticks;
  ReleaseThreads();
  EXPECT_TRUE(WaitFor([&] { return thread.ticks > during; })) << "goes on after the release";
  Stop(thread);
  if (test.held) {
    EXPECT_EQ(during, before);
  } else {
    EXPECT_GT(during, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QtThreadHoldTest,
                         testing::Values(THoldCase{"own_thread", true, true},
                                         THoldCase{"unknown_thread", false, false}),
                         [](const testing::TestParamInfo<THoldCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
