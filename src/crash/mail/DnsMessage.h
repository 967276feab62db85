#pragma once
// DNS messages of the mail-exchanger lookup: the query we send and the reader of the
// replies. Plain byte work, no sockets. Every read stays inside the received datagram;
// a reply that would need to read outside it, a name longer than 255 bytes or a chain
// of compression pointers that does not go strictly backwards counts as unusable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class DnsQuestionType : uint16_t { NameServer = 2, MailExchanger = 15 };

// The largest datagram asked for and accepted.
inline constexpr size_t kDnsDatagramSize = 512;

struct DnsNames {
  std::vector<std::string> answers;      // targets of the answer section, in reply order
  std::vector<std::string> authorities;  // targets of the authority section (name-server questions)
  bool Empty() const { return answers.empty() && authorities.empty(); }
};

// The query for name: the given identifier, recursion desired, one question of class IN.
// Nothing when the name cannot be written (an empty label, a label over 63 bytes, a name
// over 255 bytes).
std::optional<std::string> BuildDnsQuery(uint16_t id, std::string_view name, DnsQuestionType type);

// The name at position, labels joined with "."; the position moves past the name as it
// stands there (a pointer counts two bytes). Only bytes below limit are read where the
// name starts; pointers may lead anywhere earlier in the reply. Nothing when the name is
// not readable.
std::optional<std::string> ReadDnsName(std::string_view reply, size_t& position, size_t limit);

// The target names of count consecutive records from position, each read as a record of
// the question's type (a mail exchanger's target follows its 2-byte preference); the
// position moves past them. Nothing when a record does not fit the reply.
std::optional<std::vector<std::string>> ReadRecordNames(std::string_view reply, size_t& position,
                                                        unsigned count, DnsQuestionType type);

enum class DnsReplyKind {
  NotOurs,   // not the reply to this query: ignore it as if it had not arrived
  Unusable,  // our reply, but an error code or nothing readable
  Usable,    // our reply with names (both lists may still be empty)
};

struct DnsReply {
  DnsReplyKind kind = DnsReplyKind::NotOurs;
  DnsNames names;
};

// Examines a datagram received for query (as BuildDnsQuery made it): it is the reply when
// it echoes the identifier, has the response bit set and repeats the question. The answer
// section gives the answers; for a name-server question the authority section that
// follows gives the authority names.
DnsReply ReadDnsReply(std::string_view datagram, std::string_view query);
