#pragma once
// Reading one SMTP reply (possibly of several lines) from a source of received pieces.
// No sockets here, so the reader can be tested and fuzzed with scripted pieces. Not for
// a signal handler.
#include <optional>
#include <string>
#include <string_view>

class ReplySource {
public:
  virtual ~ReplySource() = default;
  // The next received piece (at most 1024 bytes); nothing on a time-out, an error or a
  // closed connection.
  virtual std::optional<std::string> Receive() = 0;
};

// True when the reply carries the expected code: the first piece of the reply (and every
// piece that starts a line after fewer than four characters of it had come) must be
// longer than the code and begin with it. Lines run to CR LF; a fourth character "-"
// announces another line. When authLogin is given and still false, it becomes true if a
// line announces "AUTH" (or "AUTH=") with "LOGIN" among its mechanisms.
bool ReadSmtpReply(ReplySource& source, std::string_view expectedCode, bool* authLogin = nullptr);
