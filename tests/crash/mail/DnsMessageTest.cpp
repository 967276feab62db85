// The DNS query writer and reply reader on hand-made datagrams: names, pointers, record
// bounds, and which datagrams count as the reply to a query.
#include <gtest/gtest.h>

#include "DnsPackets.h"
#include "crash/mail/DnsMessage.h"
#include "crash/mail/DnsServers.h"
#include "crash/mail/MailExchanger.h"

namespace {
using namespace std::string_literals;

TEST(DnsQuery, LayoutOfTheQuestion) {
  // The identifier fills the first two bytes, followed by flags 0x0100 (recursion desired), one
  // question and zero counts for the other sections. The encoded name comes next, then type 15
  // (MX) and class 1.
  std::string query = *BuildDnsQuery(0x1234, "mail.example.test", DnsQuestionType::MailExchanger);
  std::string expected = "\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"s +
                         DnsWireName("mail.example.test") + "\x00\x0f\x00\x01"s;
  EXPECT_EQ(query, expected);
  // The query is 12 header bytes plus 4 type and class bytes, plus 2 more for the wire name's
  // leading length byte and terminating zero: 17 + 18 = 35.
  EXPECT_EQ(query.size(), 18 + std::string("mail.example.test").size());
}

TEST(DnsQuery, NamesThatCannotBeWritten) {
  // Each name is refused: empty, an empty label, a trailing dot, a 64-byte label, and a name over
  // the length limit.
  for (std::string name : {""s, "a..b"s, "a."s, std::string(64, 'x') + ".test", std::string(300, 'a')}) {
    EXPECT_FALSE(BuildDnsQuery(1, name, DnsQuestionType::NameServer)) << name;
  }
}

struct NameCase {
  const char* what;
  std::string bytes;
  size_t start;
  std::optional<std::string> name;
  size_t after;
};

class ReadNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ReadNameTest, ReadsInsideTheDatagram) {
  const NameCase& c = GetParam();
  size_t position = c.start;
  // ReadDnsName advances position in place, so the end position is checked only when a name was
  // read.
  std::optional<std::string> name = ReadDnsName(c.bytes, position, c.bytes.size());
  EXPECT_EQ(name, c.name);
  if (c.name) {
    EXPECT_EQ(position, c.after);
  }
}

// The 14 bytes are a length byte plus "example" (8), a length byte plus "test" (5), and the
// terminating zero (1).
const std::string kBase = DnsWireName("example.test");  // 14 bytes at offset 0
// After a pointer, reading resumes at the byte following the pointer, not the target: 14 + 5 for
// "\x04mail" + 2 = 21. Pointers that aim at themselves or forwards, or that loop, are refused. A
// first byte of 0x41 has its top two bits set to 01, a reserved label kind. Five 61-byte labels
// make 306 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadNameTest,
    testing::Values(
        NameCase{"plain", kBase, 0, "example.test", 14},
        NameCase{"root", "\0"s, 0, "", 1},
        NameCase{"label then pointer", kBase + "\x04mail\xc0\x00"s, 14, "mail.example.test", 21},
        NameCase{"pointer to a pointer", kBase + "\xc0\x00\xc0\x0e"s, 16, "example.test", 18},
        NameCase{"pointer to itself", "\xc0\x00"s, 0, std::nullopt, 0},
        NameCase{"pointer forwards", "\xc0\x02\x00"s, 0, std::nullopt, 0},
        NameCase{"two pointers looping", "\x01x\xc0\x04\xc0\x00"s, 4, std::nullopt, 0},
        NameCase{"label past the end", "\x09short"s, 0, std::nullopt, 0},
        NameCase{"no terminating zero", "\x03" "abc"s, 0, std::nullopt, 0},
        NameCase{"half a pointer", "\x03" "abc\xc0"s, 0, std::nullopt, 0},
        NameCase{"reserved label kind", "\x41"s + std::string(65, 'a') + '\0', 0, std::nullopt, 0},
        NameCase{"longer than 255 bytes",
                 [] { std::string b; for (int i = 0; i < 5; ++i) b += char(60) + std::string(60, 'a'); return b + '\0'; }(),
                 0, std::nullopt, 0},
        NameCase{"start beyond the data", kBase, 40, std::nullopt, 0}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Parameter names may hold only letters, digits and underscores, so spaces and other signs
      // become underscores.
      for (char& c : name) if (!isalnum(uint8_t(c))) c = '_';
      return name;
    });

TEST(DnsName, LimitStopsTheNameNotItsPointerTarget) {
  std::string bytes = kBase + "\x04mail\xc0\x00"s;
  size_t position = 14;
  // The name's own bytes run from 14 to 20, so a limit of 18 cuts them off. Offset 0, where the
  // pointer aims, is not bounded by the limit.
  EXPECT_FALSE(ReadDnsName(bytes, position, 18));  // the limit cuts the pointer off
  position = 14;
  EXPECT_EQ(ReadDnsName(bytes, position, 21), "mail.example.test");
}

class DnsReplyTest : public testing::Test {
protected:
  std::string mxQuery = *BuildDnsQuery(0xbeef, "example.test", DnsQuestionType::MailExchanger);
  std::string nsQuery = *BuildDnsQuery(0xbeef, "example.test", DnsQuestionType::NameServer);
  // An MX record is type 15 with a 16-bit preference ahead of the target name.
  std::string Mx(uint16_t preference, const std::string& target) {
    return DnsRecord(15, DnsU16(preference) + target);
  }
};

