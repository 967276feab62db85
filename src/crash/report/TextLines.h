#pragma once
// The one way the report's parsers look at a system text (/proc and /sys files,
// os-release): line by line inside the buffer they were given, never beyond it.
#include <string_view>

class TextLines {
public:
  explicit TextLines(std::string_view text) : rest_(text) {}

  // The next line without its line feed; false at the end of the text.
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return true;
  }

private:
  std::string_view rest_;
};

// The text without blanks and control characters at both ends.
inline std::string_view TrimmedText(std::string_view text) {
  auto spaceOrControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && spaceOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && spaceOrControl(text.back())) text.remove_suffix(1);
  return text;
}
