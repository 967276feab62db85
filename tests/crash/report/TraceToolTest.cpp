#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "report/ExpectInOrder.h"
#include "support/TempDir.h"

namespace {

// The target program running in a child process; killed when the test ends.
class Target {
public:
  explicit Target(const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(REPORT_TRACE_TARGET)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      alarm(30);  // a target left behind ends on its own
      execv(REPORT_TRACE_TARGET, argv.data());
      _exit(127);
    }
    close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~Target() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) fclose(output_);
  }
  // The next line the target prints ("" when it ended).
  std::string Line() {
    char line[256];
    return output_ && fgets(line, sizeof line, output_) ? line : "";
  }
  // The exit status, waiting at most seconds; -1 when it has not ended by then.
  int Wait(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return status;
      }
      usleep(100000);
    }
    return -1;
  }
  pid_t Pid() const { return pid_; }
  // Waits (at most 5 s) until the main thread sleeps in pause(), where the trace is to
  // find it, rather than still writing "ready".
  void AwaitPause() {
#ifdef __NR_pause
    const std::string prefix = std::to_string(__NR_pause) + " ";
    for (int i = 0; i < 500; ++i) {
      if (TempDir::Read("/proc/" + std::to_string(pid_) + "/syscall").starts_with(prefix)) return;
      usleep(10000);
    }
    ADD_FAILURE() << "the target does not reach pause()";
#endif
  }

private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

std::string RunCommand(const std::string& command, int& exitCode) {
  std::string output;
  FILE* pipe = popen(("timeout 20 " + command + " 2>&1").c_str(), "r");
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  exitCode = WEXITSTATUS(pclose(pipe));
  return output;
}

const std::vector<std::string> kFrozenHeader = {
    "date/time         : ", "\r\ncomputer name     : ", "\r\nuser name         : ",
    "\r\noperating system  : ", " build ", "\r\nsystem up time    : ", "\r\nprogram up time   : ",
    "\r\nphysical memory   : ", " MB (free/total)", "\r\nfree disk space   : (/) ",
    "\r\nprocess id        : $", "\r\nallocated memory  : ", "\r\ncommand line      : ",
    "\r\nexecutable        : report_trace_target\r\nexec. date/time   : ",
    "\r\nversion           : 1.103\r\nFaultbox version  : 2.7g\r\n"
    "exception message : The application seems to be frozen.\r\n\r\n"};

TEST(TraceToolTest, ReportOfAWaitingProgramNamesItsFramesAndThreads) {
  Target target({"wait", "--set", "ReportAllThreads=1", "--set", "ReportModules=1"});
  ASSERT_EQ(target.Line(), "ready\n");
  target.AwaitPause();
  int exitCode = 0;
  const std::string report = RunCommand(std::string(FBXTRACE) + " " + std::to_string(target.Pid()), exitCode);
  EXPECT_EQ(exitCode, 0) << report;
  ExpectInOrder(report, kFrozenHeader);
  EXPECT_EQ(report.find("exception class"), std::string::npos);
  ExpectInOrder(report, {"\r\n\r\nmain thread ($", "):", "ReportTargetLevel3", "ReportTargetLevel2",
                         "ReportTargetLevel1", "main", "\r\n\r\nreport worker ($",
                         ">> created by main thread ($", ") at:\r\n", "\r\n\r\nmodules:\r\n",
                         "report_trace_target", "libc.so.6 ", "\r\n\r\nhardware:"});  // Our frames with their unit and line.
  EXPECT_TRUE(std::regex_search(report, std::regex("report_trace_target TraceTarget +[0-9]+ "
                                                   "\\(anonymous namespace\\)::ReportTargetLevel3\\(\\)")))
      << report;
}

TEST(TraceToolTest, LimitCutsTheReport) {
  Target target({"wait"});
  ASSERT_EQ(target.Line(), "ready\n");
  int exitCode = 0;
  const std::string report = RunCommand(std::string(FBXTRACE) + " " + std::to_string(target.Pid()) + " 40", exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(report.size(), 40u) << report;  // 39 characters and the tool's line break
}

TEST(TraceToolTest, ProcessThatDoesNotAnswerIsLeftAlone) {
  int exitCode = 0;
  const std::string output = RunCommand(std::string(FBXTRACE) + " " + std::to_string(getpid()), exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(output.find("does not answer trace requests"), std::string::npos) << output;
}

struct CrashCase {
  const char* fault;
  const char* classLine;
  const char* innermostFrame;  // the fault's own frame: the raise point of an exception
};

class CrashReportTest : public testing::TestWithParam<CrashCase> {};

// The whole report of a fault on the main thread: the header, the exception thread's
// block with the chain from the fault out to the outermost handler, every other thread,
// the modules.
TEST_P(CrashReportTest, ReportShowsTheFaultingChainAndEveryThread) {
  TempDir folder;
  const std::string reportFile = folder.File("report.txt");
  Target target({GetParam().fault, "--set", "ShowExceptionBox=0", "--set", "SaveWithoutAsking=1", "--set",
                 "ReportFileName=" + reportFile, "--set", "ReportModules=1", "--set", "ReportAllThreads=1"});
  ASSERT_EQ(target.Line(), "ready\n");
  const int status = target.Wait(20);
  ASSERT_NE(status, -1) << "the program hung";
  const std::string report = TempDir::Read(reportFile);
  ExpectInOrder(report, {"date/time         : ", "\r\nFaultbox version  : 2.7g\r\n", GetParam().classLine,
                         "\r\n\r\nmain thread ($", "):", GetParam().innermostFrame,
                         "ReportTargetLevel2", "ReportTargetLevel1", "RunMainGuarded",
                         "\r\n\r\nreport worker ($", ">> created by main thread ($",
                         "\r\n\r\nmodules:\r\n", "\r\n\r\nhardware:"});
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashReportTest, testing::Values(
    CrashCase{"segv", "exception class   : EAccessViolation\r\n", "ReportTargetLevel3()\r\n"},
    CrashCase{"throw", "exception class   : EConvertError\r\nexception message : test message.",
              "ReportTargetLevel3() [clone .cold]\r\n"}),
    [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.fault); });

}  // namespace
