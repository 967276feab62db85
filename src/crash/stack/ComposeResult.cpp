// "ComposeResult": one line per shown frame, in aligned columns.
#include <cinttypes>
#include <cstdio>

#include "crash/stack/StackTracer.h"

namespace {

std::string Hex(uintptr_t value, size_t digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*" PRIxPTR, int(digits), value);
  return text;
}

void Pad(std::string& line, const std::string& text, size_t width, bool right) {
  const std::string blanks(width > text.size() ? width - text.size() : 0, ' ');
  line += right ? blanks + text : text + blanks;
}

}  // namespace

void TStackTracer::ComposeResult() {
  std::vector<int> printed;
  uintptr_t previous = 0;
  // Goes from the last item down to item 0. An item is shown if it is always shown, is the creator
  // item, or has a name (with a line, when items without lines are hidden).
  for (int i = Count() - 1; i >= 0; --i) {
    const TStackItem& item = items_[size_t(i)];
    if (item.hidden) continue;
    const bool creatorItem = i == 0 && in_.creatorAddress;
    const bool hasLine = item.lineA > 0 || item.lineB > 0;
    const bool named = !item.functionName.empty() && (hasLine || !in_.options.hideItemsWithoutLine);
    if (!item.alwaysShown && !creatorItem && !named) continue;
    // A frame with the same address as the frame printed just before it is left out.
    if (!printed.empty() && item.shownAddress == previous) continue;
    printed.push_back(i);
    previous = item.shownAddress;
  }
  // Widths: each column one more than its longest entry.
  size_t address = 8, offset = 0, module = 0, unit = 0, lineA = 0, lineB = 0;
  bool offsets = false;
  auto lineBText = [&](const TStackItem& item) {
    if (item.lineB <= 0 && item.lineA <= 0) return std::string();
    const bool relative = in_.options.showRelativeLines && item.lineA > 0;
    return (relative ? "+" : "") + std::to_string(item.lineB);
  };
  for (int i : printed) {
    const TStackItem& item = items_[size_t(i)];
    // With one digit requested, Hex returns the natural length, so the address column is never
    // narrower than 8 zero-padded digits.
    address = std::max(address, Hex(item.shownAddress, 1).size());
    if (item.functionStart && item.functionStart < item.shownAddress) {
      offsets = in_.options.showRelativeAddresses;
      // The extra 2 makes room for the leading "+" and the trailing blank.
      offset = std::max(offset, Hex(item.shownAddress - item.functionStart, 1).size() + 2);
    }
    module = std::max(module, item.moduleName.size() + 1);
    unit = std::max(unit, item.unitName.size() + 1);
    if (item.lineA > 0) lineA = std::max(lineA, std::to_string(item.lineA).size() + 1);
    lineB = std::max(lineB, lineBText(item).empty() ? 0 : lineBText(item).size() + 1);
  }
  std::string& text = result_.text;
  for (int i : printed) {
    const TStackItem& item = items_[size_t(i)];
    // Lines are joined with CRLF, and no separator follows the last one.
    if (!text.empty()) text += "\r\n";
    text += Hex(item.shownAddress, address) + " ";
    if (offsets) {
      const bool known = item.functionStart && item.functionStart <= item.shownAddress;
      // When the function start is unknown, a zero offset is printed so the columns stay aligned.
      text += "+" + Hex(known ? item.shownAddress - item.functionStart : 0, offset - 2) + " ";
    }
    Pad(text, item.moduleName, module, false);
    Pad(text, item.unitName, unit, false);
    // Line numbers are right-aligned with a trailing blank; an item without lineA is padded with
    // blanks only.
    if (lineA) Pad(text, item.lineA > 0 ? std::to_string(item.lineA) + " " : "", lineA, true);
    if (lineB) {
      const std::string b = lineBText(item);
      // With relative lines, lineA 120 and lineB 4, this column shows "+4 ".
      Pad(text, b.empty() ? b : b + " ", lineB, true);
    }
    text += item.functionName;
  }
}
