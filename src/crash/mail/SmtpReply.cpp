#include "crash/mail/SmtpReply.h"

#include <algorithm>

#include "crash/mail/MailText.h"

namespace {
// Far beyond any line a server may send (RFC 5321: 512); a peer that never ends its line
// cannot make us hold more.
constexpr size_t kMaxPendingBytes = 65536;

bool AnnouncesAuthLogin(std::string line) {
  std::replace(line.begin(), line.end(), '=', ' ');
  if (line.size() < 4) return false;
  std::string text = AsciiLower(std::string_view(line).substr(4));
  if (text.rfind("auth ", 0) != 0) return false;
  return (text.substr(4) + " ").find(" login ") != std::string::npos;
}
}  // namespace

bool ReadSmtpReply(ReplySource& source, std::string_view expectedCode, bool* authLogin) {
  std::string buffer;
  while (true) {
    // Fewer than four characters of a line cannot tell its code yet: the next piece is
    // taken as the start of a reply line and checked.
    bool startsLine = buffer.size() < 4;
    std::optional<std::string> piece = source.Receive();
    if (!piece) return false;
    buffer += *piece;
    if (buffer.size() > kMaxPendingBytes) return false;
    if (startsLine && (buffer.size() <= expectedCode.size() ||
                       buffer.compare(0, expectedCode.size(), expectedCode) != 0)) {
      return false;
    }
    // Whole lines only: a line cut by the end of a piece waits for its rest.
    size_t end;
    while ((end = buffer.find("\r\n")) != std::string::npos) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      if (authLogin && !*authLogin && AnnouncesAuthLogin(line)) *authLogin = true;
      bool more = line.size() >= 4 && line[3] == '-';
      if (!more) return true;
    }
  }
}
