// Every fault of the crash-test program on every kind of thread, each in a child process
// with a time bound: how the program ends, what it prints, and the reports in its report
// file. The program saves silently and shows no crash box; the filter's box is printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "support/TempDir.h"

namespace {

const char* const Kinds[] = {"main", "qthread", "qthread-loop", "stdthread", "pthread"};

enum class Ending { Continues, Closes, RunsOn };

struct Expectation {
  Ending ending;
  int reports;
  int threadsEnded;      // "thread ended ffffffffffffffff" lines
  std::string exceptionClass;  // of the first report, when there is one
  bool errorBox = false;
};

struct FaultCase {
  const char* fault;
  std::string exceptionClass;  // empty: no report
};

const FaultCase Faults[] = {
    {"segv", "EAccessViolation"},   {"segv-lib", "EAccessViolation"},
    {"fpe", "EDivByZero"},          {"ill", "EPrivilege"},
    {"bus", "EExternalException"},  {"abort", "EExternalException"},
    {"assert", "FbxException"},     {"stack-overflow", "EStackOverflow"},
    {"throw", "Exception"},         {"throw-std", "std::runtime_error"},
    {"eabort", ""},                 {"convert", ""},
    {"terminate", "FbxException"},  {"pure-virtual", "FbxException"},
    {"freeze", ""},                 {"two-threads", "EAccessViolation"},
    {"none", ""},
};

bool Fatal(const std::string& fault) {
  return fault == "abort" || fault == "assert" || fault == "terminate" || fault == "pure-virtual";
}

// A fault that goes through the signal handler's own path: outside the program's code,
// or a stack overflow. It cannot continue on the main thread and ends any other thread.
bool SignalPath(const std::string& fault) { return fault == "segv-lib" || fault == "stack-overflow"; }

// Faults raised inside the chain of named functions (depth 5): their report lists the
// chain as it was at the raise, although it was unwound before the report was made.
bool RaisedInTheChain(const std::string& fault) {
  return fault == "segv" || fault == "segv-lib" || fault == "fpe" || fault == "ill" ||
         fault == "bus" || fault == "throw" || fault == "throw-std" || fault == "two-threads";
}

// How the reporter handles each fault on each thread.
Expectation Expected(const std::string& fault, const std::string& kind, const std::string& cls) {
  const bool main = kind == "main";
  const bool loop = kind == "qthread-loop";
  Expectation e{Ending::Continues, cls.empty() ? 0 : 1, 0, cls};
  if (fault == "none") return {Ending::RunsOn, 0, 0, ""};
  if (Fatal(fault)) return {Ending::Closes, 1, 0, cls};
  if (fault == "freeze") return e;
  if (fault == "two-threads") {
    e.reports = 2;
    e.threadsEnded = loop ? 0 : 2;  // a Qt loop goes on after its handler ended
    return e;
  }
  if (SignalPath(fault)) {
    if (main) e.ending = Ending::Closes;
    else e.threadsEnded = 1;
    return e;
  }
  e.errorBox = fault == "convert";
  // A secondary thread's start routine ends when its exception escapes it; an event
  // handler of a Qt loop or of the main thread just ends, and the loop goes on.
  if (!main && !loop) e.threadsEnded = 1;
  return e;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

struct MatrixCase {
  FaultCase fault;
  const char* kind;
};

class CrashTestMatrix : public testing::TestWithParam<MatrixCase> {};

TEST_P(CrashTestMatrix, EndsAsTheReporterSays) {
  const MatrixCase& c = GetParam();
  const Expectation expected = Expected(c.fault.fault, c.kind, c.fault.exceptionClass);
  TempDir dir;
  const std::string reportFile = dir.File("reports/report.txt");
  const ChildResult run = RunChild(
      {FBXCRASHTEST, c.fault.fault, "--thread", c.kind, "--freeze-ms", "200", "--answer-boxes",
       "--set", "ShowExceptionBox=0", "--set", "SaveWithoutAsking=1", "--set",
       "ReportFileName=" + reportFile},
      expected.ending == Ending::RunsOn ? 1500 : 30000);
  const std::string reports = TempDir::Read(reportFile);

  switch (expected.ending) {
    case Ending::RunsOn:
      EXPECT_TRUE(run.timedOut) << "ended by itself: " << run.output;
      break;
    case Ending::Continues:
      ASSERT_FALSE(run.timedOut) << "hung; output: " << run.output;
      EXPECT_TRUE(run.exited && run.exitCode == 0) << "exit " << run.exitCode << " signal " << run.signal;
      EXPECT_NE(run.output.find("continued\n"), std::string::npos) << run.output;
      break;
    case Ending::Closes:
      ASSERT_FALSE(run.timedOut) << "hung; output: " << run.output;
      EXPECT_TRUE(run.exited && run.exitCode == 1) << "exit " << run.exitCode << " signal " << run.signal;
      EXPECT_EQ(run.output.find("continued"), std::string::npos) << run.output;
      break;
  }
  EXPECT_EQ(Count(run.output, "thread ended ffffffffffffffff\n"), expected.threadsEnded) << run.output;
  EXPECT_EQ(Count(run.output, "box: Error...: 'x' is not a valid integer value\n"),
            expected.errorBox ? 1 : 0) << run.output;
  EXPECT_EQ(Count(reports, "date/time         : "), expected.reports) << reports;
  if (expected.reports > 0) {
    EXPECT_NE(reports.find("exception class   : " + expected.exceptionClass + "\r\n"), std::string::npos)
        << reports;
  }
  if (RaisedInTheChain(c.fault.fault)) {
    EXPECT_NE(reports.find(" CrashTestLevel5("), std::string::npos) << reports;
    EXPECT_NE(reports.find(" CrashTestLevel1("), std::string::npos) << reports;
  }
}

std::vector<MatrixCase> AllCases() {
  std::vector<MatrixCase> cases;
  for (const FaultCase& fault : Faults) {
    for (const char* kind : Kinds) cases.push_back({fault, kind});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<MatrixCase>& info) {
  std::string name = std::string(info.param.fault.fault) + "_on_" + info.param.kind;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// A handling thread that never answers (it hangs in a handler) cannot keep a thread
// that faulted in the signal handler waiting for ever: a short report, made without the
// handling thread, goes to the report file and the program ends.
TEST(SignalPathGuard, StalledHandlingWritesTheShortReportAndEnds) {
  TempDir dir;
  const std::string reportFile = dir.File("report.txt");
  const ChildResult run = RunChild({FBXCRASHTEST, "segv-lib", "--thread", "pthread", "--stall-handling",
                                    "--set", "ShowExceptionBox=0", "--set", "ReportFileName=" + reportFile},
                                   20000);
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited && run.exitCode == 1) << "exit " << run.exitCode << " signal " << run.signal;
  const std::string report = TempDir::Read(reportFile);
  EXPECT_NE(report.find("exception class    : EAccessViolation\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("the exception handling did not answer"), std::string::npos) << report;
  EXPECT_EQ(Count(report, "date/time"), 1) << report;
}

// A Qt thread of the program with an event loop stops at its hold point while a request
// is handled (when threads are paused) and goes on afterwards.
struct HoldCase {
  const char* faultThread;
  bool pause;
};

class HeldQThread : public testing::TestWithParam<HoldCase> {};

int NumberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

TEST_P(HeldQThread, StopsWhileARequestIsHandledAndGoesOnAfter) {
  const HoldCase& c = GetParam();
  const ChildResult run =
      RunChild({FBXCRASHTEST, "throw", "--thread", c.faultThread, "--ticking-qthread", "--set",
                std::string("PauseThreads=") + (c.pause ? "1" : "0"), "--set", "ShowExceptionBox=0"},
               20000);
  ASSERT_FALSE(run.timedOut) << run.output;
  const int whileHandled = NumberAfter(run.output, "ticks while handled ");
  const int after = NumberAfter(run.output, "ticks after ");
  if (c.pause) {
    EXPECT_EQ(whileHandled, 0) << run.output;
  } else {
    EXPECT_GT(whileHandled, 0) << run.output;
  }
  EXPECT_GT(after, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Pausing, HeldQThread, testing::Values(
    HoldCase{"main", true}, HoldCase{"stdthread", true}, HoldCase{"main", false}),
    [](const testing::TestParamInfo<HoldCase>& info) {
      return std::string(info.param.faultThread) + (info.param.pause ? "_paused" : "_not_paused");
    });

INSTANTIATE_TEST_SUITE_P(EveryFaultOnEveryThread, CrashTestMatrix, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
