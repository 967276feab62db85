// Where the report file lies, how reports are appended to it and how it is cut back to
// its size limit.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "crash/flow/ReportFile.h"
#include "support/TempDir.h"

namespace {

struct Location {
  const char* nameTemplate;
  const char* executable;
  const char* path;
  bool relative;
};

class LocateReportFileTest : public testing::TestWithParam<Location> {};

TEST_P(LocateReportFileTest, NamesTheFile) {
  const Location& c = GetParam();
  ReportFileLocation location = LocateReportFile(c.nameTemplate, c.executable);
  EXPECT_EQ(location.path, c.path);
  EXPECT_EQ(location.relative, c.relative);
}

INSTANTIATE_TEST_SUITE_P(Names, LocateReportFileTest, testing::Values(
    Location{"exceptionreport.txt", "/opt/b/BrenvollAdmin", "/opt/b/exceptionreport.txt", true},
    Location{"logs/%appname%.txt", "/opt/b/BrenvollAdmin", "/opt/b/logs/BrenvollAdmin.txt", true},
    Location{"%APPNAME%-%AppName%.log", "/opt/b/fbx.test.bin", "/opt/b/fbx.test-fbx.test.log", true},
    Location{"/var/tmp/%appname%.txt", "/opt/b/BrenvollAdmin", "/var/tmp/BrenvollAdmin.txt", false},
    Location{"%appname", "/opt/b/BrenvollAdmin", "/opt/b/%appname", true},
    Location{"", "/opt/b/BrenvollAdmin", "/opt/b/", true}));

TEST(ReportFile, EachReportIsFollowedByAnEmptyLine) {
  TempDir dir;
  const std::string path = dir.File("sub/deeper/report.txt");  // folders created
  ASSERT_TRUE(AppendReportToFile(path, "first", 50000));
  ASSERT_TRUE(AppendReportToFile(path, "second", 50000));
  EXPECT_EQ(TempDir::Read(path), "first\r\n\r\nsecond\r\n\r\n");
}

TEST(ReportFile, LimitZeroOverwrites) {
  TempDir dir;
  const std::string path = dir.Write("report.txt", "old report\r\n\r\n");
  ASSERT_TRUE(AppendReportToFile(path, "new", 0));
  EXPECT_EQ(TempDir::Read(path), "new\r\n\r\n");
}

TEST(ReportFile, AFileHeldByAnotherWriterFailsTheSave) {
  TempDir dir;
  const std::string path = dir.Write("report.txt", "kept");
  int holder = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_FALSE(AppendReportToFile(path, "lost", 50000));
  ::close(holder);
  EXPECT_EQ(TempDir::Read(path), "kept");
}

TEST(ReportFile, AFolderInTheWayFailsTheSave) {
  TempDir dir;
  dir.Write("plain", "x");
  EXPECT_FALSE(AppendReportToFile(dir.File("plain/report.txt"), "r", 50000));
}

// The limit: the file is cut at the first "date/time" from which less than three
// quarters of the limit remain.
struct Cut {
  const char* name;
  const char* before;
  const char* report;
  int maxSize;
  const char* after;
};

class ReportFileCutTest : public testing::TestWithParam<Cut> {};

TEST_P(ReportFileCutTest, KeepsTheNewestPart) {
  const Cut& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("report.txt", c.before);
  ASSERT_TRUE(AppendReportToFile(path, c.report, c.maxSize));
  EXPECT_EQ(TempDir::Read(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(Limits, ReportFileCutTest, testing::Values(
    // 13 + 15 bytes stay within 28: no cut.
    Cut{"AtTheLimit", "date/time 1\r\n", "date/time 2", 28, "date/time 1\r\ndate/time 2\r\n\r\n"},
    // 32 bytes exceed 24; keep below 18: the second mark leaves 15.
    Cut{"OldestReportDropped", "date/time 1 abc\r\n", "date/time 2", 24,
        "date/time 2\r\n\r\n"},
    // A mark inside a line counts too.
    Cut{"MarkInsideALine", "date/time 1 abc\r\n", "exec. date/time", 24, "date/time\r\n\r\n"},
    // The first mark already leaves little enough: the text before it goes.
    Cut{"TextBeforeTheFirstMark", "0123456789012345678901234567890123\r\n", "date/time", 40,
        "date/time\r\n\r\n"},
    // No mark near enough to the end: the file stays large.
    Cut{"NoMarkNoCut", "date/time 1\r\n", "a long report without a mark", 20,
        "date/time 1\r\na long report without a mark\r\n\r\n"},
    // Negative limits never cut.
    Cut{"NegativeLimit", "date/time 1\r\n", "date/time 2", -1,
        "date/time 1\r\ndate/time 2\r\n\r\n"}),
    [](const testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

}  // namespace
