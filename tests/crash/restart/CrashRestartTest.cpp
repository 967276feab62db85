// Restart and close of crashing Qt programs through the handling flow, in child
// processes: automatically by the restart and close conditions, and from the dialog's
// countdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "restart/Generations.h"

namespace {

std::vector<std::string> Settings(std::initializer_list<const char*> fields) {
  std::vector<std::string> args;
  for (const char* field : fields) {
    args.push_back("--set");
    args.push_back(field);
  }
  return args;
}

// A program that faults on every start: restarted after each fault until the tenth
// exception within 30 s closes it, which counts the predecessors' exceptions too.
TEST(CrashRestartTest, HistoryCountsAcrossRestartsUntilTheCloseCondition) {
  TempDir dir;
  const Generations run = RunGenerations(
      CRASH_PROGRAM,
      Settings({"ShowExceptionBox=0", "RestartCondition=1", "CloseCondition=30"}), {}, dir);
  EXPECT_EQ(run.exitCodes, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 1}));
  ASSERT_EQ(run.lines.size(), 10u);
  for (size_t i = 0; i < run.lines.size(); ++i)
    EXPECT_EQ(run.lines[i], "restarted " + std::to_string(i));
}

struct Case {
  const char* name;
  std::vector<std::string> settings;
  std::vector<int> exitCodes;
  bool restarted;
};

const Case kCases[] = {
    {"RestartCondition", Settings({"ShowExceptionBox=0", "RestartCondition=1"}), {2, 0}, true},
    {"CloseCondition", Settings({"ShowExceptionBox=0", "CloseCondition=1"}), {1}, false},
    // The dialog counts down on restart, then on close, and presses the button.
    {"DialogRestarts", Settings({"RestartCondition=1", "CountdownSeconds=1"}), {2, 0}, true},
    {"DialogCloses", Settings({"CloseCondition=1", "CountdownSeconds=1"}), {1}, false},
};

class CrashTestRestartTest : public testing::TestWithParam<Case> {};

// fbxcrashtest's main thread faults; a restarted instance reports the history it took over.
TEST_P(CrashTestRestartTest, SegvOnTheMainThread) {
  TempDir dir;
  std::vector<std::string> args{"segv"};
  args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
  const Generations run = RunGenerations(FBXCRASHTEST, args, {}, dir);
  EXPECT_EQ(run.exitCodes, GetParam().exitCodes);
  EXPECT_EQ(run.output.find("restarted 1\n") != std::string::npos, GetParam().restarted)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashTestRestartTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without its dialog helper beside it the program acts as if the dialog got a close
// request: continue where the exception can continue, else close, else restart.
struct MissingHelperCase {
  const char* name;
  std::vector<std::string> settings;
  std::vector<int> exitCodes;
  const char* output;
};

const MissingHelperCase kMissingHelper[] = {
    {"Continues", {}, {0}, "continued\n"},
    {"ClosesWithoutContinue", Settings({"CaptionContinue="}), {1}, ""},
    {"RestartsWithoutContinueAndClose", Settings({"CaptionContinue=", "CaptionClose="}), {2, 0},
     "restarted 1\n"},
};

class MissingHelperTest : public testing::TestWithParam<MissingHelperCase> {};

TEST_P(MissingHelperTest, SegvOnAThreadThatMayContinue) {
  TempDir dir;
  // A copy alone in a folder of its own: no FaultboxDialog beside it.
  const std::string program = dir.File("fbxcrashtest");
  ASSERT_EQ(std::system(("cp " + std::string(FBXCRASHTEST) + " " + program).c_str()), 0);
  std::vector<std::string> args{"segv", "--thread", "stdthread"};
  args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
  const Generations run = RunGenerations(program.c_str(), args, {}, dir);
  EXPECT_EQ(run.exitCodes, GetParam().exitCodes);
  EXPECT_NE(run.output.find(GetParam().output), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingHelperTest, testing::ValuesIn(kMissingHelper),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
