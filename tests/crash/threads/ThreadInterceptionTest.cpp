/*
 * Checks what the thread interception gives threads started while it is installed: a registry
 * entry with title, creator thread and creator address, and an alternate signal stack with a page
 * of no permissions below it, both gone once the thread has ended. Each started thread fills a
 * TThreadView about itself, and the view is returned after a join. Further cases check that
 * threads started after removal are left as they are, that a stack overflow reaches an SA_ONSTACK
 * handler on the main and on a started thread, and that a name set through pthread_setname_np is
 * kept whole in the title while the kernel's copy is cut. The suite opens the registry before
 * installing the interception and undoes both in reverse order.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "crash/threads/AlternateStack.h"
#include "crash/threads/ThreadFacts.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

// What a thread sees of itself while it runs.
struct TThreadView {
  pid_t id = 0;
  ThreadTitleInfo title;
  stack_t alternate{};
  std::string stackPermissions;  // of the alternate stack
  std::string belowPermissions;  // of the page below it
};

std::string PermissionsAt(const void* address);

// Runs on the thread being examined: sigaltstack with a null new stack only reads the current one,
// and base - 1 is the last byte below it, where the guard page is checked.
TThreadView LookAtSelf() {
  TThreadView view;
  view.id = CurrentThreadId();
  view.title = ThreadTitle(view.id, false);
  sigaltstack(nullptr, &view.alternate);
  const char* base = static_cast<const char*>(view.alternate.ss_sp);
  view.stackPermissions = PermissionsAt(base);
  view.belowPermissions = PermissionsAt(base - 1);
  return view;
}

// The permissions of the mapping that holds address ("" when none does).
std::string PermissionsAt(const void* address) {
  // Each maps line starts "start-end perms" in hex with an exclusive end; %4s reads at most four
  // characters into the five-byte buffer, e.g. "rw-p", and lines that do not parse are skipped.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  while (std::getline(maps, line)) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) == 3 && start <= at && at < end) {
      return permissions;
    }
  }
  return "";
}

// The file holding this test's own code, against which creator addresses are checked.
std::string ProgramFile() { return FileOf(reinterpret_cast<std::uintptr_t>(&LookAtSelf)); }

void* LookAndReturn(void* view) {
  *static_cast<TThreadView*>(view) = LookAtSelf();
  return nullptr;
}

// Ends through pthread_exit instead of a return, so the entry and the alternate stack must also go
// when a thread leaves that way.
void* LookAndExit(void* view) {
  *static_cast<TThreadView*>(view) = LookAtSelf();
  pthread_exit(nullptr);
}

// extern "C" and noinline keep a function of its own under its plain name, which the
// creatorFunction check compares with dladdr's symbol; the join means the thread has ended before
// the view is checked.
extern "C" __attribute__((noinline)) TThreadView StartWithPthreadCreate(void* (*routine)(void*)) {
  TThreadView view;
  pthread_t thread;
  pthread_create(&thread, nullptr, routine, &view);
  pthread_join(thread, nullptr);
  return view;
}

extern "C" __attribute__((noinline)) TThreadView StartWithStdThread() {
  TThreadView view;
  // The start goes through std::thread, yet the creator address must still lie in this program.
  std::thread([&] { view = LookAtSelf(); }).join();
  return view;
}

struct TStartCase {
  const char* label;
  TThreadView (*start)();
  const char* creatorFunction;  // the function the creator address lies in; null: any of ours
};

// Lets gtest print a parameter by its label.
void PrintTo(const TStartCase& test, std::ostream* out) { *out << test.label; }

class ThreadInterceptionTest : public testing::Test {
protected:
  // The registry is opened before the interception is installed and outlives its removal in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    OpenThreadRegistry();
    InstallThreadInterception();
  }
  static void TearDownTestSuite() {
    RemoveThreadInterception();
    CloseThreadRegistry();
  }
};

class ThreadStartTest : public ThreadInterceptionTest, public testing::WithParamInterface<TStartCase> {};

TEST_P(ThreadStartTest, ThreadIsRegisteredWithItsCreatorAndGetsAnAlternateStack) {
  const TStartCase& test = GetParam();
  const TThreadView view = test.start();
  EXPECT_EQ(view.title.title, "thread " + HexId(view.id));
  EXPECT_EQ(view.title.creatorThread, CurrentThreadId());
  EXPECT_EQ(FileOf(view.title.creatorAddress), ProgramFile()) << "not the C++ library's thread start";
  if (test.creatorFunction) {
    EXPECT_EQ(FunctionOf(view.title.creatorAddress), test.creatorFunction);
  }

  // 0 means an alternate stack is set and the thread is not running on it.
  EXPECT_EQ(view.alternate.ss_flags, 0);
  EXPECT_EQ(view.alternate.ss_size, kAlternateStackSize);
  const char* base = static_cast<const char*>(view.alternate.ss_sp);
  EXPECT_EQ(view.stackPermissions.substr(0, 2), "rw");
  EXPECT_EQ(view.belowPermissions.substr(0, 3), "---") << "guard page below the alternate stack";

  // Gone with the thread: its entry and its alternate stack.
  EXPECT_EQ(ThreadTitle(view.id, false).creatorAddress, 0u);
  EXPECT_EQ(PermissionsAt(base), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadStartTest,
    testing::Values(TStartCase{"pthread_create", [] { return StartWithPthreadCreate(&LookAndReturn); },
                               "StartWithPthreadCreate"},
                    TStartCase{"std_thread", &StartWithStdThread, nullptr},
                    TStartCase{"pthread_exit", [] { return StartWithPthreadCreate(&LookAndExit); },
                               "StartWithPthreadCreate"}),
    [](const testing::TestParamInfo<TStartCase>& info) { return std::string(info.param.label); });

TEST_F(ThreadInterceptionTest, ThreadsStartedAfterRemovalRunAsTheyAre) {
  RemoveThreadInterception();
  const TThreadView view = StartWithPthreadCreate(&LookAndReturn);
  // Installed again before any check, so later tests and TearDownTestSuite's removal find the
  // interception in place.
  InstallThreadInterception();
  EXPECT_EQ(view.title.creatorAddress, 0u);
  // None of ours (a sanitizer gives threads an alternate stack of its own).
  EXPECT_TRUE(view.alternate.ss_flags == SS_DISABLE || view.alternate.ss_size != kAlternateStackSize);
}

// Overflows the stack of the calling thread.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(int depth) {
  // volatile keeps each 256-byte frame on the stack, and adding frame[0] after the call keeps the
  // call from becoming a jump, so every level uses more stack.
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}

// Exits at once with the code the test waits for; after an overflow it can only run if it runs on
// the alternate stack.
void OverflowHandler(int, siginfo_t*, void*) { _exit(42); }

// 42 when a handler on the alternate stack saw the overflow of the thread's stack.
int OverflowOn(bool mainThread) {
  // SIGALRM ends a child that never faults within ten seconds, with a code other than 42.
  alarm(10);
  struct sigaction action {};
  action.sa_sigaction = &OverflowHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigaction(SIGSEGV, &action, nullptr);
  // Neither path is expected to return: the overflow ends the process through the handler, and 1
  // is left only if it does not.
  if (mainThread) return Recurse(0);
  std::thread([] { Recurse(0); }).join();
  return 1;
}

class StackOverflowTest : public ThreadInterceptionTest, public testing::WithParamInterface<bool> {};

TEST_P(StackOverflowTest, HandlerRunsOnTheAlternateStack) {
  // EXPECT_EXIT runs this in a child process, so the overflow and the SIGSEGV handler never touch
  // the test process.
  EXPECT_EXIT(_exit(OverflowOn(GetParam())), testing::ExitedWithCode(42), "");
}

INSTANTIATE_TEST_SUITE_P(Threads, StackOverflowTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "main" : "started");
                         });

struct TNameCase {
  const char* label;
  const char* name;
  const char* kernelName;  // what the kernel keeps: at most 15 bytes, whole characters
  bool fromOutside;        // named by another thread
};

void PrintTo(const TNameCase& test, std::ostream* out) { *out << test.label; }

class ThreadNameTest : public ThreadInterceptionTest, public testing::WithParamInterface<TNameCase> {};

std::string KernelName(pid_t thread) {
  std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST_P(ThreadNameTest, RegistryKeepsTheWholeName) {
  const TNameCase& test = GetParam();
  // Atomic because the started thread writes it while this thread reads it after the wait.
  std::atomic<pid_t> id = 0;
  std::promise<void> named;
  std::promise<void> looked;
  // The thread stays alive until looked is set, so its registry entry and comm file still exist
  // when they are read.
  std::thread thread([&, checked = looked.get_future()] {
    id = CurrentThreadId();
    if (!test.fromOutside) pthread_setname_np(pthread_self(), test.name);
    named.set_value();
    checked.wait();
  });
  // From outside it may be named before it runs: its id is known once pthread_create returns.
  if (test.fromOutside) {
    EXPECT_EQ(pthread_setname_np(thread.native_handle(), test.name), 0);
  }
  named.get_future().wait();
  const ThreadTitleInfo title = ThreadTitle(id, false);
  const std::string kernelName = KernelName(id);
  looked.set_value();
  thread.join();
  // A named thread's title is the full name with the hex id in parentheses, unlike the unnamed
  // "thread $id" form.
  EXPECT_EQ(title.title, std::string(test.name) + " (" + HexId(id) + ")");
  EXPECT_NE(title.creatorAddress, 0u) << "naming keeps the creator";
  EXPECT_EQ(kernelName, test.kernelName);
}

// In cut_between_characters each ä is two bytes, 20 in all; a 15-byte cut would split the eighth,
// so seven whole characters, 14 bytes, remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadNameTest,
    testing::Values(TNameCase{"short", "worker", "worker", false},
                    TNameCase{"long", "a thread with a long name", "a thread with a", false},
                    TNameCase{"cut_between_characters", "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4",
                              "\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4", false},
                    TNameCase{"from_outside", "named by its creator", "named by its cr", true}),
    [](const testing::TestParamInfo<TNameCase>& info) { return std::string(info.param.label); });

}  // namespace
