/*
 * Chooses the DNS servers for the mail lookup. GetDnsServers reads a resolver configuration file,
 * and ParseNameServers keeps the IPv4 address from each "nameserver" line. DnsRootServers gives
 * the fixed root addresses unless an environment variable lists others.
 */
#include "crash/mail/DnsServers.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "base/FileBytes.h"

namespace {
// a.root-servers.net and b.root-servers.net, by address: asking the platform's resolver
// for them would need the very DNS service that is missing when they are used.
constexpr const char* kRootServers[] = {"198.41.0.4", "170.247.170.2"};

bool IsIpv4(const std::string& text) {
  in_addr address;
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Runs of separators count as one, and no empty word is produced: " a,,b " split at ", " gives "a"
// and "b".
std::vector<std::string_view> Words(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(separators, at);
    if (at == std::string_view::npos) return words;
    size_t end = line.find_first_of(separators, at);
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return words;
    at = end;
  }
}
}  // namespace

std::vector<std::string> ParseNameServers(std::string_view resolvConf) {
  std::vector<std::string> servers;
  for (std::string_view line : Words(resolvConf, "\n")) {
    std::vector<std::string_view> words = Words(line, " \t\r");
    // Only the second word is taken; an IPv6 address or a host name there is skipped.
    if (words.size() < 2 || words[0] != "nameserver") continue;
    std::string address(words[1]);
    if (IsIpv4(address)) servers.push_back(address);
  }
  return servers;
}

std::vector<std::string> GetDnsServers() {
  const char* replacement = std::getenv("BRENVOLL_RESOLV_CONF");
  std::string text;
  // Any nonzero result from ReadFileBytes yields no servers.
  if (ReadFileBytes(replacement ? replacement : "/etc/resolv.conf", text) != 0) return {};
  return ParseNameServers(text);
}

std::vector<std::string> DnsRootServers() {
  if (const char* replacement = std::getenv("BRENVOLL_DNS_ROOTS")) {
    std::vector<std::string> servers;
    // These addresses are taken as they stand, without the IPv4 check applied to configuration
    // lines.
    for (std::string_view word : Words(replacement, ", ")) servers.emplace_back(word);
    return servers;
  }
  return {kRootServers[0], kRootServers[1]};
}
