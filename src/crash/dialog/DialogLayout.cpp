/*
 * Lays out the dialog in one pass. It keeps the buttons that have a caption width and sizes each
 * slot from its caption, then decides whether the right group stacks in a column. Next it wraps
 * the text to the remaining width and places the buttons below the text. The report frame, when
 * there is one, goes below the buttons.
 */
#include "crash/dialog/DialogLayout.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kSlotExtra = 39;       // image, margins and frame around the caption
constexpr int kButtonHeight = 22;
constexpr int kSlotGap = 4;          // a button is this much narrower than its slot
constexpr int kRowStep = 26;
constexpr int kTextX = 11;
constexpr int kTextY = 12;
constexpr int kLeftStart = 6;
constexpr int kRightMargin = 8;
constexpr int kFrameHeight = 395;
constexpr int kCollapsedBelowButtons = 8;
constexpr int kExpandedBelowButtons = 411;

}  // namespace

DialogLayout ComputeDialogLayout(const LayoutInput& input) {
  DialogLayout out;
  // slot dereferences the optional, so it is called only for ids that exist. A 60-pixel caption
  // gives a 99-pixel slot and a 95-pixel button.
  auto slot = [&](BoxButton id) { return *input.captionWidths[Index(id)] + kSlotExtra; };
  auto exists = [&](BoxButton id) { return input.captionWidths[Index(id)].has_value(); };

  std::vector<BoxButton> left, right;
  for (BoxButton id : kLeftGroup)
    if (exists(id)) left.push_back(id);
  for (BoxButton id : kRightGroup)
    if (exists(id)) right.push_back(id);

  int leftSum = 0, rightSum = 0, rightWidest = 0;
  for (BoxButton id : left) leftSum += slot(id);
  for (BoxButton id : right) {
    rightSum += slot(id);
    rightWidest = std::max(rightWidest, slot(id));
  }
  // The right group stacks only when it has at least two buttons and some left-group button
  // exists.
  out.stacked = right.size() > 1 && !left.empty();

  // Example: a widest right slot of 100 when stacked gives indent 140 and a wrap width of
  // max(wanted, 538) - 140.
  const int indent = out.stacked ? rightWidest + 40 : 26;
  const int wanted = leftSum + (out.stacked ? rightWidest : rightSum) + 14;
  const int wrap = std::max(wanted, kMinExpandedWidth) - indent;
  const TextSize text = input.measureText(wrap);
  out.text = {kTextX, kTextY, wrap, text.height};
  out.width = std::max(wanted, text.width + indent);
  if (input.detailsAtStart) out.width = std::max(out.width, kMinExpandedWidth);
  out.expandedWidth = std::max(out.width, kMinExpandedWidth);

  const int firstRow = out.text.Bottom() + 5;
  int bottomRow = firstRow + kRowStep;
  int stackTop = firstRow;
  if (out.stacked && right.size() == 3) {
    // With three stacked buttons, text at least 33 pixels tall lets the stack start one row above
    // the first button row. Shorter text starts it at y = 7.
    stackTop = text.height >= 33 ? firstRow - kRowStep : 7;
    // A stack started high still ends on the bottom row, so the left group lines up
    // with its last button.
    bottomRow = std::max(bottomRow, stackTop + 2 * kRowStep);
  }
  if (!out.stacked) bottomRow = firstRow;  // one row for every button

  int x = kLeftStart;
  for (BoxButton id : left) {
    out.buttons[Index(id)] = BoxRect{x, bottomRow, slot(id) - kSlotGap, kButtonHeight};
    x += slot(id);
  }
  if (out.stacked) {
    int y = stackTop;
    for (BoxButton id : right) {
      const int width = rightWidest - kSlotGap;
      out.buttons[Index(id)] = BoxRect{out.width - kRightMargin - width, y, width, kButtonHeight};
      y += kRowStep;
    }
  } else {
    // Starting kSlotGap past the margin puts the rightmost button's right edge exactly
    // kRightMargin from the dialog's edge. Each button is its slot minus the gap.
    int end = out.width - kRightMargin + kSlotGap;
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
      end -= slot(*it);
      out.buttons[Index(*it)] = BoxRect{end, bottomRow, slot(*it) - kSlotGap, kButtonHeight};
    }
  }

  // Starting from the text's bottom keeps the height covering the text even when no button exists.
  int buttonsBottom = out.text.Bottom();
  for (const auto& button : out.buttons)
    if (button) buttonsBottom = std::max(buttonsBottom, button->Bottom());

  // The report exists when it is shown from the start or when any left-group button exists.
  out.hasDetails = input.detailsAtStart || exists(BoxButton::Show) || exists(BoxButton::Mail) ||
                   exists(BoxButton::Save) || exists(BoxButton::Print);
  out.collapsedHeight = buttonsBottom + kCollapsedBelowButtons;
  out.expandedHeight = out.hasDetails ? buttonsBottom + kExpandedBelowButtons : out.collapsedHeight;
  if (out.hasDetails) {
    // The frame sits at the collapsed height and spans the expanded width. The edit's position is
    // given inside the frame.
    out.frame = {kLeftStart, buttonsBottom + kCollapsedBelowButtons, out.expandedWidth - 17,
                 kFrameHeight};
    out.edit = {6, 7, out.expandedWidth - 30, 383};
  }
  return out;
}
