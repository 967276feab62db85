#pragma once
// DNS replies built by hand for the tests of the lookup: names in wire form, records and
// replies to a query.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

inline std::string DnsU16(uint16_t value) { return {char(value >> 8), char(value & 0xff)}; }

// A name in wire form: labels, then the zero byte.
inline std::string DnsWireName(const std::string& dotted) {
  std::string bytes;
  std::stringstream labels(dotted);
  std::string label;
  while (std::getline(labels, label, '.')) bytes += char(label.size()) + label;
  return bytes + '\0';
}

// The pointer to the question's name, at offset 12 of every message.
inline const std::string kDnsPointerToQuestion("\xc0\x0c", 2);

// A record of class IN; type 15 data begins with a preference.
inline std::string DnsRecord(uint16_t type, const std::string& data,
                             const std::string& owner = kDnsPointerToQuestion) {
  return owner + DnsU16(type) + DnsU16(1) + std::string("\0\0\x02\x58", 4) +
         DnsU16(uint16_t(data.size())) + data;
}

// The reply to query (as the resolver sent it) with these records and response code.
inline std::string DnsReplyTo(const std::string& query, const std::vector<std::string>& answers,
                              const std::vector<std::string>& authorities, int rcode = 0) {
  std::string reply = query;
  reply[2] = char(0x81);
  reply[3] = char(0x80 | rcode);
  reply.replace(6, 2, DnsU16(uint16_t(answers.size())));
  reply.replace(8, 2, DnsU16(uint16_t(authorities.size())));
  for (const std::string& record : answers) reply += record;
  for (const std::string& record : authorities) reply += record;
  return reply;
}
