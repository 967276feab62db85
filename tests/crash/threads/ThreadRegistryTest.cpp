/*
 * Tests the process-wide thread registry. The suite opens it once and closes it after. Each test
 * parks helper threads, names or hides them with SetThreadEntry, and reads back the title and
 * creator that ThreadTitle gives. A thread without a usable entry gets the fallback title "thread
 * <hex id>", as happens when the thread has ended or when the list mutex is held too long. Forked
 * children check that their own changes never reach the parent's list, and the shared-memory block
 * named after the process id is checked both for leftovers and for found blocks that must be
 * refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "crash/threads/RegistryBlock.h"
#include "crash/threads/ThreadRegistry.h"
#include "crash/threads/ParkedThread.h"
#include "crash/threads/ThreadFacts.h"

namespace {

// pattern with "%s" standing for the thread's hex id.
std::string Expand(const char* pattern, pid_t id) {
  // Only the first "%s" is replaced, so a pattern without it, such as the empty one used for
  // hidden threads, comes back unchanged and the test then expects an empty title.
  std::string text = pattern;
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, HexId(id));
  return text;
}

// Builds the block's name the way the tests expect it, as a fixed prefix plus the process id in
// hex, so a test can place or look for a block without the registry.
std::string BlockName(pid_t process) { return "/FaultboxThreadNameBuf" + HexId(process); }

class ThreadRegistryTest : public testing::Test {
protected:
  // Opening once per suite means every test here, and ThreadTitleTest through inheritance, shares
  // one registry whose main thread is already registered.
  static void SetUpTestSuite() { OpenThreadRegistry(); }
  static void TearDownTestSuite() { CloseThreadRegistry(); }
};

TEST_F(ThreadRegistryTest, OpeningRegistersTheMainThread) {
  TParkedThread other;
  // The parked thread is alive when the list is taken, so it must be in it; the main thread, whose
  // id equals the process id, comes first.
  const std::vector<pid_t> threads = ListProcessThreads();
  ASSERT_FALSE(threads.empty());
  EXPECT_EQ(threads.front(), getpid());
  EXPECT_NE(std::find(threads.begin(), threads.end(), other.Id()), threads.end());
  EXPECT_EQ(MainThreadId(), getpid());
  // The main thread gets its title without any SetThreadEntry call.
  EXPECT_EQ(ThreadTitle(getpid(), false).title, "main thread (" + HexId(getpid()) + ")");
}

struct TTitleCase {
  const char* label;
  const char* name;
  const char* className;
  // Asks ThreadTitle for a title even for a thread whose name "-" hides it.
  bool forceShow;
  const char* title;  // "%s": the hex id; empty: hidden
};

// Lets googletest print just the label for a failing case instead of the struct's raw bytes.
void PrintTo(const TTitleCase& test, std::ostream* out) { *out << test.label; }

class ThreadTitleTest : public ThreadRegistryTest, public testing::WithParamInterface<TTitleCase> {};

TEST_P(ThreadTitleTest, TitleFollowsNameAndClass) {
  const TTitleCase& test = GetParam();
  TParkedThread thread;
  // The creator is this test's own thread with a fixed marker address, and both are checked below
  // whenever a title is shown.
  SetThreadEntry(thread.Id(), test.name, CurrentThreadId(), 0x4711, test.className);
  const ThreadTitleInfo info = ThreadTitle(thread.Id(), test.forceShow);
  EXPECT_EQ(info.title, Expand(test.title, thread.Id()));
  // A hidden thread yields an empty title, and its creator fields are not checked.
  if (!info.title.empty()) {
    EXPECT_EQ(info.creatorAddress, 0x4711u);
    EXPECT_EQ(info.creatorThread, CurrentThreadId());
  }
  // With the id alone the entry is dropped, so the next case starts without it.
  SetThreadEntry(thread.Id());
}

// The name "-" hides a thread unless forceShow is set. An empty name falls back to "thread <id>",
// with the class in parentheses when one was given. A given name wins over the class.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadTitleTest,
    testing::Values(TTitleCase{"named", "worker", "", false, "worker (%s)"},
                    TTitleCase{"named_object", "worker", "TWorker", false, "worker (%s)"},
                    TTitleCase{"hidden", "-", "TWorker", false, ""},
                    TTitleCase{"hidden_forced", "-", "TWorker", true, "thread %s (TWorker)"},
                    TTitleCase{"thread_object", "", "TWorker", false, "thread %s (TWorker)"},
                    TTitleCase{"creator_only", "", "", false, "thread %s"}),
    [](const testing::TestParamInfo<TTitleCase>& info) { return std::string(info.param.label); });

TEST_F(ThreadRegistryTest, NamingTwiceKeepsCreatorAndClass) {
  TParkedThread thread;
  // An empty name here stores only creator and class, which the later calls that pass only a name
  // must keep.
  SetThreadEntry(thread.Id(), {}, getpid(), 0x1234, "TWorker");
  SetThreadEntry(thread.Id(), "first");
  SetThreadEntry(thread.Id(), "second");
  ThreadTitleInfo info = ThreadTitle(thread.Id(), false);
  EXPECT_EQ(info.title, "second (" + HexId(thread.Id()) + ")");
  EXPECT_EQ(info.creatorAddress, 0x1234u);
  EXPECT_EQ(info.creatorThread, getpid());
  SetThreadEntry(thread.Id(), "-");
  // Hidden by "-", the thread still shows the class it kept when forced.
  EXPECT_EQ(ThreadTitle(thread.Id(), true).title, "thread " + HexId(thread.Id()) + " (TWorker)");
  SetThreadEntry(thread.Id());
}

TEST_F(ThreadRegistryTest, EntryWithoutNameOrCreatorIsRemoved) {
  TParkedThread thread;
  SetThreadEntry(thread.Id(), "worker", getpid(), 0x1234, "TWorker");
  // With no name and no creator left, the whole entry goes, so creatorAddress reads 0 afterwards.
  SetThreadEntry(thread.Id());
  const ThreadTitleInfo info = ThreadTitle(thread.Id(), false);
  EXPECT_EQ(info.title, "thread " + HexId(thread.Id()));
  EXPECT_EQ(info.creatorAddress, 0u);
}

TEST_F(ThreadRegistryTest, EndedThreadsVanishAtTheNextChange) {
  TParkedThread ending;
  TParkedThread other;
  SetThreadEntry(ending.Id(), "ending");
  ending.End();
  // The ended thread's entry survives until the next change to the list.
  EXPECT_EQ(ThreadTitle(ending.Id(), false).title, "ending (" + HexId(ending.Id()) + ")");
  // Any SetThreadEntry, even for another thread, drops entries of threads no longer alive.
  SetThreadEntry(other.Id(), "other");
  EXPECT_EQ(ThreadTitle(ending.Id(), false).title, "thread " + HexId(ending.Id()));
  SetThreadEntry(other.Id());
}

TEST_F(ThreadRegistryTest, NoEntryForAThreadThatHasEnded) {
  TParkedThread thread;
  thread.End();
  // An entry for a thread that has already ended is never stored.
  SetThreadEntry(thread.Id(), "late");
  EXPECT_EQ(ThreadTitle(thread.Id(), false).title, "thread " + HexId(thread.Id()));
}

// A report is built while other threads are held; one of them may hold the registry.
TEST_F(ThreadRegistryTest, TitleDoesNotWaitLongForABusyRegistry) {
  TParkedThread thread;
  SetThreadEntry(thread.Id(), "worker");
  bool created = true;
  // The suite has already made the block, so mapping it must find an existing one (created false).
  TRegistryBlock* block = MapRegistryBlock(created);
  ASSERT_FALSE(created);
  // Holding the list mutex here stands in for a held thread that owns the registry.
  LockRegistryMutex(block->listMutex);
  const auto start = std::chrono::steady_clock::now();
  const ThreadTitleInfo info = ThreadTitle(thread.Id(), false);
  const auto waited = std::chrono::steady_clock::now() - start;
  pthread_mutex_unlock(&block->listMutex);
  // Lowers the block's reference count again before unmapping, so the count matches what it was
  // before this test's mapping.
  block->references.fetch_sub(1);
  UnmapRegistryBlock(block, false);
  EXPECT_EQ(info.title, "thread " + HexId(thread.Id()));
  // ThreadTitle must try for at least 40 ms and give up in under a second, falling back to the
  // plain title.
  EXPECT_GE(waited, std::chrono::milliseconds(40));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  SetThreadEntry(thread.Id());
}

// A forked child changes entries of its own; the parent's list must not see them.
int ChangeEntriesInChild() {
  // A hanging child is killed by SIGALRM after ten seconds, so the death test fails instead of
  // waiting forever.
  alarm(10);
  TParkedThread thread;
  SetThreadEntry(thread.Id(), "child's thread");
  SetThreadEntry(CurrentThreadId(), "child's main");
  thread.End();
  SetThreadEntry(CurrentThreadId());
  // Exit code 0 requires ThreadRegistryIsOpen to report false after the child set and removed its
  // entries.
  return ThreadRegistryIsOpen() ? 1 : 0;
}

TEST_F(ThreadRegistryTest, ForkedChildLeavesTheParentsEntriesAlone) {
  TParkedThread thread;
  SetThreadEntry(thread.Id(), "parent's thread");
  // EXPECT_EXIT runs the statement in a forked child; afterwards the parent's own titles must be
  // unchanged.
  EXPECT_EXIT(_exit(ChangeEntriesInChild()), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ThreadTitle(getpid(), false).title, "main thread (" + HexId(getpid()) + ")");
  EXPECT_EQ(ThreadTitle(thread.Id(), false).title, "parent's thread (" + HexId(thread.Id()) + ")");
  SetThreadEntry(thread.Id());
}

// The block of a process that ended without closing its registry.
TEST(RegistryLeftoversTest, BlocksOfEndedProcessesAreRemovedWhenABlockIsMade) {
  // A child that exited and was reaped leaves a process id with no live owner, the case of a
  // process that never closed its registry.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string leftover = BlockName(ended);
  // An empty block under that id's name, as such a process would leave it.
  const int fd = shm_open(leftover.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  // Opening makes this process's block, which must remove the leftover, so the read-only shm_open
  // below fails.
  OpenThreadRegistry();
  const int found = shm_open(leftover.c_str(), O_RDONLY, 0);
  CloseThreadRegistry();
  EXPECT_LT(found, 0);
  // Removes the leftover if it survived, so it cannot affect later runs.
  if (found >= 0) {
    close(found);
    shm_unlink(leftover.c_str());
  }
}

// What a process finds under its block's name before it opens the registry.
enum class TFound { Nothing, OtherUsers, HalfMade, TooSmall, EarlierProcess };

struct TBlockCase {
  const char* label;
  TFound found;
  bool opens;  // else: "internal error" and exit code 0
};

void PrintTo(const TBlockCase& test, std::ostream* out) { *out << test.label; }

class RegistryBlockTest : public testing::TestWithParam<TBlockCase> {};

// OtherUsers gets another owner (needs root). TooSmall stays at zero length. HalfMade has the full
// size but is never marked ready. EarlierProcess and OtherUsers are filled like a finished block
// whose list head points into another process. Setup failures exit with 3, which no expectation
// accepts.
void PlaceBlock(TFound found) {
  if (found == TFound::Nothing) return;
  const std::string name = BlockName(getpid());
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  if (found == TFound::OtherUsers && fchown(fd, 65534, 65534) != 0) _exit(3);
  if (found != TFound::TooSmall && ftruncate(fd, sizeof(TRegistryBlock)) != 0) _exit(3);
  if (found == TFound::EarlierProcess || found == TFound::OtherUsers) {
    auto* block = static_cast<TRegistryBlock*>(
        mmap(nullptr, sizeof(TRegistryBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    block->ready = kBlockReady;
    // Filled with a ready mark and a reference, the block looks complete. The EarlierProcess case
    // still expects the registry to open, while OtherUsers expects a refusal.
    block->ownerStartTime = 1;
    block->references = 1;
    block->head = reinterpret_cast<TThreadEntry*>(0x10);  // another process's heap
    munmap(block, sizeof(TRegistryBlock));
  }
  close(fd);
}

// The failure box of the child: removes what the test left and reports on stderr.
void ChildFailureBox(const char* caption, const char* text) {
  // The name is unlinked before the report, so a refused block never outlives the child. The
  // caption and text must form exactly the one line the death test matches.
  shm_unlink(BlockName(getpid()).c_str());
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

// Opens the registry in a fresh state; 42 when it opened with the main thread registered
// and the name was removed again when it closed.
int OpenWith(TFound found) {
  alarm(10);
  SetRegistryFailureBox(&ChildFailureBox);
  PlaceBlock(found);
  OpenThreadRegistry();
  // 1, 2 and 42 tell apart a missing main-thread title, a name left after closing, and success; 42
  // differs from the 0 of the failure path.
  if (ThreadTitle(getpid(), false).title != "main thread (" + HexId(getpid()) + ")") return 1;
  CloseThreadRegistry();
  const int fd = shm_open(BlockName(getpid()).c_str(), O_RDONLY, 0);
  if (fd >= 0) return 2;
  return 42;
}

TEST_P(RegistryBlockTest, FoundBlockIsTrustedOnlyWhenItIsOurs) {
  const TBlockCase& test = GetParam();
  // Giving the block to another owner with fchown needs root, so other users skip this case.
  if (test.found == TFound::OtherUsers && geteuid() != 0) GTEST_SKIP() << "needs root to give the block away";
  if (test.opens) {
    EXPECT_EXIT(_exit(OpenWith(test.found)), testing::ExitedWithCode(42), "");
  } else {
    // On a refused block, the failure box's line is the only stderr output and the child exits
    // with 0.
    EXPECT_EXIT(_exit(OpenWith(test.found)), testing::ExitedWithCode(0), "^Faultbox: internal error\n$");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryBlockTest,
    testing::Values(TBlockCase{"none", TFound::Nothing, true},
                    TBlockCase{"left_by_an_earlier_process", TFound::EarlierProcess, true},
                    TBlockCase{"another_users", TFound::OtherUsers, false},
                    TBlockCase{"half_made", TFound::HalfMade, false},
                    TBlockCase{"too_small", TFound::TooSmall, false}),
    [](const testing::TestParamInfo<TBlockCase>& info) { return std::string(info.param.label); });

}  // namespace
