/*
 * Checks that ComposeHeader turns collected machine facts and the report's subject into header
 * lines in a fixed order, and that an absent or unwanted fact drops only its own line. FullFacts
 * supplies every fact and ExceptionSubject adds an exception, the frozen text and a version. The
 * table-driven cases start from both, change one field through a function pointer and then inspect
 * a single line. Sizes in the header use the user's decimal separator, so the expected text is
 * built at run time. The header's last line carries no line break.
 */
#include <gtest/gtest.h>

#include "crash/report/ReportHeader.h"
#include "crash/report/ReportFormat.h"

namespace {

// Every fact present, as a machine would give them.
THeaderFacts FullFacts() {
  THeaderFacts facts;
  // The last field appears as ", 120ms" after the time of day.
  facts.now = TLocalStamp{2004, 5, 6, 14, 3, 27, 120};
  facts.computerName = "buildhost";
  facts.wtsClientName = "10.0.0.7";
  facts.userName = "anna";
  facts.operatingSystem = "Debian GNU/Linux 12 (bookworm) build 6.1.0-18-amd64";
  facts.systemLanguage = "de_DE.UTF-8";
  facts.systemUpSeconds = 3725;
  facts.programUpMilliseconds = 61500;
  facts.processorName = "Xeon";
  facts.processorCount = 2;
  facts.freeMemoryBytes = 1536ull * 1024 * 1024 - 512 * 1024;  // half a MB counts up
  // This is just under half a MB above 4096 MB, so it rounds down to 4096, while the free value
  // above rounds up to 1536.
  facts.totalMemoryBytes = 4096ull * 1024 * 1024 + 512 * 1024 - 1;
  // Disks are listed in this order, each with its mount point in brackets and its size from
  // FormatSize.
  facts.freeDisks = {{"/", 13249974108ull}, {"/opt", 1048576}};
  facts.display = TDisplayMode{1920, 1080, 24};
  facts.processId = 0x1a4;
  facts.allocatedBytes = 1536;
  // The argument containing a blank is quoted in the command line line. The other arguments stay
  // bare.
  facts.commandLine = {"/opt/brenvoll/BrenvollAdmin", "--profile", "two words"};
  facts.executableName = "BrenvollAdmin";
  // With this time present the version line appears. Its minutes are shown, but not its seconds.
  facts.executableTime = TLocalStamp{2024, 1, 2, 3, 4, 0, 0};
  return facts;
}

THeaderSubject ExceptionSubject(TExceptionFacts exception) {
  THeaderSubject subject;
  subject.exception = std::move(exception);
  subject.textFrozen = "The application seems to be frozen.";
  subject.versionText = "1.103";
  return subject;
}

TEST(ReportHeaderTest, EveryLineInOrderWithPaddedLabels) {
  const std::string header = ComposeHeader(
      FullFacts(), ExceptionSubject({true, {"EAccessViolation", "EExternal", "Exception"}, "Access violation!!!"}));
  // FullFacts carries byte counts, and the header formats them with the separator of the running
  // user's locale, so the test reads that separator instead of fixing ',' or '.'.
  const char sep = UserDecimalSeparator();
  const std::string s(1, sep);
  EXPECT_EQ(header,
            "date/time         : 2004-05-06, 14:03:27, 120ms\r\n"
            "computer name     : buildhost\r\n"
            "wts client name   : 10.0.0.7\r\n"
            "user name         : anna\r\n"
            "operating system  : Debian GNU/Linux 12 (bookworm) build 6.1.0-18-amd64\r\n"
            "system language   : de_DE.UTF-8\r\n"
            "system up time    : 1 hour 2 minutes \r\n"
            "program up time   : 1 minute 1 second \r\n"
            "processors        : 2x Xeon\r\n"
            "physical memory   : 1536/4096 MB (free/total)\r\n"
            "free disk space   : (/) 12" + s + "33 GB (/opt) 1" + s + "00 MB\r\n"
            "display mode      : 1920x1080, 24 bit\r\n"
            "process id        : $1a4\r\n"
            "allocated memory  : 1" + s + "50 KB\r\n"
            "command line      : /opt/brenvoll/BrenvollAdmin --profile \"two words\"\r\n"
            "executable        : BrenvollAdmin\r\n"
            "exec. date/time   : 2024-01-02 03:04\r\n"
            "version           : 1.103\r\n"
            "Faultbox version  : 2.7g\r\n"
            "exception class   : EAccessViolation\r\n"
            "exception message : Access violation!.");
}

// Default facts with only an executable name leave out every other machine line and the version
// line, because no executable time is set. The class line ends the header without a message line.
TEST(ReportHeaderTest, MissingFactsLeaveOutTheirLinesOnly) {
  THeaderFacts facts;
  facts.executableName = "prog";
  EXPECT_EQ(ComposeHeader(facts, ExceptionSubject(FactsOfOtherObject("std::bad_cast"))),
            "executable        : prog\r\n"
            "Faultbox version  : 2.7g\r\n"
            "exception class   : std::bad_cast");
}

// Single lines of the header under one changed fact or setting.
struct LineCase {
  const char* name;
  // This is applied to the full facts and the exception subject before the header is composed.
  // Lambdas without captures convert to this plain function pointer.
  void (*change)(THeaderFacts&, THeaderSubject&);
  const char* label;     // the line's label, padded
  const char* expected;  // its whole line, or nullptr when it must be left out
};

class HeaderLineCaseTest : public testing::TestWithParam<LineCase> {};

TEST_P(HeaderLineCaseTest, Line) {
  THeaderFacts facts = FullFacts();
  THeaderSubject subject = ExceptionSubject({true, {"Exception"}, "m"});
  GetParam().change(facts, subject);
  // The appended line break gives the last line a '\r' as well, so the substring end found below
  // exists for every line.
  const std::string header = ComposeHeader(facts, subject) + "\r\n";
  // Searching for "\n" plus the label matches only at a line start, so the first line, which has
  // no preceding '\n', cannot be found this way. "processor" also matches the start of
  // "processors", so the full expected line is what tells the two apart.
  const size_t at = header.find(std::string("\n") + GetParam().label);
  if (GetParam().expected == nullptr) {
    EXPECT_EQ(at, std::string::npos) << header;
  } else {
    ASSERT_NE(at, std::string::npos) << header;
    // The found line runs from the character after the '\n' up to, and not including, the next
    // '\r'.
    EXPECT_EQ(header.substr(at + 1, header.find('\r', at) - at - 1), GetParam().expected);
  }
}

// Programme times below a second are shown in milliseconds. A single processor uses the singular
// label without a count. A command line of the program path alone is left out. A frozen subject
// drops the class line and uses the frozen text as its message.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderLineCaseTest, testing::Values(
    LineCase{"UpTimeBelowASecondInMilliseconds",
             [](THeaderFacts& f, THeaderSubject&) { f.programUpMilliseconds = 400; },
             "program up time", "program up time   : 400 milliseconds"},
    LineCase{"SystemUpTimeOfZeroLeftOut", [](THeaderFacts& f, THeaderSubject&) { f.systemUpSeconds = 0; },
             "system up time", nullptr},
    LineCase{"OneProcessor", [](THeaderFacts& f, THeaderSubject&) { f.processorCount = 1; },
             "processor", "processor         : Xeon"},
    LineCase{"NoProcessorName", [](THeaderFacts& f, THeaderSubject&) { f.processorName.clear(); },
             "processor", nullptr},
    LineCase{"NoParameters", [](THeaderFacts& f, THeaderSubject&) { f.commandLine.resize(1); },
             "command line", nullptr},
    LineCase{"CommandLineNotWanted", [](THeaderFacts&, THeaderSubject& s) { s.reportCommandLine = false; },
             "command line", nullptr},
    LineCase{"ProgramFileNotFoundHasNoVersion",
             [](THeaderFacts& f, THeaderSubject&) { f.executableTime.reset(); }, "version", nullptr},
    LineCase{"EmptyVersionText", [](THeaderFacts&, THeaderSubject& s) { s.versionText.clear(); },
             "version", nullptr},
    LineCase{"LocalSession", [](THeaderFacts& f, THeaderSubject&) { f.wtsClientName.clear(); },
             "wts client name", nullptr},
    LineCase{"OneDisk", [](THeaderFacts& f, THeaderSubject&) { f.freeDisks = {{"/", 512}}; },
             "free disk space", "free disk space   : (/) 512 Bytes"},
    LineCase{"MessageEqualToClassName",
             [](THeaderFacts&, THeaderSubject& s) { s.exception = FactsOfOtherObject("EWeird"); },
             "exception message", nullptr},
    LineCase{"MessageWithDot",
             [](THeaderFacts&, THeaderSubject& s) { s.exception.message = "Disk full."; },
             "exception message", "exception message : Disk full.."},
    LineCase{"FrozenHasNoClassLine", [](THeaderFacts&, THeaderSubject& s) { s.frozen = true; },
             "exception class", nullptr},
    LineCase{"FrozenMessage", [](THeaderFacts&, THeaderSubject& s) { s.frozen = true; },
             "exception message", "exception message : The application seems to be frozen."}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
