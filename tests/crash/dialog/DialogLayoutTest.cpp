// The dialog's geometry from caption widths and a text that wraps like a real one.
#include <gtest/gtest.h>

#include "crash/dialog/DialogLayout.h"

namespace {

// A text of `naturalWidth` pixels in lines of 13 pixels that breaks into as many lines as
// the wrap width needs.
std::function<TextSize(int)> Text(int naturalWidth) {
  return [naturalWidth](int wrap) {
    const int lines = (naturalWidth + wrap - 1) / wrap;
    return TextSize{std::min(naturalWidth, wrap), lines * 13};
  };
}

// Caption widths of this program's buttons; print has no caption.
constexpr int kMail = 120, kSave = 115, kShow = 118, kContinue = 100, kRestart = 95, kClose = 90;

struct Case {
  const char* name;
  std::vector<std::optional<int>> widths;  // by button id
  int textWidth;
  bool detailsAtStart;
  bool stacked;
  int width, expandedWidth, collapsedHeight, expandedHeight;
  bool hasDetails;
  std::vector<std::optional<BoxRect>> buttons;  // by button id
};

DialogLayout Layout(const Case& c) {
  LayoutInput input{{}, Text(c.textWidth), c.detailsAtStart};
  std::copy(c.widths.begin(), c.widths.end(), input.captionWidths.begin());
  return ComputeDialogLayout(input);
}

const Case kCases[] = {
    // Three stacked on the right, mail, save and show at the bottom left, report hidden.
    {"ThisProgram", {kMail, kSave, {}, kShow, kContinue, kRestart, kClose}, 200, false, true,
     623, 623, 89, 492, true,
     {BoxRect{6, 59, 155, 22}, BoxRect{165, 59, 150, 22}, {}, BoxRect{319, 59, 153, 22},
      BoxRect{480, 7, 135, 22}, BoxRect{480, 33, 135, 22}, BoxRect{480, 59, 135, 22}}},
    // A text of three lines lifts the stack by a row instead of starting it at the top.
    {"TallText", {kMail, kSave, {}, kShow, kContinue, kRestart, kClose}, 1200, false, true,
     623, 623, 112, 515, true,
     {BoxRect{6, 82, 155, 22}, BoxRect{165, 82, 150, 22}, {}, BoxRect{319, 82, 153, 22},
      BoxRect{480, 30, 135, 22}, BoxRect{480, 56, 135, 22}, BoxRect{480, 82, 135, 22}}},
    // Details at start: no show button, and the dialog is at least 538 wide from the start.
    {"DetailsAtStart", {kMail, kSave, {}, {}, kContinue, kRestart, kClose}, 200, true, true,
     538, 538, 89, 492, true,
     {BoxRect{6, 59, 155, 22}, BoxRect{165, 59, 150, 22}, {}, {},
      BoxRect{395, 7, 135, 22}, BoxRect{395, 33, 135, 22}, BoxRect{395, 59, 135, 22}}},
    // Neither show, mail, save nor print: no details area; with the left group empty all
    // buttons share the one row under the text, ending 8 pixels before the edge.
    {"NoDetailsOneRow", {{}, {}, {}, {}, kContinue, kRestart, kClose}, 200, false, false,
     416, 538, 60, 60, false,
     {{}, {}, {}, {}, BoxRect{10, 30, 135, 22}, BoxRect{149, 30, 130, 22},
      BoxRect{283, 30, 125, 22}}},
    // A single right-group button is not stacked: one row with the left group.
    {"OneRightButton", {kMail, {}, {}, kShow, kContinue, {}, {}}, 200, false, false,
     469, 538, 60, 463, true,
     {BoxRect{6, 30, 155, 22}, {}, {}, BoxRect{165, 30, 153, 22}, BoxRect{326, 30, 135, 22}, {},
      {}}},
    // Two stacked: continue on the first row, close on the bottom row; the text plus the
    // indent is wider than the buttons.
    {"TwoStacked", {{}, kSave, {}, {}, kContinue, {}, kClose}, 200, false, true,
     379, 538, 86, 489, true,
     {{}, BoxRect{6, 56, 150, 22}, {}, {}, BoxRect{236, 30, 135, 22}, {},
      BoxRect{236, 56, 135, 22}}},
    // A long text in a small dialog widens it to the wrapped text plus the indent.
    {"WideText", {{}, {}, {}, {}, kContinue, {}, {}}, 900, false, false,
     538, 538, 73, 73, false,
     {{}, {}, {}, {}, BoxRect{395, 43, 135, 22}, {}, {}}},
};

class DialogLayoutTest : public testing::TestWithParam<Case> {};

TEST_P(DialogLayoutTest, PlacesEverything) {
  const Case& c = GetParam();
  const DialogLayout layout = Layout(c);
  EXPECT_EQ(layout.stacked, c.stacked);
  EXPECT_EQ(layout.width, c.width);
  EXPECT_EQ(layout.expandedWidth, c.expandedWidth);
  EXPECT_EQ(layout.collapsedHeight, c.collapsedHeight);
  EXPECT_EQ(layout.expandedHeight, c.expandedHeight);
  EXPECT_EQ(layout.hasDetails, c.hasDetails);
  for (int i = 0; i < kButtonCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout.buttons[i].has_value(), c.buttons[i].has_value());
    if (layout.buttons[i] && c.buttons[i]) {
      EXPECT_EQ(layout.buttons[i]->x, c.buttons[i]->x);
      EXPECT_EQ(layout.buttons[i]->y, c.buttons[i]->y);
      EXPECT_EQ(layout.buttons[i]->width, c.buttons[i]->width);
      EXPECT_EQ(layout.buttons[i]->height, 22);
    }
  }
  EXPECT_EQ(layout.text.x, 11);
  EXPECT_EQ(layout.text.y, 12);
  if (layout.hasDetails) {
    EXPECT_EQ(layout.frame, (BoxRect{6, layout.collapsedHeight, layout.expandedWidth - 17, 395}));
    EXPECT_EQ(layout.edit, (BoxRect{6, 7, layout.expandedWidth - 30, 383}));
  }
}

// Whatever the case, no two buttons overlap, none leaves the window, and the text does
// not run into a button beside it.
TEST_P(DialogLayoutTest, NothingOverlaps) {
  const Case& c = GetParam();
  const DialogLayout layout = Layout(c);
  auto overlap = [](const BoxRect& a, const BoxRect& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
  };
  for (int i = 0; i < kButtonCount; ++i) {
    if (!layout.buttons[i]) continue;
    const BoxRect& a = *layout.buttons[i];
    EXPECT_GE(a.x, 0);
    EXPECT_LE(a.Right(), layout.width);
    EXPECT_LE(a.Bottom(), layout.collapsedHeight);
    BoxRect text = layout.text;
    text.width = std::min(text.width, c.textWidth);
    EXPECT_FALSE(overlap(a, text)) << i;
    for (int j = i + 1; j < kButtonCount; ++j)
      if (layout.buttons[j]) {
        EXPECT_FALSE(overlap(a, *layout.buttons[j])) << i << " " << j;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogLayoutTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
