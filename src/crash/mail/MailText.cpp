/*
 * Provides the text rules of the report mail: hexadecimal escaping, base64, the recipient and
 * attachment list rules, address forms for headers and SMTP commands, and the Date, Message-ID and
 * encoded-subject values. Base64Encode builds on AppendBase64, and the output of CleanList is what
 * ListItems expects.
 */
#include "crash/mail/MailText.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The uint8_t cast makes bytes 128 to 255 content rather than negative chars; blanks and control
// codes are not content.
bool IsContent(char c, char separator) { return uint8_t(c) >= 33 && c != separator; }
}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII letters change; bytes of 128 and above stay as they are.
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

std::string EscapeChars(std::string_view text, std::string_view set, char escape) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (set.find(c) == std::string_view::npos) {
      out += c;
      continue;
    }
    out += escape;
    out += kHexDigits[uint8_t(c) >> 4];
    // With set " " and escape '=', a blank (0x20) becomes "=20".
    out += kHexDigits[uint8_t(c) & 15];
  }
  return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Each group of 3 bytes makes 24 bits, which are read as four 6-bit indexes into the digit
    // table.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint8_t(bytes[i + 2]);
    out += kBase64Digits[v >> 18];
    out += kBase64Digits[(v >> 12) & 63];
    out += kBase64Digits[(v >> 6) & 63];
    out += kBase64Digits[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // One or two bytes are left over: "M" gives "TQ==", and two bytes give three digits and one "=".
  uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
  if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
  out += kBase64Digits[v >> 18];
  out += kBase64Digits[(v >> 12) & 63];
  out += rest == 2 ? kBase64Digits[(v >> 6) & 63] : '=';
  out += '=';
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // (n + 2) / 3 * 4 is the exact output length, for example 8 for 4 bytes.
  out.reserve((bytes.size() + 2) / 3 * 4);
  AppendBase64(out, bytes);
  return out;
}

std::string CleanList(std::string_view list, char separator) {
  std::string cleaned;
  size_t at = 0;
  // The "<=" lets the item after the last separator, and an empty list, pass once; at = end + 1
  // then ends the loop.
  while (at <= list.size()) {
    size_t end = at;
    while (end < list.size() && list[end] != separator &&
           !(separator == kRecipientSeparator && list[end] == ';')) {
      ++end;
    }
    std::string_view item = list.substr(at, end - at);
    while (!item.empty() && !IsContent(item.front(), separator)) item.remove_prefix(1);
    while (!item.empty() && !IsContent(item.back(), separator)) item.remove_suffix(1);
    if (!item.empty()) {
      if (!cleaned.empty()) cleaned += separator;
      cleaned += item;
    }
    at = end + 1;
  }
  return cleaned;
}

std::vector<std::string> ListItems(std::string_view cleaned, char separator) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at < cleaned.size()) {
    size_t end = cleaned.find(separator, at);
    if (end == std::string_view::npos) end = cleaned.size();
    // The end > at test skips empty items, such as those between doubled separators.
    if (end > at) items.emplace_back(cleaned.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

std::string HeaderAddress(std::string_view text) {
  if (text.find('<') != std::string_view::npos) return std::string(text);
  return "<" + std::string(text) + ">";
}

std::string CommandAddress(std::string_view text) {
  size_t open = text.find('<');
  if (open != std::string_view::npos) return std::string(text.substr(open));
  return "<" + std::string(text) + ">";
}

MailAddressParts SplitMailAddress(std::string_view item) {
  size_t open = item.find('<');
  if (open == std::string_view::npos) return {std::string(item), std::string(item)};
  std::string_view address = item.substr(open + 1);
  // Without ">", the address runs to the end of the item.
  address = address.substr(0, address.find('>'));
  return {std::string(item.substr(0, open)), std::string(address)};
}

std::string MailDateText(std::chrono::system_clock::time_point moment) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // The day is not zero-padded, unlike the time fields.
  std::snprintf(text, sizeof text, "%d %s %d %02d:%02d:%02d UT", utc.tm_mday, kMonths[utc.tm_mon],
                utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string NewMessageId(std::chrono::system_clock::time_point moment) {
  // 100-nanosecond intervals between 1 January 1601 and 1 January 1970.
  constexpr uint64_t kEpochOffset = 116444736000000000ULL;
  // system_clock counts from 1 January 1970; dividing its nanoseconds by 100 gives ticks, and
  // kEpochOffset moves that count to 1601.
  auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count() / 100;
  char text[48];
  std::snprintf(text, sizeof text, "<%016llx@Faultbox>",
                static_cast<unsigned long long>(kEpochOffset + uint64_t(ticks)));
  return text;
}

std::string EncodeSubject(std::string_view subject) {
  std::string set;
  for (int c = 0; c < 256; ++c) {
    // Codes 128 and above are added explicitly rather than left to isalnum, whose answer for them
    // depends on the locale. "Crash in app" gives "=?ISO-8859-1?Q?Crash=20in=20app?=".
    if (!std::isalnum(c) || c >= 128) set += char(c);
  }
  return "=?ISO-8859-1?Q?" + EscapeChars(subject, set, '=') + "?=";
}
