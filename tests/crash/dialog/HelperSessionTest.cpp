// The helper's session in process: the progress bar while the report is composed, then
// the dialog in its place; the answer on the connection.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "crash/dialog/ExceptionBox.h"
#include "crash/dialog/HelperSession.h"
#include "crash/dialog/ProgressWindow.h"

namespace {

// Fixture with a connected socket pair: ends_[0] plays the crashed process, and ends_[1] is handed
// to the session as both its input and its output.
class HelperSessionTest : public testing::Test {
protected:
  // A stream socketpair carries both directions on each end, so the session reads requests from
  // ends_[1] and writes its answer back on it.
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  void Send(HelperMessage tag, const std::string& body) {
    const std::string message = EncodeMessage(tag, body);
    // The whole message must go in one write; a short write fails the test here rather than
    // leaving the session waiting on a partial message.
    ASSERT_EQ(write(ends_[0], message.data(), message.size()), ssize_t(message.size()));
  }
  int ends_[2];
};

TEST_F(HelperSessionTest, ProgressGivesWayToTheDialog) {
  HelperSession session(ends_[1], ends_[1]);
  Send(HelperMessage::Progress, EncodeProgress(424));
  // The session reads from its end inside the event loop, so QTRY_VERIFY keeps processing events
  // until the progress window exists.
  QTRY_VERIFY(session.Progress() != nullptr);
  EXPECT_TRUE(session.Progress()->isVisible());
  // 424 per mille is expected to show as 42 percent.
  EXPECT_EQ(session.Progress()->Percent(), 42);
  EXPECT_EQ(session.Progress()->height(), 23);

  DialogRequest request;
  request.captions[Index(BoxButton::Continue)] = "continue application";
  Send(HelperMessage::Request, EncodeRequest(request));
  QTRY_VERIFY(session.Box() != nullptr);
  // The progress window is gone once the dialog has opened.
  EXPECT_EQ(session.Progress(), nullptr);
  EXPECT_TRUE(session.Box()->isVisible());

  QSignalSpy ended(&session, &HelperSession::Ended);
  QTest::keyClick(session.Box(), Qt::Key_Escape);
  // Ended is emitted synchronously during the Escape key press, exactly once.
  ASSERT_EQ(ended.count(), 1);
  char answer = 0;
  // The answer comes back as a single byte on the other end.
  ASSERT_EQ(read(ends_[0], &answer, 1), 1);
  EXPECT_EQ(answer, char(HelperAnswer::Continue));
}

}  // namespace
