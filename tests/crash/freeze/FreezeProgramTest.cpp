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

}  // namespace
