/*
 * Writes and reads DNS wire format by hand. BuildDnsQuery lays out a 12-byte header and one
 * question. ReadDnsReply checks a datagram against that query, then walks the answer records, and
 * the authority records for name-server questions, through ReadRecordNames. ReadRecordNames reads
 * each record's owner and target names with ReadDnsName. Every read compares the remaining length
 * before touching bytes, and a failure becomes an empty optional.
 */
#include "crash/mail/DnsMessage.h"

#include <cctype>

namespace {
constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxNameBytes = 255;

uint16_t Read16(std::string_view bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}

void Append16(std::string& bytes, uint16_t value) {
  bytes += char(value >> 8);
  bytes += char(value & 0xff);
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  }
  return true;
}
}  // namespace

std::optional<std::string> BuildDnsQuery(uint16_t id, std::string_view name, DnsQuestionType type) {
  // Length bytes and the final zero add two bytes to the dotted text: "a.b" (3) is 5 on the wire.
  // The text is therefore capped at 253 to stay within 255.
  if (name.empty() || name.size() > kMaxNameBytes - 2) return std::nullopt;
  std::string query;
  Append16(query, id);
  Append16(query, 0x0100);  // recursion desired
  // One question, and no answer, authority or additional records.
  Append16(query, 1);
  Append16(query, 0);
  Append16(query, 0);
  Append16(query, 0);
  size_t start = 0;
  while (true) {
    size_t dot = name.find('.', start);
    // "mx.example.org" becomes 2 "mx" 7 "example" 3 "org" 0. A leading, trailing or doubled dot
    // gives an empty label and fails.
    std::string_view label = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63) return std::nullopt;
    query += char(label.size());
    query += label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  query += '\0';
  Append16(query, uint16_t(type));
  Append16(query, 1);  // class IN
  return query;
}

std::optional<std::string> ReadDnsName(std::string_view reply, size_t& position, size_t limit) {
  if (limit > reply.size()) limit = reply.size();
  std::string name;
  size_t at = position;
  size_t end = limit;           // reads below this; pointers lower it to their own place
  std::optional<size_t> after;  // where the caller's position goes: set by the first pointer
  size_t bytes = 0;
  while (true) {
    // end is the exclusive bound of the current stretch of labels; each pointer lowers it to its
    // own offset.
    if (at >= end) return std::nullopt;
    uint8_t length = uint8_t(reply[at]);
    if (length == 0) {
      position = after.value_or(at + 1);
      return name;
    }
    if ((length & 0xc0) == 0xc0) {
      if (at + 1 >= end) return std::nullopt;
      // The low 14 bits are an offset from the start of the reply: bytes c0 0c point to offset 12,
      // the question's name.
      size_t target = Read16(reply, at) & 0x3fff;
      // Only strictly earlier targets: the chain cannot loop and ends within the reply.
      if (target >= at) return std::nullopt;
      // Only the first pointer sets the caller's next position, two bytes past itself; later
      // pointers in the chain leave it.
      if (!after) after = at + 2;
      end = at;
      at = target;
      continue;
    }
    if (length & 0xc0) return std::nullopt;  // reserved label kinds
    // at < end holds here, so end - at - 1 is the count of bytes after the length byte, and no sum
    // can overflow.
    if (end - at - 1 < length) return std::nullopt;
    bytes += length + 1;
    // Counted as on the wire, length byte included: "a.b" has cost 4 before the terminator.
    if (bytes > kMaxNameBytes) return std::nullopt;
    if (!name.empty()) name += '.';
    name.append(reply.substr(at + 1, length));
    at += length + 1;
  }
}

std::optional<std::vector<std::string>> ReadRecordNames(std::string_view reply, size_t& position,
                                                        unsigned count, DnsQuestionType type) {
  std::vector<std::string> names;
  size_t at = position;
  for (unsigned i = 0; i < count; ++i) {
    if (!ReadDnsName(reply, at, reply.size())) return std::nullopt;
    // type, class, time to live, data length
    if (reply.size() - at < 10) return std::nullopt;
    size_t dataLength = Read16(reply, at + 8);
    size_t data = at + 10;
    if (reply.size() - data < dataLength) return std::nullopt;
    size_t dataEnd = data + dataLength;
    // The target is read only inside the record's data, though pointers in it may lead to earlier
    // bytes.
    size_t target = data + (type == DnsQuestionType::MailExchanger ? 2 : 0);
    std::optional<std::string> name = ReadDnsName(reply, target, dataEnd);
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
    at = dataEnd;
  }
  position = at;
  return names;
}

DnsReply ReadDnsReply(std::string_view datagram, std::string_view query) {
  DnsReply reply;
  // A reply repeats header and question, so it is never shorter than the query. 5 is the smallest
  // question: a zero name byte, type and class.
  if (datagram.size() < query.size() || query.size() < kHeaderSize + 5) return reply;
  bool sameId = datagram.substr(0, 2) == query.substr(0, 2);
  bool isResponse = uint8_t(datagram[2]) & 0x80;
  bool oneQuestion = Read16(datagram, 4) == 1;
  // Comparing without letter case still matches a name echoed in other case. Type and class follow
  // the name and are compared too.
  if (!sameId || !isResponse || !oneQuestion ||
      !SameLetters(datagram.substr(kHeaderSize, query.size() - kHeaderSize),
                   query.substr(kHeaderSize))) {
    return reply;
  }
  // From here on the datagram is ours: failures say Unusable rather than NotOurs.
  reply.kind = DnsReplyKind::Unusable;
  if (uint8_t(datagram[3]) & 0x0f) return reply;  // an error code, NXDOMAIN among them
  // Type and class form the query's last four bytes, type first.
  auto type = DnsQuestionType(Read16(query, query.size() - 4));
  // The question just matched the query's, so the records begin at the query's length.
  size_t position = query.size();
  auto answers = ReadRecordNames(datagram, position, Read16(datagram, 6), type);
  if (!answers) return reply;
  reply.names.answers = std::move(*answers);
  if (type == DnsQuestionType::NameServer) {
    auto authorities = ReadRecordNames(datagram, position, Read16(datagram, 8), type);
    if (!authorities) return reply;
    reply.names.authorities = std::move(*authorities);
  }
  reply.kind = DnsReplyKind::Usable;
  return reply;
}
