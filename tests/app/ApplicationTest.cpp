#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "app/Application.h"
#include "base/Exceptions.h"
#include "crash/flow/ExceptionHandlers.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/program/ExceptionFilterUnit.h"
#include "support/ScriptedDialogs.h"
#include "support/SilentReporterSettings.h"
#include "support/TempDir.h"

namespace {

// The main thread's part of a handler pass, run where the handling thread asks: the test
// thread waits for its request meanwhile, so the scripted dialogs are never used at once.
bool RunPassAtOnce(void (*pass)(void*), void* context) {
  pass(context);
  return true;
}

// The crash reporter's flow with the application's filter, saving reports silently.
class ErrorsGoToTheReporter : public testing::Test {
protected:
  void SetUp() override {
    UseReporterSettings(SilentReporterSettings(reportFile));
    RegisterExceptionFilter();
    SetMainThreadPassCall(&RunPassAtOnce);
    ASSERT_TRUE(StartHandlingThread());
  }
  void TearDown() override {
    StopHandlingThread();
    SetMainThreadPassCall(nullptr);
    ClearExceptionHandlers();
    UseReporterSettings(ProgramReporterSettings());
  }

  TempDir dir;
  const std::string reportFile = dir.File("report.txt");
};

// What reaches the user for each kind of error escaping a handler: the expected classes
// the plain box, an abort nothing, everything else a crash report.
TEST_F(ErrorsGoToTheReporter, EachKindOfError) {
  struct Case {
    const char* label;
    std::function<void()> raise;
    const char* box;
    const char* reportedClass;
  };
  const Case cases[] = {
      {"abort", [] { throw EAbort("stop"); }, nullptr, nullptr},
      {"conversion", [] { throw EConvertError("'x' is not a valid integer value"); },
       "'x' is not a valid integer value", nullptr},
      {"file creation", [] { throw EFCreateError("Cannot create file /x/a.cfg"); },
       "Cannot create file /x/a.cfg", nullptr},
      {"out of memory", [] { throw std::bad_alloc(); }, "std::bad_alloc", nullptr},
      {"profile write", [] { throw EIniFileException("Unable to write to /x/Brenvoll.ini"); },
       nullptr, "EIniFileException"},
      {"library error", [] { throw std::runtime_error("bad thing"); }, nullptr, "std::runtime_error"},
      {"not an exception class", [] { throw 42; }, nullptr, "int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedDialogs dialogs;
    if (c.box) dialogs.NextButton(DialogButton::Ok);
    std::remove(reportFile.c_str());
    GuardHandler(c.raise);
    if (c.box) {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].title, "Error...");
      EXPECT_EQ(dialogs.messages[0].text, c.box);
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
    }
    const std::string report = TempDir::Read(reportFile);
    if (c.reportedClass) {
      EXPECT_NE(report.find(std::string("exception class   : ") + c.reportedClass + "\r\n"),
                std::string::npos) << report;
    } else {
      EXPECT_EQ(report, "");
    }
  }
}

TEST_F(ErrorsGoToTheReporter, HandlerEndsAtTheError) {
  ScriptedDialogs dialogs;
  dialogs.NextButton(DialogButton::Ok);
  int steps = 0;
  GuardHandler([&] {
    ++steps;
    throw EConvertError("'x' is not a valid integer value");
    ++steps;
  });
  EXPECT_EQ(steps, 1);
}

}  // namespace
