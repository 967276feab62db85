// The mail-exchanger lookup against dnsmasq and a scripted responder on loopback, with
// the resolver configuration and the root servers replaced by the test's own.
#include <gtest/gtest.h>

#include "LoopbackServers.h"
#include "crash/mail/DnsQuery.h"
#include "crash/mail/MailExchanger.h"

namespace {
// Each test names its DNS servers through a resolver file of its own, and roots that
// nobody answers on unless a test stands one in: no question ever leaves loopback.
class MailExchangerTest : public testing::Test {
protected:
  void SetUp() override {
    if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
  }
  void UseServers(const std::vector<std::string>& servers) {
    std::string conf = "search example.test\n";
    for (const std::string& server : servers) conf += "nameserver " + server + "\n";
    resolv_.emplace("BRENVOLL_RESOLV_CONF", dir_.Write("resolv.conf", conf));
  }
  TempDir dir_;
  std::optional<ScopedEnv> resolv_;
  ScopedEnv roots_{"BRENVOLL_DNS_ROOTS", LoopbackAddress(249)};
};

TEST_F(MailExchangerTest, FirstRecordWinsWhateverItsPreference) {
  // dnsmasq lists the records of a name in the reverse of their order on its command line.
  Dnsmasq dns(LoopbackAddress(10), {"--mx-host=example.test,mx10.example.test,10",
                                    "--mx-host=example.test,mx20.example.test,20"});
  ASSERT_TRUE(dns.Started());
  UseServers({LoopbackAddress(10)});
  DnsNames names = QueryDns("example.test", {LoopbackAddress(10)}, DnsQuestionType::MailExchanger);
  ASSERT_EQ(names.answers, (std::vector<std::string>{"mx20.example.test", "mx10.example.test"}));
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "mx20.example.test");
}

TEST_F(MailExchangerTest, DomainsAndTheirReducedForm) {
  Dnsmasq dns(LoopbackAddress(10), {"--mx-host=example.test,mx.example.test,10",
                                    "--mx-host=b.example.test,mx.b.example.test,10"});
  ASSERT_TRUE(dns.Started());
  UseServers({LoopbackAddress(10)});
  struct Case { const char* address; const char* exchanger; };
  for (const Case& c : {
           Case{"ops@example.test", "mx.example.test"},
           Case{"Ops <ops@example.test>", "mx.example.test"},
           // four labels without a record of their own: asked again with the last three
           Case{"ops@x.b.example.test", "mx.b.example.test"},
           // three labels are not shortened further
           Case{"ops@y.example.test", ""},
           Case{"ops@nowhere.test", ""}}) {
    EXPECT_EQ(FindMailExchanger(c.address), c.exchanger) << c.address;
  }
}

TEST_F(MailExchangerTest, NonExistentDomainReplyIsSkippedForTheNextServer) {
  Dnsmasq empty(LoopbackAddress(10), {});
  Dnsmasq full(LoopbackAddress(11), {"--mx-host=example.test,mx.example.test,10"});
  ASSERT_TRUE(empty.Started() && full.Started());
  UseServers({LoopbackAddress(10), LoopbackAddress(11)});
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "mx.example.test");
}

TEST_F(MailExchangerTest, TargetNamedThroughAPointerIntoTheQuestion) {
  ScriptedDnsServer dns(LoopbackAddress(12), [](const std::string& query) {
    std::string target = std::string("\x00\x0a\x04mail\xc0\x0c", 9);
    return std::vector<ScriptedDatagram>{{DnsReplyTo(query, {DnsRecord(15, target)}, {})}};
  });
  ASSERT_TRUE(dns.Started());
  UseServers({LoopbackAddress(12)});
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "mail.example.test");
}

TEST_F(MailExchangerTest, ForgedRepliesAreIgnoredAndTheGenuineOneIsUsed) {
  ScriptedDnsServer dns(LoopbackAddress(12), [](const std::string& query) {
    std::string forgedTarget = std::string("\x00\x0a", 2) + DnsWireName("evil.attacker.test");
    std::string forged = DnsReplyTo(query, {DnsRecord(15, forgedTarget)}, {});
    std::string otherId = forged, otherQuestion = forged;
    otherId[0] ^= 0x5a;
    otherQuestion[13] = 'z';
    std::string genuine = DnsReplyTo(query, {DnsRecord(15, std::string("\x00\x0a", 2) + DnsWireName("mx.example.test"))}, {});
    return std::vector<ScriptedDatagram>{{otherId}, {otherQuestion}, {forged, true}, {genuine}};
  });
  ASSERT_TRUE(dns.Started());
  UseServers({LoopbackAddress(12)});
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "mx.example.test");
}

TEST_F(MailExchangerTest, WithoutConfiguredServersTheWalkFollowsReferralsFromTheRoot) {
  // The root and the zone above refer by name-server records in their authority
  // sections, which dnsmasq does not give; scripted responders stand in for them. The
  // domain's own server is dnsmasq, authoritative for the domain. Name servers are named
  // by their dotted addresses so that no resolver outside the test is asked.
  std::string own = LoopbackAddress(13);
  std::string zone = LoopbackAddress(14);
  auto referral = [](const std::string& to) {
    return [to](const std::string& query) {
      return std::vector<ScriptedDatagram>{{DnsReplyTo(query, {}, {DnsRecord(2, DnsWireName(to))})}};
    };
  };
  ScriptedDnsServer root(LoopbackAddress(249), referral(zone));
  ScriptedDnsServer tld(zone, referral(own));
  Dnsmasq domain(own, {"--auth-zone=example.test", "--auth-server=" + own + "," + own,
                       "--mx-host=example.test,mx.example.test,10"});
  ASSERT_TRUE(root.Started() && tld.Started() && domain.Started());
  UseServers({});
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "mx.example.test");
  EXPECT_EQ(root.Queries(), 1);
  EXPECT_EQ(tld.Queries(), 1);
}

TEST_F(MailExchangerTest, NothingAnsweringGivesEmptyAfterTheWait) {
  ScriptedDnsServer silent(LoopbackAddress(12), [](const std::string&) {
    return std::vector<ScriptedDatagram>{};
  });
  ASSERT_TRUE(silent.Started());
  UseServers({LoopbackAddress(12)});
  EXPECT_EQ(FindMailExchanger("ops@example.test"), "");
  EXPECT_EQ(silent.Queries(), 1);
}

TEST(HostAddress, DottedTakenLiterallyNamesResolved) {
  auto dotted = [](uint32_t address) {
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
  };
  EXPECT_EQ(dotted(*ResolveHostAddress("127.1.2.3")), "127.1.2.3");
  EXPECT_EQ(dotted(*ResolveHostAddress("localhost")), "127.0.0.1");
  EXPECT_FALSE(ResolveHostAddress(""));
}
}  // namespace
