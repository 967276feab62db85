/*
 * Finds the host name of a recipient's mail server by asking DNS questions of its own. The address
 * is cut to its domain, and the domain to its last three labels. It asks the machine's DNS
 * servers, or, when there are none, the name servers reached by following referrals down from the
 * root. The MX question goes first for the full domain, then for the reduced one, and the first
 * answer is taken.
 */
#include "crash/mail/MailExchanger.h"

#include <vector>

#include "crash/mail/DnsQuery.h"
#include "crash/mail/DnsServers.h"

namespace {
using Names = std::vector<std::string>;

// The first mail exchanger the servers name for domain, or for its reduced form when the
// domain's own question gives none.
std::string AskForMailExchanger(const std::string& domain, const std::string& reduced,
                                const Names& servers) {
  Names answers = QueryDns(domain, servers, DnsQuestionType::MailExchanger).answers;
  // For "mx.dept.corp.example.com" the second question asks about "corp.example.com"; a domain of
  // three labels or fewer is never asked twice.
  if (answers.empty() && reduced != domain) {
    answers = QueryDns(reduced, servers, DnsQuestionType::MailExchanger).answers;
  }
  return answers.empty() ? std::string() : answers.front();
}

// The name servers of the domain, followed down from the root servers by their referrals.
Names WalkFromRoot(const std::string& reduced) {
  constexpr auto kNameServer = DnsQuestionType::NameServer;
  Names referrals = QueryDns(reduced, DnsRootServers(), kNameServer).authorities;
  if (referrals.empty()) return {};
  DnsNames step = QueryDns(reduced, referrals, kNameServer);
  Names answers = std::move(step.answers);
  Names next = std::move(step.authorities);
  // At most 10 questions follow the first two, so with the two MX questions the total stays within
  // 14; each round asks the authorities that the round before named.
  for (int i = 0; i < 10 && answers.empty() && !next.empty(); ++i) {
    step = QueryDns(reduced, next, kNameServer);
    answers = std::move(step.answers);
    referrals = std::move(step.authorities);
    next = referrals;
  }
  // Without an answer, the last list of referrals seen serves as the servers.
  if (answers.empty()) answers = referrals;
  return answers;
}
}  // namespace

std::string MailDomain(std::string_view address) {
  size_t at = address.find('@');
  std::string_view domain = at == std::string_view::npos ? address : address.substr(at + 1);
  if (!domain.empty() && domain.back() == '>') domain.remove_suffix(1);
  return std::string(domain);
}

std::string ReducedDomain(std::string_view domain) {
  size_t end = domain.size();
  for (int dots = 0; dots < 3; ++dots) {
    // end == 0 is checked because end - 1 would wrap to the largest size_t; ".com" thus comes back
    // whole.
    size_t dot = end == 0 ? std::string_view::npos : domain.rfind('.', end - 1);
    if (dot == std::string_view::npos) return std::string(domain);
    end = dot;
  }
  // For "a.b.example.com" the dots at 11, 3 and 1 are found, end stops at 1, and "b.example.com"
  // is returned.
  return std::string(domain.substr(end + 1));
}

std::string FindMailExchanger(std::string_view address) {
  std::string domain = MailDomain(address);
  std::string reduced = ReducedDomain(domain);
  Names servers = GetDnsServers();
  if (servers.empty()) servers = WalkFromRoot(reduced);
  if (servers.empty()) return {};
  return AskForMailExchanger(domain, reduced, servers);
}
