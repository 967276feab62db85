#pragma once
// Where the crash dialog puts its text, buttons and report, computed from the widths of
// the captions and the height of the wrapped text alone, so the arithmetic can be
// checked without a window. All figures are pixels of the client area.
#include <array>
#include <functional>
#include <optional>

#include "crash/dialog/DialogButtons.h"

struct BoxRect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const BoxRect&) const = default;
};

struct TextSize {
  int width = 0, height = 0;
};

struct LayoutInput {
  // Width of each button's caption in the dialog font; nothing for a button not created.
  std::array<std::optional<int>, kButtonCount> captionWidths;
  // The text's size when word-wrapped to the given width.
  std::function<TextSize(int wrapWidth)> measureText;
  bool detailsAtStart = false;
};

struct DialogLayout {
  std::array<std::optional<BoxRect>, kButtonCount> buttons;
  BoxRect text;            // width = the wrap width
  bool stacked = false;    // continue, restart and close in one column on the right
  int width = 0;           // as opened
  int expandedWidth = 0;   // after show (and the width it is centred on)
  int collapsedHeight = 0;
  int expandedHeight = 0;
  bool hasDetails = false; // the report frame exists
  BoxRect frame;           // recessed frame below the buttons, for the expanded width
  BoxRect edit;            // the report, inside the frame
};

inline constexpr int kMinExpandedWidth = 538;

DialogLayout ComputeDialogLayout(const LayoutInput& input);
