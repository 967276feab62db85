/*
 * Asks DNS servers over one UDP socket bound to a system-chosen port. QueryDns builds a query with
 * a random identifier, sends it to every server whose address resolves, then calls AwaitReply at
 * most once per server that took the datagram. AwaitReply polls against its own 5-second deadline,
 * drops datagrams from senders not asked or not matching the query, and returns the first that
 * matches. QueryDns returns the first reply whose two name lists are not both empty.
 */
#include "crash/mail/DnsQuery.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {
// A fresh identifier from the system's random source, so that a forger who cannot see
// the query cannot guess it.
uint16_t RandomQueryId() {
  uint16_t id = 0;
  // If the random source fails or returns fewer bytes, the low 16 bits of the monotonic clock
  // serve instead.
  if (getrandom(&id, sizeof id, 0) != sizeof id) {
    id = uint16_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return id;
}

class UdpSocket {
public:
  // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
  UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~UdpSocket() {
    if (fd_ >= 0) close(fd_);
  }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  int Fd() const { return fd_; }

private:
  int fd_;
};

sockaddr_in DnsServerAddress(uint32_t address) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kDnsPort);
  to.sin_addr.s_addr = address;
  return to;
}

// Waits for the reply to query until the deadline; datagrams that are not ours do not end
// the wait. Nothing on a time-out or a receive error.
std::optional<DnsReply> AwaitReply(int fd, std::string_view query,
                                   const std::vector<uint32_t>& askedServers) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(kDnsReplyWaitMs);
  char buffer[kDnsDatagramSize];
  while (true) {
    // The time left is recomputed on each pass, so ignored datagrams and interrupted calls do not
    // extend the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, int(left.count()));
    // An interrupted poll retries with the time then left. A timeout (0) or another error ends the
    // wait.
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // The sender must be port 53 of an address that was sent the query. A server asked that
    // answers from another port is dropped.
    bool fromAsked = from.sin_family == AF_INET && from.sin_port == htons(kDnsPort) &&
                     std::find(askedServers.begin(), askedServers.end(), from.sin_addr.s_addr) !=
                         askedServers.end();
    if (!fromAsked) continue;
    DnsReply reply = ReadDnsReply(std::string_view(buffer, size_t(got)), query);
    // Unusable replies are returned as well, so each one uses up one of QueryDns's waits.
    if (reply.kind != DnsReplyKind::NotOurs) return reply;
  }
}
}  // namespace

std::optional<uint32_t> ResolveHostAddress(const std::string& text) {
  in_addr literal;
  // Only the first entry of the lookup's list is used; the whole list is then freed.
  if (inet_pton(AF_INET, text.c_str(), &literal) == 1) return literal.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

DnsNames QueryDns(std::string_view name, const std::vector<std::string>& servers,
                  DnsQuestionType type) {
  UdpSocket socket;
  if (socket.Fd() < 0) return {};
  sockaddr_in any{};
  any.sin_family = AF_INET;
  // Address 0 and port 0 let the system choose the port on which replies arrive.
  if (bind(socket.Fd(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return {};
  std::optional<std::string> query = BuildDnsQuery(RandomQueryId(), name, type);
  if (!query) return {};

  std::vector<uint32_t> asked;
  for (const std::string& server : servers) {
    if (server.empty()) continue;
    std::optional<uint32_t> address = ResolveHostAddress(server);
    if (!address) continue;
    sockaddr_in to = DnsServerAddress(*address);
    // Only servers that accepted the whole datagram count as asked, both for the number of waits
    // and for the sender check.
    if (sendto(socket.Fd(), query->data(), query->size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to) == ssize_t(query->size())) {
      asked.push_back(*address);
    }
  }
  // One reply is awaited per server asked; the first with names ends the question.
  for (size_t waiting = asked.size(); waiting > 0; --waiting) {
    std::optional<DnsReply> reply = AwaitReply(socket.Fd(), *query, asked);
    // A time-out skips all remaining waits. With three servers asked, an Unusable reply followed
    // by a time-out ends with empty names and no third wait.
    if (!reply) break;
    if (!reply->names.Empty()) return std::move(reply->names);
  }
  return {};
}
