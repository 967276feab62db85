// The handling flow mails the report without asking, with the settings given by name as
// the crash-test program's --set does, in a network of the test's own that is online.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "LoopbackServers.h"
#include "base/Exceptions.h"
#include "crash/flow/ReportException.h"
#include "crash/flow/Reporter.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/mail/StoredPassword.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// Installs the reporter with the program's settings changed by name, reports one
// continuable exception from a catch block, and removes the reporter again.
void ReportWith(const Fields& fields) {
  ReporterSettings settings = ProgramReporterSettings();
  // These switch off the message box, the pausing of threads and the other two mail routes, so the
  // report can go only by SMTP and nothing waits for a user.
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"ShowExceptionBox", "0"},
                                    {"PauseThreads", "0"}, {"MailViaMapi", "0"}, {"MailViaMailto", "0"}}) {
    ASSERT_TRUE(SetReporterField(settings, name, value)) << name;
  }
  // An ASSERT failing in this void helper returns from the helper only, and the test goes on to
  // its own checks.
  for (const auto& [name, value] : fields) ASSERT_TRUE(SetReporterField(settings, name, value)) << name;
  UseReporterSettings(settings);
  ASSERT_TRUE(InstallReporter());
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (...) {
    // Called inside the catch block so that the thrown exception is the current one.
    ReportCurrentException(true);
  }
  // Removed each time, so the next test installs the reporter anew with its own settings.
  RemoveReporter();
}

class SilentMailFlow : public testing::Test {
protected:
  void SetUp() override {
    // Each test here needs its own network and servers, and is skipped when they cannot be had.
    if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
  }
  // Holds the resolver file that the mail exchanger test writes.
  TempDir dir_;
};

TEST_F(SilentMailFlow, ThroughTheConfiguredServer) {
  InOwnNetwork(true, [] {
    SmtpCapture server(LoopbackAddress(80), 2525);
    ASSERT_TRUE(server.Started());
    ReportWith({{"MailWithoutAsking", "1"}, {"MailViaSmtpServer", "1"}, {"SmtpServer", LoopbackAddress(80)},
                {"SmtpPort", "2525"}, {"MailRecipients", "ops@example.test"}});
    auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The recipient comes from the settings given by name, not from the program's own.
    EXPECT_EQ(messages[0]["rcpt_tos"].toArray(), QJsonArray{"ops@example.test"});
    EXPECT_EQ(messages[0]["defects"].toInt(), 0);
    EXPECT_EQ(messages[0]["headers"].toObject()["Subject"].toString(),
              "=?ISO-8859-1?Q?Brenvoll=20Admin=20exception=20report?=");
    // The first part carries the report text, so it must not be empty.
    EXPECT_FALSE(messages[0]["parts"].toArray()[0].toObject()["data"].toString().isEmpty());
  });
}

TEST_F(SilentMailFlow, WithTheStoredPasswordDecipheredAtInstallation) {
  // Enciphered with the same host and account that the settings name, so deciphering at
  // installation gives "s3cret" back.
  std::string stored = EncipherStoredPassword("s3cret", LoopbackAddress(80), "ops");
  InOwnNetwork(true, [&] {
    SmtpCapture server(LoopbackAddress(80), 2525, {.auth = "login", .account = "ops", .password = "s3cret"});
    ASSERT_TRUE(server.Started());
    ReportWith({{"MailWithoutAsking", "1"}, {"MailViaSmtpServer", "1"}, {"SmtpServer", LoopbackAddress(80)},
                {"SmtpPort", "2525"}, {"MailRecipients", "ops@example.test"}, {"SmtpAccount", "ops"},
                {"SmtpPassword", stored}});
    EXPECT_EQ(server.Messages().size(), 1u);
    // The server asked for LOGIN, and the mail was sent only after AUTH LOGIN succeeded.
    EXPECT_EQ(server.Commands(), "AUTH LOGIN\nQUIT\n");
  });
}

TEST_F(SilentMailFlow, ToTheMailExchanger) {
  // Written before entering the network; the resolver is sent to the dnsmasq that listens on
  // address 81.
  std::string resolv = dir_.Write("resolv.conf", "nameserver " + LoopbackAddress(81) + "\n");
  InOwnNetwork(true, [&] {
    ScopedEnv conf("BRENVOLL_RESOLV_CONF", resolv);
    // Gives example.test one mail exchanger, address 82 with preference 10, where the capture
    // server listens on port 25.
    Dnsmasq dns(LoopbackAddress(81), {"--mx-host=example.test," + LoopbackAddress(82) + ",10"});
    SmtpCapture exchanger(LoopbackAddress(82), 25);
    ASSERT_TRUE(dns.Started() && exchanger.Started());
    // No server is named, so delivery has to find the recipient's mail exchanger through DNS.
    ReportWith({{"MailWithoutAsking", "1"}, {"MailViaMx", "1"}, {"MailRecipients", "ops@example.test"}});
    EXPECT_EQ(exchanger.Messages().size(), 1u);
  });
}
}  // namespace
