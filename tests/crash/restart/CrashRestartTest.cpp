// Restart and close of a crashing Qt program, through the handling flow: automatically
// by the restart and close conditions, and from the dialog's countdown.
#include <gtest/gtest.h>

#include "restart/Generations.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> exitCodes;
};

std::vector<std::string> Settings(std::initializer_list<const char*> fields, int stopAfter) {
  std::vector<std::string> args{"--stop-after", std::to_string(stopAfter)};
  for (const char* field : fields) {
    args.push_back("--set");
    args.push_back(field);
  }
  return args;
}

const Case kCases[] = {
    // Without the dialog: restarted after each fault until the tenth exception within
    // 30 s, which closes; the history counts the predecessors' exceptions.
    {"ConditionsWithoutDialog",
     Settings({"ShowExceptionBox=0", "RestartCondition=1", "CloseCondition=30"}, 1000),
     {2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
    // The dialog counts down on restart and presses it; the restarted program stops.
    {"DialogCountdownRestarts",
     Settings({"RestartCondition=1", "CountdownSeconds=1"}, 1), {2, 0}},
    // The dialog counts down on close.
    {"DialogCountdownCloses", Settings({"CloseCondition=1", "CountdownSeconds=1"}, 1), {1}},
};

class CrashRestartTest : public testing::TestWithParam<Case> {};

TEST_P(CrashRestartTest, GenerationsEndAsChosen) {
  TempDir dir;
  const Generations run = RunGenerations(CRASH_PROGRAM, GetParam().args, {}, dir);
  EXPECT_EQ(run.exitCodes, GetParam().exitCodes);
  ASSERT_EQ(run.lines.size(), GetParam().exitCodes.size());
  for (size_t i = 0; i < run.lines.size(); ++i)
    EXPECT_EQ(run.lines[i], "restarted " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashRestartTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