TEST_F(DnsReplyTest, AnswersInReplyOrderWhateverTheirPreference) {
  std::string reply = DnsReplyTo(mxQuery,
                            {Mx(20, DnsWireName("mx20.example.test")), Mx(10, "\x04mx10"s + kDnsPointerToQuestion)}, {});
  DnsReply read = ReadDnsReply(reply, mxQuery);
  EXPECT_EQ(read.kind, DnsReplyKind::Usable);
  EXPECT_EQ(read.names.answers, (std::vector<std::string>{"mx20.example.test", "mx10.example.test"}));
  EXPECT_TRUE(read.names.authorities.empty());
}

TEST_F(DnsReplyTest, NameServerQuestionsReadTheAuthoritySection) {
  // Name server records are type 2, placed in the authority section, so they are read into
  // names.authorities rather than answers.
  std::string reply = DnsReplyTo(nsQuery, {},
                            {DnsRecord(2, DnsWireName("ns1.example.test")),
                             DnsRecord(2, "\x03ns2"s + kDnsPointerToQuestion)});
  DnsReply read = ReadDnsReply(reply, nsQuery);
  EXPECT_EQ(read.names.authorities, (std::vector<std::string>{"ns1.example.test", "ns2.example.test"}));
}

TEST_F(DnsReplyTest, WhichDatagramsAreOurReply) {
  std::string good = DnsReplyTo(mxQuery, {Mx(10, DnsWireName("mx"))}, {});
  struct Case {
    const char* what;
    std::string datagram;
    DnsReplyKind kind;
  };
  // Each copy damages one spot of the good reply. Byte 1 is the identifier's low byte. The top bit
  // of byte 2 marks a response. Byte 13 is the first letter of the question name, after the
  // 12-byte header and its length byte. Byte 7 is the low byte of the answer count.
  std::string otherId = good, noResponseBit = good, otherQuestion = good, upperCase = good;
  otherId[1] ^= 1;
  noResponseBit[2] &= 0x7f;
  otherQuestion[13] = 'X';  // "Xxample"
  upperCase[13] = 'E';
  // Response code 3 reports a name that does not exist.
  std::string nxdomain = DnsReplyTo(mxQuery, {}, {}, 3);
  std::string cutRecord = good.substr(0, good.size() - 2);
  std::string countTooHigh = good;
  countTooHigh[7] = 2;
  for (const Case& c : {Case{"the reply", good, DnsReplyKind::Usable},
                        Case{"another identifier", otherId, DnsReplyKind::NotOurs},
                        Case{"a query, not a reply", noResponseBit, DnsReplyKind::NotOurs},
                        Case{"another question", otherQuestion, DnsReplyKind::NotOurs},
                        Case{"the question in other letter case", upperCase, DnsReplyKind::Usable},
                        Case{"shorter than the question", good.substr(0, 20), DnsReplyKind::NotOurs},
                        Case{"non-existent domain", nxdomain, DnsReplyKind::Unusable},
                        Case{"record cut off", cutRecord, DnsReplyKind::Unusable},
                        Case{"more records counted than present", countTooHigh, DnsReplyKind::Unusable}}) {
    // A reply that does not match the query is NotOurs. A matching reply that is damaged or
    // negative is Unusable. The question name is compared regardless of letter case.
    EXPECT_EQ(ReadDnsReply(c.datagram, mxQuery).kind, c.kind) << c.what;
  }
}

TEST_F(DnsReplyTest, TargetMayNotRunPastItsRecordData) {
  // The data length says 4 bytes, but the target name needs 6: the record is unusable.
  std::string data = DnsU16(10) + "\x02mx\x00"s;
  std::string record = DnsRecord(15, data);
  // The 16-bit data length sits just before the record data, so it is replaced there by 4.
  record.replace(record.size() - data.size() - 2, 2, DnsU16(4));
  EXPECT_EQ(ReadDnsReply(DnsReplyTo(mxQuery, {record}, {}), mxQuery).kind, DnsReplyKind::Unusable);
}

TEST(MailDomain, AddressesAndReducedDomains) {
  struct Case { const char* address; const char* domain; const char* reduced; };
  // The domain is the text after the first '@', with any angle bracket dropped, or the whole text
  // when there is no '@'. Reducing keeps at most the last three labels: "a.b.example.test" becomes
  // "b.example.test".
  for (const Case& c : {Case{"ops@example.test", "example.test", "example.test"},
                        Case{"Ops <ops@example.test>", "example.test", "example.test"},
                        Case{"ops@a.b.example.test", "a.b.example.test", "b.example.test"},
                        Case{"ops@x.a.b.example.test", "x.a.b.example.test", "b.example.test"},
                        Case{"ops@mail.example.test", "mail.example.test", "mail.example.test"},
                        Case{"example.test", "example.test", "example.test"},
                        Case{"a@b@c.test", "b@c.test", "b@c.test"}}) {
    EXPECT_EQ(MailDomain(c.address), c.domain) << c.address;
    EXPECT_EQ(ReducedDomain(MailDomain(c.address)), c.reduced) << c.address;
  }
}

TEST(NameServers, ResolverConfigurationLines) {
  std::string conf =
      "# comment nameserver 10.0.0.9\n"
      "search example.test\n"
      "nameserver 127.0.0.53\n"
      "nameserver\t10.1.2.3  # trailing\r\n"
      "nameserver ::1\n"
      "nameserver not-an-address\n"
      "  nameserver 192.0.2.7\n"
      "nameservers 10.9.9.9\n";
  // Only "nameserver" lines with an IPv4 address are kept, even when indented or followed by a tab
  // and a trailing comment. Comment lines, "nameservers", "::1" and text that is not an address
  // are skipped.
  EXPECT_EQ(ParseNameServers(conf), (std::vector<std::string>{"127.0.0.53", "10.1.2.3", "192.0.2.7"}));
}
}  // namespace
