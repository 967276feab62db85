#include "crash/mail/SmtpConnection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

SmtpConnection::SmtpConnection() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  // A server that stops reading must not hold the crash reporter forever: a send that
  // makes no progress for as long as a reply may take fails.
  timeval limit{kSmtpReplyWaitMs / 1000, 0};
  if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

SmtpConnection::~SmtpConnection() {
  if (fd_ >= 0) close(fd_);
}

bool SmtpConnection::Connect(uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  return connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

bool SmtpConnection::SendText(std::string_view text) {
  while (!text.empty()) {
    std::string_view piece = text.substr(0, kSmtpPieceSize);
    while (!piece.empty()) {
      // No SIGPIPE: a peer that went away is an error result like any other.
      ssize_t sent = send(fd_, piece.data(), piece.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      piece.remove_prefix(size_t(sent));
      text.remove_prefix(size_t(sent));
    }
  }
  return true;
}

std::optional<std::string> SmtpConnection::Receive() {
  pollfd ready{fd_, POLLIN, 0};
  int polled;
  do {
    polled = poll(&ready, 1, kSmtpReplyWaitMs);
  } while (polled < 0 && errno == EINTR);
  if (polled <= 0) return std::nullopt;
  char buffer[kSmtpPieceSize];
  ssize_t got;
  do {
    got = recv(fd_, buffer, sizeof buffer, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return std::nullopt;
  return std::string(buffer, size_t(got));
}

std::string MachineName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}
