// Which byte sequences before a return address count as a call instruction.
#include <gtest/gtest.h>

#include <vector>

#include "crash/stack/RecordedItems.h"

namespace {

// One case: its test name, the tail placed at the very end of an eight-byte window, and whether
// that tail must count as a call.
struct PatternCase {
  const char* name;
  std::vector<uint8_t> tail;  // the last bytes before the return address
  bool call;
};

class CallPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(CallPattern, IsRecognised) {
  const PatternCase& c = GetParam();
  uint8_t bytes[8];
  // The window is first filled with 0x90 filler, which forms no call. The tail is then copied so
  // that it ends where the return address would begin; a five-byte tail fills bytes[3..7].
  std::fill(std::begin(bytes), std::end(bytes), 0x90);
  std::copy(c.tail.begin(), c.tail.end(), bytes + 8 - c.tail.size());
  EXPECT_EQ(EndsWithCallInstruction(bytes), c.call);
}

// Several false cases share the call's 0xff opcode and differ only in the ModRM byte (0x15 call
// versus 0x25 jmp or 0x35 push through rip). The check must therefore decode beyond the first
// byte. Each instantiated test takes its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CallPattern,
    testing::Values(PatternCase{"CallRel32", {0xe8, 1, 2, 3, 4}, true},
                    PatternCase{"CallRegister", {0xff, 0xd0}, true},
                    PatternCase{"CallRegisterRex", {0x41, 0xff, 0xd0}, true},
                    PatternCase{"CallMemoryNoDisplacement", {0xff, 0x10}, true},
                    PatternCase{"CallDisp8", {0xff, 0x50, 0x08}, true},
                    PatternCase{"CallSibDisp8Rex", {0x41, 0xff, 0x54, 0x24, 0x08}, true},
                    PatternCase{"CallRipRelative", {0xff, 0x15, 1, 2, 3, 4}, true},
                    PatternCase{"CallSibDisp32", {0xff, 0x94, 0x24, 1, 2, 3, 4}, true},
                    PatternCase{"FarCallThroughMemory", {0xff, 0x1d, 1, 2, 3, 4}, true},
                    PatternCase{"JumpRipRelative", {0xff, 0x25, 1, 2, 3, 4}, false},
                    PatternCase{"JumpRegister", {0xff, 0xe0}, false},
                    PatternCase{"PushMemory", {0xff, 0x35, 1, 2, 3, 4}, false},
                    PatternCase{"Prologue", {0x55, 0x48, 0x89, 0xe5}, false},
                    PatternCase{"FarCallImmediateIs32BitOnly", {0x9a, 1, 2, 3, 4, 5, 6}, false}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// Reading the bytes before such low addresses cannot succeed. The answer must be false rather than
// a fault.
TEST(CallPatternMemory, UnreadableBytesAreNoCall) {
  EXPECT_FALSE(FollowsCallInstruction(4));
  EXPECT_FALSE(FollowsCallInstruction(0x1000));
}

}  // namespace
