// Traces of this test program's own stacks: the calling thread, a list recorded before the
// stack was unwound, and a thread stopped by a fault (in a child process).
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <regex>

#include "HeldFault.h"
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
  // The caller of TraceStack is the start, once, on the first line.
  EXPECT_EQ(text->find("LiveInner"), text->rfind("LiveInner")) << *text;
  EXPECT_LT(text->find("LiveInner"), text->find("\r\n")) << *text;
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

void TraceFaultingThread() {
  alarm(20);
  HoldThreadsThatFault();
  pthread_t thread;
  pthread_create(&thread, nullptr, [](void*) -> void* {
    FaultOuter(nullptr);
    return nullptr;
  }, nullptr);
  const std::string text = TraceStack(WaitForHeldThread()).text;
  std::fprintf(stderr, "%s\n", text.c_str());
  _exit(InOrder(text, {"FaultInner", "FaultCompare", "FaultOuter"}) ? 0 : 1);
}

TEST(LiveTraceDeathTest, ThreadStoppedByFaultThroughLibraryCallback) {
  EXPECT_EXIT(TraceFaultingThread(), testing::ExitedWithCode(0), "FaultInner");
}

}  // namespace
