// Whole reports of the crash-test program, and a live trace of the program itself, each
// in a child process with a time bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "flow/ChildRun.h"
#include "report/ExpectInOrder.h"
#include "support/TempDir.h"

namespace {

// Every label this machine gives, in the report's order (the remote client and the
// language depend on the session and stand between them when present).
const std::vector<std::string> kLabels = {
    "date/time         : ", "\r\ncomputer name     : ", "\r\nuser name         : ",
    "\r\noperating system  : ", "\r\nsystem up time    : ", "\r\nprogram up time   : ",
    "\r\nprocessor", "\r\nphysical memory   : ", "\r\nfree disk space   : (/) ",
    "\r\ndisplay mode      : ", "\r\nprocess id        : $", "\r\nallocated memory  : ",
    "\r\ncommand line      : ", "\r\nexecutable        : fbxcrashtest\r\nexec. date/time   : ",
    "\r\nversion           : 1.103\r\nFaultbox version  : 2.7g\r\nexception class   : "};

// The crash-test chain, innermost first, each frame with its unit and line.
const std::regex kChain(
    "fbxcrashtest +CrashFaults +[0-9]+ CrashTestLevel5\\(.*\\r\\n"
    ".*fbxcrashtest +CrashFaults +[0-9]+ CrashTestLevel4\\(.*\\r\\n"
    ".*fbxcrashtest +CrashFaults +[0-9]+ CrashTestLevel3\\(.*\\r\\n"
    ".*fbxcrashtest +CrashFaults +[0-9]+ CrashTestLevel2\\(.*\\r\\n"
    ".*fbxcrashtest +CrashFaults +[0-9]+ CrashTestLevel1\\(");

struct ProgramCase {
  const char* fault;
  const char* thread;
  const char* classAndMessage;   // the end of the header
  const char* exceptionTitle;    // the start of the first block's title
  const char* handler;           // the frame that caught the fault, outside the chain
  bool createdByMain;
};

class ProgramReportTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramReportTest, WholeReportOfAFault) {
  const ProgramCase& c = GetParam();
  TempDir dir;
  const std::string reportFile = dir.File("report.txt");
  const ChildResult run = RunChild(
      {FBXCRASHTEST, c.fault, "--thread", c.thread, "--set", "ShowExceptionBox=0", "--set",
       "SaveWithoutAsking=1", "--set", "ReportFileName=" + reportFile, "--set", "ReportModules=1",
       "--set", "ReportAllThreads=1"},
      30000);
  ASSERT_FALSE(run.timedOut) << "hung; output: " << run.output;
  const std::string report = TempDir::Read(reportFile);
  ExpectInOrder(report, kLabels);
  ExpectInOrder(report, {c.classAndMessage, std::string("\r\n\r\n") + c.exceptionTitle});
  // The exception thread's block comes first and holds the chain of the fault, and the
  // line that tells who created the thread when the program did.
  const size_t firstBlock = report.find("\r\n\r\n");
  const std::string block = report.substr(firstBlock, report.find("\r\n\r\n", firstBlock + 4) - firstBlock);
  EXPECT_TRUE(std::regex_search(block, kChain)) << report;
  // Recorded at the raise: every frame out to the handler, through library code built
  // without frame pointers too.
  ExpectInOrder(block, {"CrashTestLevel1(", c.handler});
  if (c.createdByMain) {
    EXPECT_NE(block.find("\r\n>> created by main thread ($"), std::string::npos) << block;
  }
  ExpectInOrder(report, {"\r\n\r\nmain thread ($", "\r\n\r\nmodules:\r\n", "fbxcrashtest ",
                         "libQt6Core.so.6", "\r\n\r\nhardware:"});
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramReportTest, testing::Values(
    ProgramCase{"segv", "main", "exception class   : EAccessViolation", "main thread ($",
                "TApplication::notify(", false},
    ProgramCase{"throw", "qthread", "exception class   : Exception\r\nexception message : test message.",
                "thread $", "WrappedRun(", true}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.fault); });

// The program running on the offscreen platform, asked for a trace from outside.
TEST(ProgramTraceTest, MainThreadStandsInTheEventLoop) {
  TempDir home;
  const pid_t program = fork();
  if (program == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    alarm(60);  // a program left behind ends on its own
    execl(BRENVOLL_ADMIN, BRENVOLL_ADMIN, nullptr);
    _exit(127);
  }
  // The program answers once its reporter is installed and its window is up.
  ChildResult trace;
  for (int attempt = 0; attempt < 100; ++attempt) {
    trace = RunChild({FBXTRACE, std::to_string(program)}, 15000);
    if (trace.exited && trace.exitCode == 0 && trace.output.find("QEventLoop") != std::string::npos) break;
    usleep(100000);
  }
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  ASSERT_TRUE(trace.exited && trace.exitCode == 0) << trace.output;
  EXPECT_EQ(trace.output.find("exception class"), std::string::npos);
  const size_t main = trace.output.find("\r\n\r\nmain thread ($");
  ASSERT_NE(main, std::string::npos) << trace.output;
  const std::string mainBlock = trace.output.substr(main, trace.output.find("\r\n\r\n", main + 4) - main);
  EXPECT_NE(mainBlock.find("QEventLoop::exec"), std::string::npos) << mainBlock;
}

}  // namespace
