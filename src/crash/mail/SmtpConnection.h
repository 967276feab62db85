#pragma once
// One TCP connection of the SMTP dialogue: IPv4, blocking, receives of at most 1024 bytes
// after a wait of at most 7 seconds, sends in pieces of at most 1024 bytes that fail
// after 7 seconds without progress. Not for a signal handler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crash/mail/SmtpReply.h"

inline constexpr int kSmtpReplyWaitMs = 7000;
inline constexpr size_t kSmtpPieceSize = 1024;

class SmtpConnection : public ReplySource {
public:
  SmtpConnection();  // creates the socket
  ~SmtpConnection() override;
  SmtpConnection(const SmtpConnection&) = delete;
  SmtpConnection& operator=(const SmtpConnection&) = delete;

  bool Created() const { return fd_ >= 0; }
  // address in network byte order.
  bool Connect(uint32_t address, uint16_t port);
  // Sends text in pieces of at most 1024 bytes, each completed before the next; false at
  // the first error (a closed peer among them).
  bool SendText(std::string_view text);
  std::optional<std::string> Receive() override;

private:
  int fd_;
};

// The name this machine gives in EHLO and HELO: its host name.
std::string MachineName();
