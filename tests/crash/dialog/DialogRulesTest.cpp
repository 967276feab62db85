// Countdown choice, close requests, the countdown bar and button images.
#include <gtest/gtest.h>

#include <cstring>

#include "crash/dialog/DialogProtocol.h"
#include "crash/dialog/DialogRules.h"

namespace {

constexpr auto kNone = std::nullopt;
using B = BoxButton;

// This program's captions (no print), with the given buttons' captions removed.
DialogRequest Request(std::initializer_list<B> without = {}) {
  // The captions follow the button order mail, save, print, show, continue, restart, close, with
  // print empty. This is the order of the flags checked in ButtonsExistByCaption.
  DialogRequest r;
  r.captions = {"mail exception report", "save exception report", "", "show exception report",
                "continue application", "restart application", "close application"};
  for (B id : without) r.captions[Index(id)].clear();
  return r;
}

struct ChoiceCase {
  const char* name;
  DialogRequest request;
  std::optional<B> countdown;
  std::optional<B> closeRequest;
};

// With changes a copy of the request, so a table row can differ from the base request in one or
// two fields.
DialogRequest With(DialogRequest r, void (*change)(DialogRequest&)) {
  change(r);
  return r;
}

// With no condition there is no countdown, and a close request continues. When continuing is not
// allowed, the close request falls to close, then restart, then nothing. A met close condition
// beats restart, and a condition whose button has no caption falls to restart.
const ChoiceCase kChoices[] = {
    {"Plain", Request(), kNone, B::Continue},
    {"CannotContinue", With(Request(), [](DialogRequest& r) { r.canContinue = false; }), kNone,
     B::Close},
    {"CannotContinueNoClose",
     With(Request({B::Close}), [](DialogRequest& r) { r.canContinue = false; }), kNone,
     B::Restart},
    {"NothingFits",
     With(Request({B::Close, B::Restart}), [](DialogRequest& r) { r.canContinue = false; }), kNone,
     kNone},
    {"CloseCondition", With(Request(), [](DialogRequest& r) { r.closeConditionMet = true; }),
     B::Close, B::Close},
    {"CloseWinsOverRestart", With(Request(), [](DialogRequest& r) {
       r.closeConditionMet = r.restartConditionMet = true;
     }), B::Close, B::Close},
    {"CloseConditionWithoutButton",
     With(Request({B::Close}), [](DialogRequest& r) {
       r.closeConditionMet = r.restartConditionMet = true;
     }), B::Restart, B::Restart},
    {"RestartCondition", With(Request(), [](DialogRequest& r) { r.restartConditionMet = true; }),
     B::Restart, B::Restart},
    {"CountdownOnContinue",
     With(Request(), [](DialogRequest& r) { r.countdownOnContinue = true; }), B::Continue,
     B::Continue},
    {"CountdownOnContinueCannotContinue", With(Request(), [](DialogRequest& r) {
       r.countdownOnContinue = true;
       r.canContinue = false;
     }), kNone, B::Close},
};

class DialogChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DialogChoiceTest, CountdownAndCloseRequest) {
  const ChoiceCase& c = GetParam();
  // The close-request action depends on the countdown choice, so the choice is computed first and
  // passed in.
  const auto countdown = CountdownButton(c.request);
  EXPECT_EQ(countdown, c.countdown);
  EXPECT_EQ(CloseRequestAction(c.request, countdown), c.closeRequest);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogChoiceTest, testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogRulesTest, ButtonsExistByCaption) {
  DialogRequest r = Request();
  // A button exists only when its caption is not empty. Show also disappears when the details are
  // shown from the start.
  EXPECT_EQ(ExistingButtons(r), (std::array<bool, 7>{true, true, false, true, true, true, true}));
  r.detailsAtStart = true;
  EXPECT_FALSE(ExistingButtons(r)[Index(B::Show)]);
}

TEST(DialogRulesTest, ContinueDisabledOnlyWithSomethingElseToChoose) {
  // Continue is disabled only while close or restart remains. Once both captions are cleared,
  // continue stays enabled as the only choice left.
  DialogRequest r = Request();
  EXPECT_FALSE(ContinueDisabled(r));
  r.canContinue = false;
  EXPECT_TRUE(ContinueDisabled(r));
  r.captions[Index(B::Close)].clear();
  EXPECT_TRUE(ContinueDisabled(r));
  r.captions[Index(B::Restart)].clear();
  EXPECT_FALSE(ContinueDisabled(r));
}

struct BarCase {
  int64_t elapsedMs;
  int width, seconds;
  int64_t length;
};

TEST(DialogRulesTest, CountdownBarRoundsToNearestPixel) {
  // The length is elapsed × width / (seconds × 1000), rounded to nearest. For example, 30000 ms ×
  // 131 / 60000 is 65.5 and gives 66, and 229 ms gives 0.49998 and so 0. The 60230 ms row gives
  // 132, past the width.
  const BarCase cases[] = {
      {0, 131, 60, 0},       {229, 131, 60, 0},       {230, 131, 60, 1},
      {30000, 131, 60, 66},  {60000, 131, 60, 131},   {60230, 131, 60, 132},
      {5000, 100, 10, 50},   {0, 100, 1, 0},          {1000, 100, 1, 100},
  };
  for (const BarCase& c : cases)
    EXPECT_EQ(CountdownBarLength(c.elapsedMs, c.width, c.seconds), c.length)
        << c.elapsedMs << " ms, " << c.width << " px, " << c.seconds << " s";
}

// The weight is c = alpha + 1, and each channel is (c × pixel + (256 − c) × face) / 256. Opaque
// gives c = 256, which is the pixel. Alpha 0 gives (16 + 255 × 240) / 256 = 239, which is EF.
TEST(DialogRulesTest, BlendFollowsAlphaPlusOne) {
  const uint32_t face = 0xF0F0F0;
  EXPECT_EQ(BlendOnFace(0xFF102030, face), 0x102030u);  // opaque: the pixel itself
  EXPECT_EQ(BlendOnFace(0x00102030, face), 0xEFEFEFu);  // (255 * F0 + 10) / 256 and so on
  EXPECT_EQ(BlendOnFace(0x7F000000, face), 0x787878u);  // c = 128: half the face
}

TEST(DialogRulesTest, ImageRowsFollowTheHeaderOrder) {
  for (int32_t height : {16, -16}) {
    std::string data(kButtonImageBytes, '\0');
    // The height goes at byte offset 8 and the first stored pixel at byte offset 40 of a buffer of
    // exactly kButtonImageBytes.
    std::memcpy(&data[8], &height, 4);
    // First stored pixel opaque red.
    const uint32_t red = 0xFFFF0000;
    std::memcpy(&data[40], &red, 4);
    const auto pixels = BlendButtonImage(data, 0x000000);
    ASSERT_TRUE(pixels);
    // A positive height stores rows bottom-up, so the first stored pixel is in row 15 of 16, at
    // index 240. A negative height stores rows top-down, so it lands at index 0.
    const int at = height > 0 ? 15 * 16 : 0;  // bottom-up: first stored row is the lowest
    EXPECT_EQ((*pixels)[at], 0xFF0000u) << height;
  }
  // A buffer one byte short of kButtonImageBytes is refused.
  EXPECT_FALSE(BlendButtonImage(std::string(kButtonImageBytes - 1, '\0'), 0));
}

}  // namespace
