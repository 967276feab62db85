// The handling flow end to end inside the test process: requests go through the pipe to
// the handling thread, which runs the handlers and saves the report. Endings that close
// the program run in child processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <thread>

#include "base/Exceptions.h"
#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReportException.h"
#include "crash/flow/ReporterSettings.h"
#include "support/SilentReporterSettings.h"
#include "support/TempDir.h"

namespace {

// Stands in for the application's filter: handles conversion errors.
void HandlesConvertErrors(ExceptionHandlerArgs& args) {
  if (args.object && args.object->InheritsFrom("EConvertError")) *args.handled = true;
}

void ClaimsItCanContinue(ExceptionHandlerArgs& args) { *args.canContinue = true; }

void PrintsTheReport(ExceptionHandlerArgs& args) { std::fputs(args.report->c_str(), stderr); }

std::atomic<int> active{0};
std::atomic<int> mostAtOnce{0};
void SlowHandler(ExceptionHandlerArgs&) {
  const int now = ++active;
  int seen = mostAtOnce;
  while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  --active;
}

class HandlingFlow : public testing::Test {
protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseReporterSettings(SilentReporterSettings(reportFile));
    ExceptionHistory().fill(0);
    ClearExceptionHandlers();
    AddExceptionHandler(&HandlesConvertErrors, SyncMode::HandlingThread, HandlerStage::BeforeReport);
    ASSERT_TRUE(StartHandlingThread());
  }
  void TearDown() override {
    StopHandlingThread();
    ClearExceptionHandlers();
    UseReporterSettings(ProgramReporterSettings());
  }

  TempDir dir;
  const std::string reportFile = dir.File("report.txt");
};

TEST_F(HandlingFlow, AnAbortIsSilentAndNotCounted) {
  EAbort abort("stop");
  ReportException(false, &abort, 0, true);
  EXPECT_EQ(ExceptionHistory()[0], 0);
  EXPECT_EQ(TempDir::Read(reportFile), "");
}

TEST_F(HandlingFlow, AHandledErrorMakesNoReportButIsCounted) {
  EConvertError error("'x' is not a valid integer value");
  ReportException(false, &error, 0, true);
  EXPECT_NE(ExceptionHistory()[0], 0);
  EXPECT_EQ(TempDir::Read(reportFile), "");
}

TEST_F(HandlingFlow, AnyOtherErrorIsReportedWithItsRaisePoint) {
  try {
    throw std::runtime_error("library failure");
  } catch (...) {
    ReportCurrentException(true);
  }
  const std::string report = TempDir::Read(reportFile);
  EXPECT_NE(report.find("exception class   : std::runtime_error\r\nexception message : library failure.\r\n"),
            std::string::npos) << report;
  // The thread's block starts at the raise point, in this program.
  EXPECT_TRUE(std::regex_search(report, std::regex("\r\n\r\nthread \\$[0-9a-f]+:[^\r]*\r\n[0-9a-f]+ flow_test ")))
      << report;
}

TEST_F(HandlingFlow, RequestsOfTwoThreadsAreHandledOneAfterTheOther) {
  AddExceptionHandler(&SlowHandler, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  mostAtOnce = 0;
  auto fail = [] {
    Exception error("at the same moment");
    ReportException(false, &error, 0, true);
  };
  std::thread first(fail);
  std::thread second(fail);
  first.join();
  second.join();
  EXPECT_EQ(mostAtOnce, 1);
  EXPECT_EQ(std::count(ExceptionHistory().begin(), ExceptionHistory().end(), 0), 8);
}

TEST_F(HandlingFlow, AHandlerCannotMakeAFatalErrorContinuable) {
  AddExceptionHandler(&ClaimsItCanContinue, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  EXPECT_EXIT(
      {
        Exception error("fatal");
        ReportException(false, &error, 0, false);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
}

// Reported (without a report box the report goes to standard error), then closed.
// The report is made (an observer shows it on standard error), then the program ends:
// the main thread's outermost handler cannot continue.
TEST_F(HandlingFlow, AnExceptionLeavingTheMainThreadsOutermostHandlerEndsTheProgram) {
  AddExceptionHandler(&PrintsTheReport, SyncMode::HandlingThread, HandlerStage::Observer);
  EXPECT_EXIT(
      {
        RunMainGuarded([](void*) -> int { throw Exception("nobody caught it"); }, nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "exception message *: nobody caught it");
}

TEST_F(HandlingFlow, CloseConditionClosesAtTheTenthWithinItsSecondsNotTheNinth) {
  ReporterSettings settings = CurrentReporterSettings();
  settings.CloseCondition = 30;
  settings.SaveWithoutAsking = false;
  UseReporterSettings(settings);
  EXPECT_EXIT(
      {
        Exception error("again");
        for (int i = 0; i < 9; ++i) ReportException(false, &error, 0, true);
        std::fprintf(stderr, "nine went on\n");
        ReportException(false, &error, 0, true);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "nine went on");
}

}  // namespace
