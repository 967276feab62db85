// The freeze watcher in a real program: a main thread blocked past the timeout gets a
// freeze report and a dialog (FaultboxDialog) that closes by itself once the thread
// recovers, so the program ends normally; one that keeps answering gets neither.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace {

struct Case {
  const char* mode;
  bool reported;
};

class FreezeProgramTest : public testing::TestWithParam<Case> {};

TEST_P(FreezeProgramTest, ReportsOnlyARealFreeze) {
  TempDir dir;
  const std::string report = dir.File("exceptionreport.txt");
  // Without the dialog closing by itself the program would wait for its user: the
  // timeout turns that into a failure.
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen timeout 30 ") +
                              FREEZE_PROGRAM + " " + GetParam().mode + " " + report;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(!TempDir::Read(report).empty(), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreezeProgramTest,
                         testing::Values(Case{"hang", true}, Case{"busy", false}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The crash-test program with the figures: a main thread asleep for 6.5 s with a
// timeout of 5 s gets one freeze report; the dialog closes by itself when the thread
// wakes, and the program goes on.
TEST(FreezeCrashTest, SleepingMainThreadIsReportedOnce) {
  TempDir dir;
  const std::string report = dir.File("exceptionreport.txt"), output = dir.File("output.txt");
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen timeout 60 ") + FBXCRASHTEST +
                              " freeze --freeze-ms 6500 --set FreezeTimeoutMs=5000"
                              " --set SaveWithoutAsking=1 --set ReportFileName=" + report +
                              " >" + output;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(TempDir::Read(output).find("continued\n"), std::string::npos);
  const std::string saved = TempDir::Read(report);
  const size_t frozen = saved.find("The application seems to be frozen.");
  EXPECT_NE(frozen, std::string::npos);
  EXPECT_EQ(saved.find("The application seems to be frozen.", frozen + 1), std::string::npos);
}

}  // namespace
