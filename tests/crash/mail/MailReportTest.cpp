// MailReport's routes in their order: SMTP only when online (tested in a network of the
// test's own), then the mail client, then the mailto handler, with fake mail programs.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "FakeMailPrograms.h"
#include "base/Process.h"
#include "crash/mail/IsOnline.h"
#include "crash/mail/MailReport.h"

namespace {
const std::string kReport =
    "date/time          : 2026-12-12\r\n"
    "exception message  : Access violation at address 0040: read of 0\r\n"
    "exception class    : EAccessViolation\r\n";

// Placeholders match in either case; %exceptMsg% takes the text after the colon on the "exception
// message" line, trimmed of blanks and tabs, up to CR or the end of the text. The label itself is
// matched as written, so "Exception message" leaves the placeholder unchanged.
TEST(MailReportTexts, SubjectFromTemplateAndReport) {
  struct Case { const char* subject; std::string report; const char* expected; };
  for (const Case& c : {
           Case{"%appname% %exceptMsg%", kReport, "BrenvollAdmin Access violation at address 0040: read of 0"},
           Case{"%APPNAME%: %EXCEPTMSG%", kReport, "BrenvollAdmin: Access violation at address 0040: read of 0"},
           Case{"%exceptMsg%", "intro\r\nexception message :  \t spaced \t \r\nnext", "spaced"},
           Case{"%exceptMsg%", "intro\r\nexception message : last line", "last line"},
           Case{"%exceptMsg%", "no such line\r\nException message : x", "%exceptMsg%"},
           Case{"Brenvoll Admin exception report", kReport, "Brenvoll Admin exception report"}}) {
    EXPECT_EQ(MailReportSubject(c.subject, c.report, "BrenvollAdmin"), c.expected) << c.subject;
  }
}

// Either ';' or ',' ends the first recipient; only its bare address is kept, and an empty list
// gives an empty sender.
TEST(MailReportTexts, SenderIsTheFirstRecipient) {
  EXPECT_EQ(MailReportSender(" ops@x.test; b@y.test"), "Faultbox <ops@x.test>");
  EXPECT_EQ(MailReportSender("Ops <ops@x.test>,b@y.test"), "Faultbox <ops@x.test>");
  EXPECT_EQ(MailReportSender(""), "");
}

// Every test starts with a report file on disk and a default mailto handler pointing at the fake
// mail program; each test supplies its own xdg-email.
class MailReportTest : public FakePrograms {
protected:
  MailReportTest() {
    settings_.MailRecipients = "ops@example.test";
    settings_.ReportFileName = dir_.File("report.txt");
    settings_.AttachBugReport = true;
    settings_.DeleteBugReportAfterMail = true;
    dir_.Write("report.txt", kReport);
    std::string program = Fake("mailprogram", 0);
    Fake("xdg-mime", 0, "fake-mail.desktop\\n");
    dir_.Write("share/applications/fake-mail.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + program + " %u\n");
  }
  // shown_ is cleared so each call's messages are counted alone; the callback collects messages
  // instead of showing them.
  MailResult Mail(bool silent) {
    shown_.clear();
    return MailReport(kReport, "", silent, settings_, [this](const MailReportMessage& m) { shown_.push_back(m); });
  }
  bool ReportFileKept() { return access(settings_.ReportFileName.c_str(), F_OK) == 0; }

  ReporterSettings settings_;
  std::vector<MailReportMessage> shown_;
};

struct RouteCase {
  const char* what;
  bool silent;
  // MailViaMapi switches the mail-client route in this setup.
  bool mailClient, mailto;  // routes enabled
  int clientExit;           // xdg-email's exit status
  MailResult result;
  bool clientRuns, mailtoRuns;
  bool failureShown, reportKept;
};

class MailReportRoutes : public MailReportTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(MailReportRoutes, ClientThenMailtoThenTheFailureMessage) {
  const RouteCase& c = GetParam();
  settings_.MailViaMapi = c.mailClient;
  settings_.MailViaMailto = c.mailto;
  Fake("xdg-email", c.clientExit);
  EXPECT_EQ(Mail(c.silent), c.result);
  EXPECT_EQ(Ran("xdg-email"), c.clientRuns);
  // The mailto handler may start after MailReport returns, hence the poll; without it, 200 ms pass
  // before checking that it never ran.
  if (c.mailtoRuns) {
    ASSERT_TRUE(AwaitRun("mailprogram"));
    Args args = ArgsOf("mailprogram");
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].rfind("mailto:ops@example.test?subject=Brenvoll%20Admin%20exception%20report&body=date/time", 0), 0u);
  } else {
    usleep(200000);
    EXPECT_FALSE(Ran("mailprogram"));
  }
  if (c.clientRuns) {
    Args args = ArgsOf("xdg-email");
    // The client gets the default subject, the report as body, the report file as attachment and
    // the bare recipient.
    EXPECT_EQ(args, (Args{"--subject", "Brenvoll Admin exception report", "--body", kReport, "--attach",
                          settings_.ReportFileName, "ops@example.test"}));
  }
  ASSERT_EQ(shown_.size(), c.failureShown ? 1u : 0u);
  if (c.failureShown) {
    EXPECT_EQ(shown_[0].caption, "mail exception report");
    EXPECT_EQ(shown_[0].text, "Sorry, sending the mail didn't work.");
    EXPECT_TRUE(shown_[0].failed);
  }
  // Per the cases below, only delivery through the mail client deletes the report file; delivery
  // by mailto or no delivery keeps it.
  EXPECT_EQ(ReportFileKept(), c.reportKept);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, MailReportRoutes,
    testing::Values(
        RouteCase{"client_takes_it", false, true, true, 0, MailResult::Delivered, true, false, false, false},
        RouteCase{"no_client_then_mailto", false, true, true, 3, MailResult::Delivered, true, true, false, true},
        RouteCase{"mailto_only", false, false, true, 0, MailResult::Delivered, false, true, false, true},
        RouteCase{"nothing_enabled", false, false, false, 0, MailResult::NotDelivered, false, false, true, true},
        RouteCase{"silent_skips_client_and_mailto", true, true, true, 0, MailResult::NotDelivered, false, false,
                  false, true},
        RouteCase{"silent_never_starts_mailto", true, false, true, 0, MailResult::NotDelivered, false, false, false,
                  true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MailReportTest, NoHandlerAnywhereShowsTheFailureWithItsLineBreaks) {
  settings_.MailViaMapi = false;
  // %LF% in the failure text becomes a newline; the empty xdg-mime answer leaves mailto without a
  // handler, so the failure message is shown.
  settings_.TextMailFailed = "No mail.%LF%Try later.";
  Fake("xdg-mime", 0, "");
  EXPECT_EQ(Mail(false), MailResult::NotDelivered);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "No mail.\nTry later.");
}

class MailReportNetwork : public MailReportTest {
protected:
  void SetUp() override {
    if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
    // The client fake succeeds, so a fall-back from SMTP to the client shows up as a Delivered
    // result with xdg-email run.
    Fake("xdg-email", 0);
    settings_.MailViaSmtpServer = true;
    settings_.SmtpServer = LoopbackAddress(60);
    settings_.SmtpPort = 2525;
  }
};

TEST(IsOnline, NeedsAnInterfaceWithAddressAndADefaultRoute) {
  if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
  InOwnNetwork(false, [] { EXPECT_FALSE(IsOnline()); });
  InOwnNetwork(true, [] {
    EXPECT_TRUE(IsOnline());
    ASSERT_EQ(SpawnAndWait({"ip", "route", "del", "default"}), 0);
    EXPECT_FALSE(IsOnline());
  });
  // Lines use the layout of /proc/net/route: a default route needs destination 00000000 and flags
  // with both the up bit (1) and the gateway bit (2), so 0003 passes, 0002 fails, and a nonzero
  // destination fails.
  EXPECT_TRUE(HasDefaultRoute("Iface\tDestination\tGateway\tFlags\neth0\t00000000\t010200C0\t0003\n"));
  EXPECT_FALSE(HasDefaultRoute("Iface\tDestination\tGateway\tFlags\neth0\t00000000\t010200C0\t0002\n"));
  EXPECT_FALSE(HasDefaultRoute("Iface\tDestination\tGateway\tFlags\neth0\t000200C0\t00000000\t0001\n"));
}

TEST_F(MailReportNetwork, OfflineGoesStraightToTheMailClient) {
  settings_.MailViaMx = true;
  // Without a default route SMTP is skipped even though a server listens, and the client route
  // takes the report.
  InOwnNetwork(false, [this] {
    SmtpCapture server(LoopbackAddress(60), 2525);
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(Mail(false), MailResult::Delivered);
    EXPECT_TRUE(Ran("xdg-email"));
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_TRUE(shown_.empty());  // the mail client's own window is the only answer
  });
}

TEST_F(MailReportNetwork, OnlineSendsThroughTheServerAndDeletesTheReportFile) {
  InOwnNetwork(true, [this] {
    SmtpCapture server(LoopbackAddress(60), 2525);
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(Mail(false), MailResult::Delivered);
    EXPECT_FALSE(Ran("xdg-email"));
    auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The sender is built from the first recipient; part 1 is the attachment named after the
    // report file and carrying its text.
    EXPECT_EQ(messages[0]["headers"].toObject()["From"].toString(), "Faultbox <ops@example.test>");
    QJsonArray parts = messages[0]["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "report.txt");
    EXPECT_EQ(parts[1].toObject()["data"].toString().toStdString(), kReport);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "The mail was sent successfully.");
    EXPECT_FALSE(shown_[0].failed);
    // SMTP delivery deletes the report file, since DeleteBugReportAfterMail is set.
    EXPECT_FALSE(ReportFileKept());
  });
}

TEST_F(MailReportNetwork, SilentMailToTheMailExchanger) {
  settings_.MailViaMx = true;
  settings_.MailViaSmtpServer = false;
  settings_.MailRecipients = "ops@x.test";
  settings_.DeleteBugReportAfterMail = false;
  // The resolver file is written in the parent and selected inside the child, so the setting only
  // lives in the test's own network.
  std::string resolv = dir_.Write("resolv.conf", "nameserver " + LoopbackAddress(61) + "\n");
  InOwnNetwork(true, [&] {
    ScopedEnv conf("BRENVOLL_RESOLV_CONF", resolv);
    // The exchanger is named by its dotted address, so it is taken literally and no other resolver
    // is asked; the capture server listens on port 25 for it.
    Dnsmasq dns(LoopbackAddress(61), {"--mx-host=x.test," + LoopbackAddress(62) + ",10"});
    SmtpCapture exchanger(LoopbackAddress(62), 25);
    ASSERT_TRUE(dns.Started() && exchanger.Started());
    EXPECT_EQ(Mail(true), MailResult::Delivered);
    EXPECT_EQ(exchanger.Messages().size(), 1u);
    // Silent mode shows no message, and with DeleteBugReportAfterMail off the report file stays.
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(ReportFileKept());
  });
}
}  // namespace
