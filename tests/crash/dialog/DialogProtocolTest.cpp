// The messages between the crashed process and the dialog helper.
#include <gtest/gtest.h>

#include "crash/dialog/DialogProtocol.h"

namespace {

// Every field gets a value unlike its default, including a negative countdown and the largest
// 32-bit signed size. The report and settings strings are built with explicit lengths so their
// embedded NUL bytes are kept.
DialogRequest Sample() {
  DialogRequest r;
  r.frozen = true;
  r.canContinue = false;
  r.restartConditionMet = true;
  r.countdownSeconds = -3;
  r.reportFileMaxSize = 0x7fffffff;
  r.title = "\tfbxcrashtest";
  r.text = "An error occurred in the application.";
  r.report = std::string("line 1\r\n\0line 2\r\n", 17);
  r.captions[Index(BoxButton::Close)] = "close application";
  r.reportFile = "/opt/brenvoll/exceptionreport.txt";
  r.reportFileRelative = true;
  r.settings = std::string("MailRecipients\0ops@example.test\0", 32);
  return r;
}

TEST(DialogProtocolTest, RequestSurvivesTheWire) {
  const DialogRequest sent = Sample();
  EXPECT_EQ(DecodeRequest(EncodeRequest(sent)), sent);
  // A default-built request must also come back equal, so empty strings and zero values are
  // encoded too.
  EXPECT_EQ(DecodeRequest(EncodeRequest(DialogRequest{})), DialogRequest{});
}

// Each prefix shorter than the whole body, the empty one included, is refused, and so is a body
// with one extra byte. Decoding therefore accepts only the exact length.
TEST(DialogProtocolTest, CutOrPaddedRequestIsRefused) {
  const std::string body = EncodeRequest(Sample());
  for (size_t cut : {size_t(0), size_t(1), size_t(12), body.size() - 1})
    EXPECT_FALSE(DecodeRequest(body.substr(0, cut))) << cut;
  EXPECT_FALSE(DecodeRequest(body + "x"));
}

// Messages arrive in pieces of any size, several at once, and come out whole and in order.
TEST(DialogProtocolTest, SplitterReassemblesDribbledMessages) {
  // Three framed messages are joined into one stream; the last has an empty body.
  const std::string stream = EncodeMessage(HelperMessage::Progress, EncodeProgress(250)) +
                             EncodeMessage(HelperMessage::Request, EncodeRequest(Sample())) +
                             EncodeMessage(HelperMessage::Recovered, "");
  // The stream is fed in 1-byte pieces, 7-byte pieces and all at once. Next is drained after each
  // Append, because a piece may complete no message or several.
  for (size_t piece : {size_t(1), size_t(7), stream.size()}) {
    MessageSplitter splitter;
    std::vector<std::pair<HelperMessage, std::string>> got;
    for (size_t at = 0; at < stream.size(); at += piece) {
      splitter.Append(std::string_view(stream).substr(at, piece));
      while (auto message = splitter.Next()) got.push_back(*message);
    }
    ASSERT_EQ(got.size(), 3u) << piece;
    EXPECT_EQ(got[0].first, HelperMessage::Progress);
    EXPECT_EQ(DecodeProgress(got[0].second), 250);
    EXPECT_EQ(got[1].first, HelperMessage::Request);
    EXPECT_EQ(DecodeRequest(got[1].second), Sample());
    EXPECT_EQ(got[2].first, HelperMessage::Recovered);
    EXPECT_FALSE(splitter.Broken());
  }
}

TEST(DialogProtocolTest, ForeignBytesBreakTheStream) {
  // Each five-byte sequence must yield no message and leave the splitter marked broken.
  for (std::string bytes : {std::string("\x09\0\0\0\0", 5), std::string("\x02\xff\xff\xff\xff", 5)}) {
    MessageSplitter splitter;
    splitter.Append(bytes);
    EXPECT_FALSE(splitter.Next());
    EXPECT_TRUE(splitter.Broken());
  }
}

}  // namespace
