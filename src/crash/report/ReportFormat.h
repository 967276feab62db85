#pragma once
// The number and line formats of the crash report. Plain text work on the handling
// thread; nothing here may run in a signal handler (the texts allocate).
#include <cstdint>
#include <string>
#include <string_view>

// Lines of the report end in a carriage return and a line feed.
inline constexpr std::string_view kReportLineBreak = "\r\n";

// The two largest units of a duration that apply (days and hours, hours and minutes,
// or minutes and seconds), units of value 0 left out, each followed by a blank:
// 3725 gives "1 hour 2 minutes ". Empty for 0.
std::string FormatDuration(int64_t seconds);

// "1023 Bytes", "1,50 KB", "1,00 MB", "2,00 GB": two decimals cut, not rounded.
std::string FormatSize(uint64_t bytes, char decimalSeparator);
// The same with the user's decimal separator (see UserDecimalSeparator).
std::string FormatSize(uint64_t bytes);

// The decimal separator of the user's number locale (LC_ALL, LC_NUMERIC, LANG), ","
// when none is set or it cannot be loaded. Read once and kept.
char UserDecimalSeparator();

// "$" and lower-case hex digits without leading zeros: the report's form of ids.
std::string DollarHex(uint64_t value);

// A header line: the label padded with blanks to 18 characters, ": ", the value and a
// line break.
std::string HeaderLine(std::string_view label, std::string_view value);
