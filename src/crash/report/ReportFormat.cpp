/*
 * Formats numbers and lines for the report: durations in their two largest units, sizes in binary
 * units with two cut decimals, ids as "$" and hex, and header lines with padded labels.
 */
#include "crash/report/ReportFormat.h"

#include <cstdio>

namespace {

// Zero values are dropped entirely; any value other than 1 takes the plural, and every unit ends
// in a blank.
void AppendUnit(std::string& out, int64_t value, const char* unit) {
  if (value == 0) return;
  out += std::to_string(value);
  out += ' ';
  out += unit;
  out += value == 1 ? " " : "s ";
}

}  // namespace

std::string FormatDuration(int64_t seconds) {
  // For 90061 seconds, days is 1 and hours is 1, giving "1 day 1 hour "; the minute and second are
  // not shown.
  const int64_t days = seconds / 86400;
  const int64_t hours = (seconds / 3600) % 24;
  std::string out;
  if (days > 0) {
    AppendUnit(out, days, "day");
    AppendUnit(out, hours, "hour");
  } else if (hours > 0) {
    AppendUnit(out, hours, "hour");
    AppendUnit(out, (seconds / 60) % 60, "minute");
  } else {
    AppendUnit(out, (seconds / 60) % 60, "minute");
    AppendUnit(out, seconds % 60, "second");
  }
  return out;
}

std::string FormatSize(uint64_t bytes, char decimalSeparator) {
  constexpr uint64_t kKiB = 1024;
  if (bytes < kKiB) return std::to_string(bytes) + " Bytes";
  uint64_t hundredths = 0;
  const char* unit = " KB";
  if (bytes < kKiB * kKiB) {
    // Hundredths are cut by integer division: 1536 bytes give 153600 / 1024 = 150, printed "1,50
    // KB".
    hundredths = bytes * 100 / kKiB;
  } else if (bytes < kKiB * kKiB * kKiB) {
    hundredths = (bytes / kKiB) * 100 / kKiB;
    unit = " MB";
  } else {
    // Dividing by KiB twice before multiplying by 100 keeps the product within 64 bits for any
    // byte count.
    hundredths = ((bytes / kKiB) / kKiB) * 100 / kKiB;
    unit = " GB";
  }
  char digits[32];
  // %02llu keeps the leading zero of the decimals, so 105 hundredths print as "1,05".
  std::snprintf(digits, sizeof digits, "%llu%c%02llu", static_cast<unsigned long long>(hundredths / 100),
                decimalSeparator, static_cast<unsigned long long>(hundredths % 100));
  return digits + std::string(unit);
}

std::string FormatSize(uint64_t bytes) { return FormatSize(bytes, UserDecimalSeparator()); }

std::string DollarHex(uint64_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "$%llx", static_cast<unsigned long long>(value));
  return digits;
}

std::string HeaderLine(std::string_view label, std::string_view value) {
  std::string line(label);
  // Labels longer than 18 characters stay whole and are not cut.
  if (line.size() < 18) line.resize(18, ' ');
  line += ": ";
  line += value;
  line += kReportLineBreak;
  return line;
}
