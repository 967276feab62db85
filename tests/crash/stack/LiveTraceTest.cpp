// Traces of this test program's own stacks: the calling thread, a list recorded before the
// stack was unwound, and a thread stopped by a fault (in a child process).
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <regex>

#include "LiveFrames.h"
#include "crash/stack/TraceStack.h"

namespace {

// True when the functions appear in the text in this order, each on a line of its own.
bool InOrder(const std::string& text, std::initializer_list<const char*> functions) {
  size_t at = 0;
  for (const char* function : functions) {
    const std::regex line(std::string(" ") + function + "(\r\n|$)");
    std::smatch match;
    const std::string rest = text.substr(at);
    if (!std::regex_search(rest, match, line)) return false;
    at += size_t(match.position(0) + match.length(0));
  }
  return true;
}

TEST(LiveTrace, OwnThreadFromInnerToOuter) {
  std::unique_ptr<std::string> text(LiveOuter(1));
  ASSERT_TRUE(text);
  EXPECT_TRUE(InOrder(*text, {"LiveInner", "LiveMiddle", "LiveOuter"})) << *text;
}

TEST(LiveTrace, RecordedListShowsAnUnwoundStack) {
  TRecordedItem items[256];
  const size_t count = RecordOuter(items, 256);
  ASSERT_GT(count, 3u);
  // The recording functions have returned: only the list still knows them.
  TTraceInput input;
  input.recorded = items;
  input.recordedCount = count;
  input.startAddress = items[count - 1].value;
  const std::string text = TraceStack(input).text;
  EXPECT_TRUE(InOrder(text, {"RecordInner", "RecordMiddle", "RecordOuter"})) << text;
}

TEST(LiveTrace, CaptureStopsWhenFull) {
  TRecordedItem items[2];
  EXPECT_EQ(RecordOuter(items, 2), 2u);
}

// The faulting thread's registers, copied by its signal handler, which then waits until the
// main thread has traced the stack.
struct HeldThread {
  std::atomic<bool> held{false};
  uintptr_t stackPointer = 0, framePointer = 0, instruction = 0;
};
HeldThread heldThread;

void HoldOnFault(int, siginfo_t*, void* context) {
  const mcontext_t& registers = static_cast<ucontext_t*>(context)->uc_mcontext;
  heldThread.stackPointer = uintptr_t(registers.gregs[REG_RSP]);
  heldThread.framePointer = uintptr_t(registers.gregs[REG_RBP]);
  heldThread.instruction = uintptr_t(registers.gregs[REG_RIP]);
  heldThread.held = true;
  for (;;) pause();
}

void TraceFaultingThread() {
  alarm(20);
  struct sigaction action = {};
  action.sa_sigaction = HoldOnFault;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &action, nullptr);
  pthread_t thread;
  pthread_create(&thread, nullptr, [](void*) -> void* {
    FaultOuter(nullptr);
    return nullptr;
  }, nullptr);
  while (!heldThread.held) usleep(1000);
  TTraceInput input;
  input.stackBegin = heldThread.stackPointer;
  input.stackEnd = StackMappingEnd(heldThread.stackPointer);
  input.framePointer = heldThread.framePointer;
  input.startAddress = heldThread.instruction;
  input.startIsException = true;
  const std::string text = TraceStack(input).text;
  std::fprintf(stderr, "%s\n", text.c_str());
  _exit(InOrder(text, {"FaultInner", "FaultCompare", "FaultOuter"}) ? 0 : 1);
}

TEST(LiveTraceDeathTest, ThreadStoppedByFaultThroughLibraryCallback) {
  EXPECT_EXIT(TraceFaultingThread(), testing::ExitedWithCode(0), "FaultInner");
}

}  // namespace
