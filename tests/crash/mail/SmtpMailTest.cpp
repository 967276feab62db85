// The SMTP dialogue against the aiosmtpd capture server on loopback. Every message the
// server takes is parsed there by Python's email package; the tests read what it found.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <regex>

#include "LoopbackServers.h"
#include "crash/mail/SmtpMail.h"

namespace {
constexpr int kPort = 2525;

std::string Text(const QJsonValue& value) { return value.toString().toStdString(); }
std::string Header(const QJsonObject& message, const char* name) {
  return Text(message["headers"].toObject()[name]);
}

class SmtpMailTest : public testing::Test {
protected:
  void SetUp() override {
    // The capture server is a Python program, so without python3 the tests are skipped.
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  }
  SmtpServer Server(std::string account = "", std::string password = "") const {
    // Every test talks to the capture server on loopback address 40 and the same unprivileged
    // port.
    return SmtpServer{LoopbackAddress(40), account, password, kPort};
  }
  static SmtpMail Mail(std::string recipients = "ops@example.test") {
    // The From field holds a name before the bracketed address; its bare address is what MAIL FROM
    // sends.
    return SmtpMail{"Faultbox <ops@example.test>", recipients, "Bug report", "line one\r\nline two", ""};
  }
  TempDir files_;
};

TEST_F(SmtpMailTest, EmptyRecipientListMakesNoConnection) {
  SmtpCapture server(LoopbackAddress(40), kPort);
  ASSERT_TRUE(server.Started());
  // Nothing is left after cleaning the empty list, so the send fails before it connects, and the
  // server logs no command at all.
  EXPECT_FALSE(SendSmtpMail(Mail(""), Server()));
  EXPECT_TRUE(server.Messages().empty());
  EXPECT_EQ(server.Commands(), "");
}

TEST_F(SmtpMailTest, TwoRecipientsInOneDialogueOneRefused) {
  SmtpCapture server(LoopbackAddress(40), kPort, {.refuse = "nobody"});
  ASSERT_TRUE(server.Started());
  // One recipient is refused, but the send still succeeds because another one is taken.
  EXPECT_TRUE(SendSmtpMail(Mail("nobody@example.test; ops@example.test"), Server()));
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Only the accepted recipient gets the message, even though both were given in one dialogue.
  EXPECT_EQ(messages[0]["rcpt_tos"].toArray(), QJsonArray{"ops@example.test"});
  EXPECT_EQ(Text(messages[0]["mail_from"]), "ops@example.test");
  // The To header still names both recipients, joined with ',' inside one pair of brackets.
  EXPECT_EQ(Header(messages[0], "To"), "<nobody@example.test,ops@example.test>");
  EXPECT_EQ(Header(messages[0], "From"), "Faultbox <ops@example.test>");
}

TEST_F(SmtpMailTest, AllRecipientsRefusedFails) {
  SmtpCapture server(LoopbackAddress(40), kPort, {.refuse = "example"});
  ASSERT_TRUE(server.Started());
  EXPECT_FALSE(SendSmtpMail(Mail(), Server()));
  EXPECT_TRUE(server.Messages().empty());
  // With every RCPT refused no DATA is sent, but the dialogue still ends with QUIT.
  EXPECT_EQ(server.Commands(), "QUIT\n");
}

struct AuthCase {
  const char* what;
  SmtpOptions options;
  std::string account, password;
  bool delivered;
  // The server logs AUTH and QUIT commands, each followed by a newline.
  std::string commands;  // what the server logged
  // This default uses delivered, which is set before it in the same aggregate, so only the QUIT
  // case below has to give 1 itself.
  size_t messages = delivered ? 1 : 0;  // what the server took
};

class SmtpAuthTest : public SmtpMailTest, public testing::WithParamInterface<AuthCase> {};

TEST_P(SmtpAuthTest, AnnouncedMechanismsAndCredentials) {
  const AuthCase& c = GetParam();
  SmtpCapture server(LoopbackAddress(40), kPort, c.options);
  ASSERT_TRUE(server.Started());
  EXPECT_EQ(SendSmtpMail(Mail(), Server(c.account, c.password)), c.delivered);
  EXPECT_EQ(server.Messages().size(), c.messages);
  EXPECT_EQ(server.Commands(), c.commands);
}

// The server's LOGIN settings shared by the login, wrong password and default cases.
const SmtpOptions kLogin{.auth = "login", .account = "ops", .password = "s3cret"};
INSTANTIATE_TEST_SUITE_P(
    Auth, SmtpAuthTest,
    testing::Values(
        AuthCase{"no_auth_needed", {}, "", "", true, "QUIT\n"},
        AuthCase{"login", kLogin, "ops", "s3cret", true, "AUTH LOGIN\nQUIT\n"},
        AuthCase{"login_with_equals_on_continuation_line",
                 {.auth = "login-equals", .account = "ops", .password = "s3cret"}, "ops", "s3cret", true,
                 "AUTH LOGIN\nQUIT\n"},
        // aiosmtpd answers a wrong password not at all: the 7-second wait ends the step.
        AuthCase{"wrong_password", kLogin, "ops", "wrong", false, "AUTH LOGIN\nQUIT\n"},
        AuthCase{"only_plain_offered", {.auth = "plain-only", .account = "ops", .password = "s3cret"},
                 "ops", "s3cret", false, "QUIT\n"},
        AuthCase{"helo_only_without_account", {.heloOnly = true}, "", "", true, "QUIT\n"},
        AuthCase{"helo_only_with_account", {.auth = "login", .account = "ops", .password = "s3cret", .heloOnly = true},
                 "ops", "s3cret", false, "QUIT\n"},
        AuthCase{"quit_not_answered_221", {.quitReply = "250 Whatever"}, "", "", false, "QUIT\n", 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SmtpMailTest, MessageWithoutAttachments) {
  SmtpCapture server(LoopbackAddress(40), kPort);
  ASSERT_TRUE(server.Started());
  SmtpMail mail = Mail();
  // Dots at the start of a line and a bare \n check dot stuffing and line-end repair from start to
  // end.
  mail.body = "first\r\n.\r\n.\r\n..\r\n...\r\n.hidden\nlast";
  ASSERT_TRUE(SendSmtpMail(mail, Server()));
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject& m = messages[0];
  EXPECT_EQ(m["defects"].toInt(), 0);
  EXPECT_FALSE(m["multipart"].toBool());
  // A message with no attachments is sent as plain text, without MIME headers.
  EXPECT_FALSE(m["headers"].toObject().contains("MIME-Version"));
  EXPECT_EQ(Header(m, "Subject"), "=?ISO-8859-1?Q?Bug=20report?=");
  EXPECT_TRUE(std::regex_match(Header(m, "Date"),
                               std::regex(R"([1-9]\d? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d UT)")))
      << Header(m, "Date");
  EXPECT_TRUE(std::regex_match(Header(m, "Message-ID"), std::regex("<[0-9a-f]{16}@Faultbox>")));
  std::string raw = Text(m["raw"]);
  // The server undoes the dot stuffing, so the raw text must equal the body with \r\n line ends
  // plus one closing line end, placed right after the last header and a blank line.
  std::string expectedEnd = "Message-ID: " + Header(m, "Message-ID") +
                            "\r\n\r\nfirst\r\n.\r\n.\r\n..\r\n...\r\n.hidden\r\nlast\r\n";
  ASSERT_GE(raw.size(), expectedEnd.size());
  EXPECT_EQ(raw.substr(raw.size() - expectedEnd.size()), expectedEnd);
  // To is the first header line, as MessageHeader puts it.
  EXPECT_EQ(raw.rfind("To: ", 0), 0u);
}

TEST_F(SmtpMailTest, AttachmentsAsMimeParts) {
  std::string hundred;
  // Byte values i*7+3 wrap around the char range, which gives a mix of low, high and NUL bytes.
  for (int i = 0; i < 100; ++i) hundred += char(i * 7 + 3);
  std::string text = files_.Write("report.txt", "the report\r\n");
  std::string picture = files_.Write("Shot.PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\0'));
  std::string empty = files_.Write("empty.bin", "");
  std::string bytes = files_.Write("hundred.bin", hundred);
  std::string missing = files_.File("missing.txt");
  SmtpCapture server(LoopbackAddress(40), kPort);
  ASSERT_TRUE(server.Started());
  SmtpMail mail = Mail();
  // The missing file and the empty file are dropped, and the blanks around " | " are cut.
  mail.attachments = text + "|" + missing + " | " + picture + "|" + empty + "|" + bytes;
  ASSERT_TRUE(SendSmtpMail(mail, Server()));
  auto messages = server.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject& m = messages[0];
  EXPECT_EQ(m["defects"].toInt(), 0);
  EXPECT_TRUE(m["multipart"].toBool());
  EXPECT_EQ(Header(m, "MIME-Version"), "1.0");
  struct Part { const char* type; const char* name; std::string data; };
  // The body comes first as text/plain, then the attachments in list order.
  std::vector<Part> expected{{"text/plain", "", "line one\r\nline two"},
                             {"application/octet-stream", "report.txt", "the report\r\n"},
                             {"image/png", "Shot.PNG", TempDir::Read(picture)},
                             {"application/octet-stream", "hundred.bin", hundred}};
  QJsonArray parts = m["parts"].toArray();
  ASSERT_EQ(size_t(parts.size()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    QJsonObject part = parts[int(i)].toObject();
    EXPECT_EQ(Text(part["type"]), expected[i].type) << i;
    EXPECT_EQ(Text(part["filename"]), expected[i].name) << i;
    // The parsed data is text with one character per byte, so Latin-1 turns it back into the bytes
    // that were sent.
    EXPECT_EQ(part["data"].toString().toLatin1().toStdString(), expected[i].data) << i;
  }
  // 100 bytes: one line of 76 characters, one of 60 ending in "==", then the closing line.
  std::string raw = Text(m["raw"]);
  std::regex hundredLines("filename=\"hundred.bin\"\r\n\r\n([^\r]*)\r\n([^\r]*)\r\n--Faultbox_SMTP_Boundary--\r\n");
  std::smatch lines;
  ASSERT_TRUE(std::regex_search(raw, lines, hundredLines));
  EXPECT_EQ(lines[1].length(), 76);
  EXPECT_EQ(lines[2].length(), 60);
  EXPECT_EQ(lines[2].str().substr(58), "==");
  // The empty file is left out completely, not even named in a part header.
  EXPECT_EQ(raw.find("empty.bin"), std::string::npos);
}

TEST_F(SmtpMailTest, WithoutServerOneDialoguePerRecipientWithItsMailExchanger) {
  if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
  // The mail exchangers are named by their dotted loopback addresses; port 25 as always.
  Dnsmasq dns(LoopbackAddress(41), {"--mx-host=x.test," + LoopbackAddress(42) + ",10",
                                    "--mx-host=y.test," + LoopbackAddress(43) + ",10"});
  SmtpCapture x(LoopbackAddress(42), 25);
  SmtpCapture y(LoopbackAddress(43), 25);
  ASSERT_TRUE(dns.Started() && x.Started() && y.Started());
  ScopedEnv resolv("BRENVOLL_RESOLV_CONF", files_.Write("resolv.conf", "nameserver " + LoopbackAddress(41) + "\n"));
  // Points the DNS roots at another loopback address, where no server is started here.
  ScopedEnv roots("BRENVOLL_DNS_ROOTS", LoopbackAddress(249));
  // A recipient with no mail exchanger does not fail the send while others are delivered.
  EXPECT_TRUE(SendSmtpMail(Mail("a@x.test, b@y.test ;c@nowhere.test"), SmtpServer{}));
  auto atX = x.Messages(), atY = y.Messages();
  ASSERT_EQ(atX.size(), 1u);
  ASSERT_EQ(atY.size(), 1u);
  EXPECT_EQ(atX[0]["rcpt_tos"].toArray(), QJsonArray{"a@x.test"});
  // Each exchanger gets its own dialogue, so the To header names only its own recipient.
  EXPECT_EQ(Header(atY[0], "To"), "<b@y.test>");
  // With no recipient delivered, the send fails.
  EXPECT_FALSE(SendSmtpMail(Mail("c@nowhere.test"), SmtpServer{}));
}
}  // namespace
