/*
 * Tests the settings file shared by the main window and the scheduler. The main window keeps three
 * paths and the scheduler two values, all in the [Defaults] section, and a missing key reads as
 * its default. A write by either window must leave the other window's keys in place. A failed
 * write must raise an EIniFileException that names the file.
 */
#include "config/AppSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Exceptions.h"
#include "support/TempDir.h"

namespace {

TEST(AppSettings, NoFileGivesEveryDefaultAndCreatesNothing) {
  TempDir dir;
  const MainWindowSettings main = ReadMainWindowSettings(dir.Path());
  EXPECT_EQ(main.LastCfgPath, "");
  EXPECT_EQ(main.AccessPath, "");
  // The default is the file name joined directly to the application folder as given, so that
  // folder carries its final separator.
  EXPECT_EQ(main.BrenvollPath, dir.Path() + "Brenvoll.exe");
  const SchedulerSettings scheduler = ReadSchedulerSettings(dir.Path());
  EXPECT_EQ(scheduler.TimerInterval, "60");
  EXPECT_EQ(scheduler.StartTime, "01");
  // Reading alone leaves no file behind, which the empty read stands for.
  EXPECT_EQ(TempDir::Read(SettingsFilePath(dir.Path())), "");
}

TEST(AppSettings, ValuesFromTheFile) {
  struct Case {
    const char* label;
    const char* file;
    MainWindowSettings main;
    SchedulerSettings scheduler;
  };
  const Case cases[] = {
      {"empty values stay empty: the default is for a missing key only",
       "[Defaults]\r\nLastCfgPath=\r\nAccessPath=\r\nBrenvollPath=\r\nTimerInterval=\r\nStartTime=\r\n",
       {"", "", ""}, {"", ""}},
      {"blanks around values are dropped",
       "[Defaults]\r\nTimerInterval= 15 \r\nStartTime=\t03\r\nBrenvollPath= /opt/b.exe\r\n",
       {"", "", "/opt/b.exe"}, {"15", "03"}},
      {"names match without regard to case",
       "[defaults]\r\nLASTCFGPATH=C:\\cfg\\a.cfg\r\naccesspath=C:\\Office\\Msaccess.exe\r\n",
       {"C:\\cfg\\a.cfg", "C:\\Office\\Msaccess.exe", "<appdir>Brenvoll.exe"}, {"60", "01"}},
      {"a path picked with blanks loses its double quotes",
       "[Defaults]\r\nLastCfgPath=\"C:\\My Configs\\nightly.cfg\"\r\n",
       {"C:\\My Configs\\nightly.cfg", "", "<appdir>Brenvoll.exe"}, {"60", "01"}},
      {"another section is not read",
       "[Other]\r\nTimerInterval=5\r\n", {"", "", "<appdir>Brenvoll.exe"}, {"60", "01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.Write("Brenvoll.ini", c.file);
    std::string brenvollPath = c.main.BrenvollPath;
    // A leading <appdir> marker in an expected path becomes this case's temporary folder; 8 is the
    // marker's length.
    if (brenvollPath.rfind("<appdir>", 0) == 0) brenvollPath = dir.Path() + brenvollPath.substr(8);
    const MainWindowSettings main = ReadMainWindowSettings(dir.Path());
    EXPECT_EQ(main.LastCfgPath, c.main.LastCfgPath);
    EXPECT_EQ(main.AccessPath, c.main.AccessPath);
    EXPECT_EQ(main.BrenvollPath, brenvollPath);
    const SchedulerSettings scheduler = ReadSchedulerSettings(dir.Path());
    EXPECT_EQ(scheduler.TimerInterval, c.scheduler.TimerInterval);
    EXPECT_EQ(scheduler.StartTime, c.scheduler.StartTime);
  }
}

TEST(AppSettings, WritesInOrderAndLeaveTheOtherWindowsKeys) {
  TempDir dir;
  // The first main window write creates the file. The scheduler's write and the second main window
  // write must each keep the other's keys and the order of the lines.
  WriteMainWindowSettings(dir.Path(), {"", "\\Msaccess.exe", ""});
  WriteSchedulerSettings(dir.Path(), {" 15 ", "02"});
  WriteMainWindowSettings(dir.Path(), {"/cfg/a.cfg", "C:\\Office\\Msaccess.exe", "/opt/Brenvoll.exe"});
  EXPECT_EQ(TempDir::Read(SettingsFilePath(dir.Path())),
            "[Defaults]\r\n"
            "LastCfgPath=/cfg/a.cfg\r\n"
            "AccessPath=C:\\Office\\Msaccess.exe\r\n"
            "BrenvollPath=/opt/Brenvoll.exe\r\n"
            "TimerInterval=\" 15 \"\r\n"
            "StartTime=02\r\n");
  // A value with blanks at its ends is written in double quotes and comes back with its blanks.
  // Unquoted blanks, by contrast, are trimmed on reading.
  EXPECT_EQ(ReadSchedulerSettings(dir.Path()).TimerInterval, " 15 ") << "kept as the field held it";
}

TEST(AppSettings, FailedWriteRaisesWithTheSettingsFile) {
  TempDir dir;
  const std::string appDir = dir.File("missing/");
  // Both writers must meet the same failure here: a folder that does not exist.
  for (bool scheduler : {false, true}) {
    SCOPED_TRACE(scheduler ? "scheduler save" : "main window closing");
    try {
      if (scheduler) {
        WriteSchedulerSettings(appDir, {"60", "01"});
      } else {
        WriteMainWindowSettings(appDir, {"", "", ""});
      }
      ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + appDir + "Brenvoll.ini");
    }
  }
}

}  // namespace
