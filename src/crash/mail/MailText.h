#pragma once
// The small text encoders and list rules of the report mail. Pure functions over 8-bit
// text; not for a signal handler (they allocate).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text with "A" to "Z" as "a" to "z".
std::string AsciiLower(std::string_view text);

// Each character of set written as escape followed by two upper-case hexadecimal digits;
// all others copied.
std::string EscapeChars(std::string_view text, std::string_view set, char escape);

// Standard base64 with "=" filling, no line breaks.
std::string Base64Encode(std::string_view bytes);
// The same, appended to out (for streaming without a temporary text per line).
void AppendBase64(std::string& out, std::string_view bytes);

// A list cleaned by the mail rules: content characters are codes 33 to 255 other than
// separator; everything else around the items and separators goes, so empty items vanish.
// For recipients (separator ",") every ";" counts as "," too.
std::string CleanList(std::string_view list, char separator);
// The items of a cleaned list, in order.
std::vector<std::string> ListItems(std::string_view cleaned, char separator);
inline constexpr char kRecipientSeparator = ',';
inline constexpr char kAttachmentSeparator = '|';

// A text without "<" as "<text>". One with "<" unchanged in headers; for MAIL FROM and
// RCPT TO cut to its part from the first "<" on.
std::string HeaderAddress(std::string_view text);
std::string CommandAddress(std::string_view text);

// A recipient item as display name and address: without "<" both are the whole item;
// otherwise the name is the text before the first "<" (untrimmed) and the address the
// text after it up to the next ">".
struct MailAddressParts {
  std::string displayName;
  std::string address;
};
MailAddressParts SplitMailAddress(std::string_view item);

// "Date:" value of a moment: "5 Mar 2007 14:03:09 UT", UTC, no weekday.
std::string MailDateText(std::chrono::system_clock::time_point moment);
// "Message-ID:" value of a moment: its 100-nanosecond count since 1 January 1601 as 16
// lower-case hexadecimal digits between "<" and "@Faultbox>".
std::string NewMessageId(std::chrono::system_clock::time_point moment);

// The subject as an encoded word: "=?ISO-8859-1?Q?" + every character other than letters
// and digits escaped with "=" + "?=".
std::string EncodeSubject(std::string_view subject);
