// FaultboxDialog as a process, driven through the crashed process's end of the
// connection. The user's part is played by the countdown and by recovery messages; a
// test that does not finish within 20 s is ended by the alarm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>

#include "crash/dialog/DialogHelper.h"
#include "crash/dialog/RunExceptionBox.h"
#include "crash/flow/ReporterSettings.h"

namespace {

DialogRequest CountingDown(bool close) {
  DialogRequest r;
  r.title = "\thelpertest";
  r.text = "An error occurred in the application.";
  r.report = "date/time : now\r\n";
  r.captions = {"", "", "", "show exception report", "continue application",
                "restart application", "close application"};
  (close ? r.closeConditionMet : r.restartConditionMet) = true;
  r.countdownSeconds = 1;
  return r;
}

class HelperProcessTest : public testing::Test {
protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    alarm(20);
    ASSERT_TRUE(helper_.Start(FAULTBOX_DIALOG));
  }
  void TearDown() override { alarm(0); }
  DialogHelper helper_;
};

TEST_F(HelperProcessTest, CountdownAnswersAfterProgress) {
  for (uint16_t perMille : {0, 400, 1000}) ASSERT_TRUE(helper_.SendProgress(perMille));
  ASSERT_TRUE(helper_.SendRequest(CountingDown(false)));
  EXPECT_EQ(helper_.AwaitAnswer(), HelperAnswer::Restart);
}

TEST_F(HelperProcessTest, CloseConditionAnswersClose) {
  ASSERT_TRUE(helper_.SendRequest(CountingDown(true)));
  EXPECT_EQ(helper_.AwaitAnswer(), HelperAnswer::Close);
}

// A freeze dialog ends as continued once the main thread answers again, also when the
// news comes before the dialog has opened.
TEST_F(HelperProcessTest, RecoveryClosesAFreezeDialog) {
  DialogRequest request = CountingDown(false);
  request.frozen = true;
  request.restartConditionMet = false;
  ASSERT_TRUE(helper_.SendRequest(request));
  ASSERT_TRUE(helper_.SendRecovered());
  EXPECT_EQ(helper_.AwaitAnswer(), HelperAnswer::Continue);
}

TEST(HelperProcessStartTest, MissingProgramDoesNotStart) {
  DialogHelper helper;
  EXPECT_FALSE(helper.Start("/nonexistent/FaultboxDialog"));
  EXPECT_FALSE(helper.Started());
}

// Without a request the helper leaves when its input ends, without an answer; bytes
// that are no message, or a request it cannot read, end it the same way.
TEST(HelperProcessEndTest, EndsWithoutAnswer) {
  const std::string unreadable = testing::TempDir() + "unreadable-request";
  std::ofstream(unreadable) << EncodeMessage(HelperMessage::Request, "too short");
  for (const std::string& input :
       {std::string("/dev/null"), std::string("/proc/self/cmdline"), unreadable}) {
    const std::string out = testing::TempDir() + "helper-answer";
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen timeout 20 ") +
                                FAULTBOX_DIALOG + " <" + input + " >" + out;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << input << " " << status;
    EXPECT_EQ(std::ifstream(out).peek(), EOF) << input;
  }
}

// The children a thread has started, as the kernel lists them.
std::string Children(pid_t thread) {
  std::ifstream list("/proc/self/task/" + std::to_string(thread) + "/children");
  std::string pids;
  std::getline(list, pids);
  return pids;
}

// A long report starts the helper for its progress bar; the dialog then opens in that
// same helper (here it counts down on continue, so RunExceptionBox returns), and no
// other helper is started meanwhile. Exit code 0 when so.
[[noreturn]] void ProgressThenDialog() {
  alarm(20);
  ReporterSettings settings = ProgramReporterSettings();
  settings.CountdownOnContinue = true;
  settings.CountdownSeconds = 1;
  UseReporterSettings(settings);
  const pid_t self = gettid();
  ShowReportProgress(100, false);
  if (!Children(self).empty()) _exit(3);  // no bar yet, no helper
  ShowReportProgress(300, true);
  const std::string helper = Children(self);
  if (helper.empty()) _exit(4);
  std::atomic<bool> done{false};
  std::atomic<bool> other{false};
  std::thread watch([&] {
    while (!done) {
      const std::string now = Children(self);
      if (!now.empty() && now != helper) other = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  BoxFacts facts;
  facts.report = "date/time : now\r\n";
  RunExceptionBox(facts);
  done = true;
  watch.join();
  _exit(other ? 5 : 0);
}

TEST(ReportProgressTest, DialogFollowsTheProgressInTheSameHelper) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EXIT(ProgressThenDialog(), testing::ExitedWithCode(0), "");
}

}  // namespace
