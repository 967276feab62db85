/*
 * RunCrashTest stores the options in a file-wide pointer that the fault paths read, installs the
 * dialogs, handlers and thread start guard, then posts CrashTest::Start to the event loop. Start
 * makes the fault through a timer tick on the main thread, or on one or two secondary threads.
 * Each fault thread registers itself in faultThreads, and RecordingGuard marks when its start
 * routine ended. A 20 ms watch polls until the main tick is over or every expected thread has
 * ended, prints "continued" and exits the loop 500 ms later.
 */
#include "CrashTestRun.h"

#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <pthread.h>

#include <atomic>
#include <barrier>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/FaultSignals.h"
#include "crash/flow/ReportException.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"
#include "shell/Dialogs.h"

namespace {

constexpr std::pair<std::string_view, CrashThreadKind> KindNames[] = {
    {"main", CrashThreadKind::Main},           {"qthread", CrashThreadKind::QThread},
    {"qthread-loop", CrashThreadKind::QThreadLoop}, {"stdthread", CrashThreadKind::StdThread},
    {"pthread", CrashThreadKind::PThread},
};

// Set once by RunCrashTest before the event loop runs, so every later reader sees it.
const CrashTestOptions* options = nullptr;

// The threads that fault, and how their start routines ended.
struct FaultThread {
  pid_t id = 0;
  bool ended = false;
  std::uintptr_t result = 0;
};
std::mutex faultThreadsLock;
std::vector<FaultThread> faultThreads;
// Counts the fault threads started; zero means the fault runs on the main thread.
std::atomic<int> expectedThreads{0};

void EnterFaultThread() {
  std::lock_guard lock(faultThreadsLock);
  // Called from inside the fault thread, so the id recorded is that thread's own.
  faultThreads.push_back({CurrentThreadId()});
}

// The reporter's thread start guard, noting the first result of a fault thread (a Qt
// thread's run() is guarded inside its start routine: the inner result counts).
void* RecordingGuard(void* (*start)(void*), void* arg) {
  void* result = GuardedThreadStart(start, arg);
  std::lock_guard lock(faultThreadsLock);
  for (FaultThread& thread : faultThreads) {
    // The ended check keeps only the first result per thread: for a Qt thread the inner guarded
    // run() ends first, so an outer guard cannot overwrite it.
    if (thread.id == CurrentThreadId() && !thread.ended) {
      thread.ended = true;
      thread.result = reinterpret_cast<std::uintptr_t>(result);
    }
  }
  return result;
}

void Fault() {
  // TwoThreads makes a segmentation fault in each of its threads.
  MakeFault(options->fault == CrashFault::TwoThreads ? CrashFault::Segv : options->fault,
            options->depth, options->freezeMs);
}

// Faults at its first tick; at a later one (its thread went on) it ends its thread's loop.
class FaultTicker : public QObject {
public:
  std::atomic<bool> ticked{false};
  void Start() { startTimer(0); }

protected:
  void timerEvent(QTimerEvent* event) override {
    // exchange returns the old value, so only the first tick makes the fault; any later tick means
    // the thread went on after it.
    if (ticked.exchange(true)) {
      killTimer(event->timerId());
      // The main thread's loop is left alone here, because Watch decides when the program exits.
      if (thread() != QCoreApplication::instance()->thread()) thread()->quit();
      return;
    }
    // The main ticker does not register, since Watch checks ticked instead of faultThreads when no
    // threads are expected.
    if (thread() != QCoreApplication::instance()->thread()) EnterFaultThread();
    Fault();
  }
};

class FaultQThread : public QThread {
protected:
  void run() override {
    EnterFaultThread();
    Fault();
  }
};

void* FaultRoutine(void*) {
  EnterFaultThread();
  Fault();
  return nullptr;
}

// Message boxes for unattended runs: printed, answered with their default button.
class PrintingDialogs final : public DialogSeam {
public:
  DialogButton ShowMessage(const MessageRequest& request) override {
    std::printf("box: %s: %s\n", request.title.c_str(), request.text.c_str());
    // Flushing here keeps the line from being lost if the process dies right after the box.
    std::fflush(stdout);
    return request.defaultButton;
  }
  std::optional<std::string> ChooseFile(const FileDialogRequest&) override { return std::nullopt; }
};

// Never returns, so the request being handled stays stuck in this handler.
void StallForever(ExceptionHandlerArgs&) {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// A Qt thread of the program with an event loop, counting its timer's ticks.
std::atomic<int> ticks{0};
class Ticker : public QObject {
protected:
  void timerEvent(QTimerEvent*) override { ++ticks; }
};

// Counts the ticks while the request is handled (the program's threads are held then).
void CountTicksWhileHandled(ExceptionHandlerArgs&) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the thread reaches its hold point
  const int before = ticks;
  // The ticker fires every 5 ms, so a thread running free would add about 60 ticks in these 300
  // ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::printf("ticks while handled %d\n", ticks - before);
  std::fflush(stdout);
}

class CrashTest {
public:
  void Start() {
    // The ticking thread is under way before the fault, so it is there to be held.
    if (options->tickingQThread && ticks == 0) {
      // Polls every 10 ms until the ticking thread has ticked once.
      QTimer::singleShot(10, [this] { Start(); });
      return;
    }
    // None starts neither a fault nor the watch.
    if (options->fault == CrashFault::None) return;
    CrashThreadKind kind = options->thread;
    if (options->fault == CrashFault::TwoThreads) {
      // The main thread has only one ticker, so two faulting threads must be secondary ones.
      if (kind == CrashThreadKind::Main) kind = CrashThreadKind::StdThread;
      StartThread(kind);
      StartThread(kind);
    } else if (kind == CrashThreadKind::Main) {
      mainTicker_.Start();
    } else {
      StartThread(kind);
    }
    // Watch is polled every 20 ms from the main thread.
    QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
    watch_.start(20);
  }

