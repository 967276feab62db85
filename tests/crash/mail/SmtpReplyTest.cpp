// Reading SMTP replies from scripted pieces, as a connection would deliver them.
#include <gtest/gtest.h>

#include <deque>

#include "crash/mail/SmtpReply.h"

namespace {
class ScriptedPieces : public ReplySource {
public:
  explicit ScriptedPieces(std::vector<std::string> pieces) : pieces_(pieces.begin(), pieces.end()) {}
  // Hands out the scripted pieces one per call, in order, and counts every call, including those
  // that find the script empty.
  std::optional<std::string> Receive() override {
    ++receives;
    // The reader treats an empty result as the end of waiting.
    if (pieces_.empty()) return std::nullopt;  // a time-out
    std::string piece = pieces_.front();
    pieces_.pop_front();
    return piece;
  }
  size_t Left() const { return pieces_.size(); }
  int receives = 0;

private:
  std::deque<std::string> pieces_;
};

struct ReplyCase {
  const char* what;
  std::vector<std::string> pieces;
  const char* code;
  bool ok;
  bool authLogin;
};

class SmtpReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(SmtpReplyTest, CodeLinesAndAuthLogin) {
  const ReplyCase& c = GetParam();
  ScriptedPieces source(c.pieces);
  bool authLogin = false;
  EXPECT_EQ(ReadSmtpReply(source, c.code, &authLogin), c.ok);
  EXPECT_EQ(authLogin, c.authLogin);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SmtpReplyTest,
    testing::Values(
        ReplyCase{"one line", {"220 ready\r\n"}, "220", true, false},
        ReplyCase{"other code", {"554 no\r\n"}, "220", false, false},
        ReplyCase{"only the code", {"250"}, "250", false, false},
        ReplyCase{"first piece only 25", {"25", "0 OK\r\n"}, "250", false, false},
        ReplyCase{"nothing arrives", {}, "250", false, false},
        ReplyCase{"lines in one piece",
                  {"250-host\r\n250-AUTH LOGIN PLAIN\r\n250 HELP\r\n"}, "250", true, true},
        ReplyCase{"auth with equals on a continuation line",
                  {"250-host\r\n250-AUTH=LOGIN PLAIN\r\n250 HELP\r\n"}, "250", true, true},
        ReplyCase{"auth plain only", {"250-host\r\n250-AUTH PLAIN\r\n250 OK\r\n"}, "250", true, false},
        ReplyCase{"login as last mechanism", {"250-AUTH PLAIN login\r\n250 OK\r\n"}, "250", true, true},
        ReplyCase{"login only as a word part", {"250-AUTH LOGINX XLOGIN\r\n250 OK\r\n"}, "250", true, false},
        ReplyCase{"auth on the first line", {"250 AUTH LOGIN\r\n"}, "250", true, true},
        ReplyCase{"lines in separate pieces",
                  {"250-host\r\n", "250-AUTH LOGIN\r\n", "250 HELP\r\n"}, "250", true, true},
        ReplyCase{"line cut inside a piece",
                  {"250-host\r\n250-AU", "TH LOGIN\r\n250 OK\r\n"}, "250", true, true},
        ReplyCase{"next line after few characters", {"250-host\r\n25", "0 OK\r\n"}, "250", true, false},
        ReplyCase{"next piece starts with another code", {"250-host\r\n", "554 no\r\n"}, "250", false, false},
        ReplyCase{"reply never ends", {"250-host\r\n"}, "250", false, false}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and '_', so the labels are changed to fit.
      for (char& c : name) if (!isalnum(uint8_t(c))) c = '_';
      return name;
    });

TEST(SmtpReply, AuthDetectionOnlyWhenAsked) {
  ScriptedPieces source({"250-AUTH LOGIN\r\n250 OK\r\n"});
  // Without a flag to set, the AUTH line is just part of the reply, and the reply is accepted.
  EXPECT_TRUE(ReadSmtpReply(source, "250"));
}

TEST(SmtpReply, LastLineEndsTheReadWithoutWaitingForMore) {
  ScriptedPieces source({"250 OK\r\n", "221 later\r\n"});
  EXPECT_TRUE(ReadSmtpReply(source, "250"));
  // The read stops at the line with a space after the code and does not fetch the next piece.
  EXPECT_EQ(source.Left(), 1u);
}

TEST(SmtpReply, APeerThatNeverEndsItsLineIsNotHeldForever) {
  std::vector<std::string> pieces(100, std::string(1024, 'x'));
  pieces.front().replace(0, 4, "250-");
  ScriptedPieces source(pieces);
  EXPECT_FALSE(ReadSmtpReply(source, "250"));
  // The reader gives up before the script runs out, instead of reading every piece until the
  // time-out.
  EXPECT_LT(source.receives, 100);
}
}  // namespace
