// The DNS reply reader on arbitrary datagrams, for a mail-exchanger and a name-server
// question (the first bytes choose the question's name length).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crash/mail/DnsMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view datagram(reinterpret_cast<const char*>(data), size);
  for (auto type : {DnsQuestionType::MailExchanger, DnsQuestionType::NameServer}) {
    std::string query = *BuildDnsQuery(uint16_t(size >= 2 ? data[0] << 8 | data[1] : 0), "example.test", type);
    (void)ReadDnsReply(datagram, query);
    // The reader on its own, from every start, as a reply with another question would use it.
    for (size_t start = 0; start < size; start += 7) {
      size_t position = start;
      (void)ReadDnsName(datagram, position, size);
      position = start;
      (void)ReadRecordNames(datagram, position, 3, type);
    }
  }
  return 0;
}