  ~CrashTest() {
    // Runs after exec returns and waits for every fault thread to end before its objects go away.
    for (std::thread& thread : stdThreads_) thread.join();
    for (pthread_t thread : pthreads_) pthread_join(thread, nullptr);
    for (auto& thread : qthreads_) thread->wait();
  }

private:
  void StartThread(CrashThreadKind kind) {
    // Counted before the thread starts, so a thread that ends at once is still expected by Watch.
    ++expectedThreads;
    switch (kind) {
      case CrashThreadKind::QThread: {
        qthreads_.push_back(std::make_unique<FaultQThread>());
        qthreads_.back()->start();
        break;
      }
      case CrashThreadKind::QThreadLoop: {
        auto thread = std::make_unique<QThread>();
        auto* ticker = new FaultTicker;
        ticker->moveToThread(thread.get());
        QObject::connect(thread.get(), &QThread::started, ticker, &FaultTicker::Start);
        // The ticker has no parent so it can move threads; deleteLater on finished frees it in its
        // own thread.
        QObject::connect(thread.get(), &QThread::finished, ticker, &QObject::deleteLater);
        thread->start();
        qthreads_.push_back(std::move(thread));
        break;
      }
      case CrashThreadKind::StdThread:
        stdThreads_.emplace_back([] { FaultRoutine(nullptr); });
        break;
      // Covers PThread; Main never reaches here because Start handles it without a thread.
      default: {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &FaultRoutine, nullptr) == 0) pthreads_.push_back(thread);
        break;
      }
    }
  }

  // The program has gone on: the main thread's tick is over, or every fault thread's
  // start routine has ended.
  void Watch() {
    if (ReportPendingOnThisThread()) return;
    if (expectedThreads == 0) {
      // With no threads expected, the fault was on the main thread, so its first tick must be
      // over.
      if (!mainTicker_.ticked) return;
    } else {
      std::lock_guard lock(faultThreadsLock);
      int ended = 0;
      for (const FaultThread& thread : faultThreads) ended += thread.ended ? 1 : 0;
      if (ended < expectedThreads) return;
      for (const FaultThread& thread : faultThreads) {
        // Only a result with every bit set is printed, as ffffffffffffffff on a 64-bit build.
        if (thread.result == ~std::uintptr_t{0}) std::printf("thread ended %" PRIxPTR "\n", thread.result);
      }
    }
    // Stopping first means "continued" is printed only once.
    watch_.stop();
    std::printf("continued\n");
    std::fflush(stdout);
    const int before = ticks;
    // before is captured by value; after 500 ms the ticks since then are printed and the loop
    // exits with 0.
    QTimer::singleShot(500, [before] {
      if (options->tickingQThread) std::printf("ticks after %d\n", ticks - before);
      QCoreApplication::exit(0);
    });
  }

  FaultTicker mainTicker_;
  QTimer watch_;
  std::vector<std::thread> stdThreads_;
  std::vector<pthread_t> pthreads_;
  std::vector<std::unique_ptr<QThread>> qthreads_;
};

}  // namespace

std::optional<CrashThreadKind> CrashThreadKindNamed(std::string_view name) {
  for (const auto& [text, kind] : KindNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

int RunCrashTest(void* context) {
  options = static_cast<const CrashTestOptions*>(context);
  int argc = options->argc;
  TApplication application(argc, options->argv);
  PrintingDialogs printing;
  // printing stays alive until SetDialogs(nullptr) near the end, so the seam never points at a
  // destroyed object.
  if (options->answerBoxes) SetDialogs(&printing);
  // The stalling handler comes with a signal-path bound of 1000.
  if (options->stallHandling) {
    AddExceptionHandler(&StallForever, SyncMode::HandlingThread, HandlerStage::BeforeReport);
    SetSignalPathBound(1000);
  }
  // Installed before any fault thread starts, so every start routine passes through
  // RecordingGuard.
  SetThreadStartGuard(&RecordingGuard);
  QThread tickingThread;
  Ticker ticker;
  if (options->tickingQThread) {
    AddExceptionHandler(&CountTicksWhileHandled, SyncMode::HandlingThread, HandlerStage::BeforeReport);
    ticker.moveToThread(&tickingThread);
    // The timer is started from inside tickingThread by the started signal, because the ticker now
    // lives there.
    QObject::connect(&tickingThread, &QThread::started, &ticker, [&ticker] { ticker.startTimer(5); });
    tickingThread.start();
  }
  CrashTest test;
  // Start is deferred to the first pass of the event loop, so the fault comes from inside an event
  // handler.
  QTimer::singleShot(0, [&test] { test.Start(); });
  const int exitCode = application.exec();
  // The ticking thread is stopped before its QThread object is destroyed at the end of this
  // function.
  tickingThread.quit();
  tickingThread.wait();
  SetDialogs(nullptr);
  return exitCode;
}
