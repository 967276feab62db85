// Writes of the profile store: what changes in the file, what stays byte for byte, and
// failed writes that leave the old file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "base/Exceptions.h"
#include "profile/IniFile.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

// Reads a fixed fixture from the profile folder under BRENVOLL_TEST_DATA, so a test starts from
// known bytes and can derive its expected file from them.
std::string FixtureBytes(const std::string& name) {
  return TempDir::Read(std::string(BRENVOLL_TEST_DATA) + "/profile/" + name);
}

// Only the first occurrence of `from` is replaced; if `from` is absent, a nonfatal failure names
// it.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// Counts the folder's entries without descending into subfolders; tests use it to show that a
// write left no extra file beside the target.
size_t FilesIn(const std::string& folder) {
  auto entries = std::filesystem::directory_iterator(folder);
  return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

TEST(IniFileWrite, ChangesOnlyTheWrittenLine) {
  struct Case {
    const char* label;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // The cases show the matching rules: section and key match regardless of case ("s", "b" finds B
  // in [S]), the stored key keeps its spelling, the first duplicate key or section wins, untouched
  // lines keep their own line endings while the written line ends CR LF, and a value with outer
  // blanks is quoted.
  const Case cases[] = {
      {"new file", nullptr, "Defaults", "Repair", "1", "[Defaults]\r\nRepair=1\r\n"},
      {"existing key in the middle", "[S]\r\nA=1\r\nB=2\r\nC=3\r\n", "s", "b", "x",
       "[S]\r\nA=1\r\nB=x\r\nC=3\r\n"},
      {"blanked key keeps its name, loses its blanks", "[S]\r\n  Key = old \r\n", "S", "KEY", "new",
       "[S]\r\nKey=new\r\n"},
      {"missing key after the section's last line", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "N",
       "v", "[S]\r\nA=1\r\nN=v\r\n\r\n[T]\r\nB=2\r\n"},
      {"missing key in an empty section", "[S]\r\n[T]\r\n", "S", "N", "v",
       "[S]\r\nN=v\r\n[T]\r\n"},
      {"missing key at the end without a line break", "[S]\r\nA=1", "S", "N", "v",
       "[S]\r\nA=1\r\nN=v\r\n"},
      {"missing section appended", "; top\r\n[S]\r\nA=1\r\n", "T", "N", "v",
       "; top\r\n[S]\r\nA=1\r\n[T]\r\nN=v\r\n"},
      {"missing section after a last line without break", "[S]\r\nA=1", "T", "N", "v",
       "[S]\r\nA=1\r\n[T]\r\nN=v\r\n"},
      {"first duplicate key changes", "[S]\r\nD=1\r\nD=2\r\n", "S", "D", "3",
       "[S]\r\nD=3\r\nD=2\r\n"},
      {"first duplicate section takes the key", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "B", "3",
       "[S]\r\nA=1\r\nB=3\r\n[S]\r\nB=2\r\n"},
      {"LF lines kept, written line CR LF", "[S]\n  A=1\nB=2\n", "S", "B", "3",
       "[S]\n  A=1\nB=3\r\n"},
      {"CR lines kept", "[S]\rA=1\rB=2\r", "S", "A", "0", "[S]\rA=0\r\nB=2\r"},
      {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "2",
       "\xEF\xBB\xBF[S]\r\nA=2\r\n"},
      {"byte-order mark alone", "\xEF\xBB\xBF", "S", "A", "2", "\xEF\xBB\xBF[S]\r\nA=2\r\n"},
      {"value with inner blanks as given", "[S]\r\n", "S", "A", "x  y", "[S]\r\nA=x  y\r\n"},
      {"value with outer blanks in double quotes", "[S]\r\n", "S", "A", " x ",
       "[S]\r\nA=\" x \"\r\n"},
      {"empty key name", "[S]\r\n=old\r\n", "S", "", "new", "[S]\r\n=new\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir.File("w.ini");
    // Each case starts without a file, so no case depends on what the previous one wrote; a null
    // `before` tests creating the file.
    std::filesystem::remove(path);
    if (c.before != nullptr) {
      dir.Write("w.ini", c.before);
    }
    // The store is a temporary that is gone before the read below, so the comparison sees only
    // what reached the disk.
    TIniFile(path).WriteText(c.section, c.key, c.value);
    EXPECT_EQ(TempDir::Read(path), c.after) << c.label;
  }
}

// Reading trims blanks and takes off one pair of enclosing quotes: every value that a line
// can hold must still read back exactly as written.
TEST(IniFileWrite, EveryStorableValueReadsBackAsWritten) {
  // The values aim at the read-side trimming and quote removal: blanks or a tab at either end,
  // quotes of either kind at one or both ends, a lone quote, an empty pair, and a byte above 0x7F.
  const char* const values[] = {
      "plain", "", " lead", "trail\t", "\"quoted\"", "'single'", "\"", "'", "\"\"", "a\"",
      "\"a", "'a\"", " \"both\" ", "\"C:\\My Path\\x.exe\"", "in  side", "caf\xE9",
  };
  TempDir dir;
  const std::string path = dir.File("round.ini");
  for (const char* value : values) {
    SCOPED_TRACE(value);
    TIniFile(path).WriteText("S", "Key", value);
    // A fresh store reads the value back, so nothing kept by the writing store can make it look
    // right.
    EXPECT_EQ(TIniFile(path).ReadText("S", "Key", "default"), value);
    // The free functions take the path last; the same values must round-trip through them as well.
    WriteLongValue("S", "Long", value, path);
    EXPECT_EQ(ReadLongValue("S", "Long", "default", path), value);
  }
}

TEST(IniFileWrite, FixtureKeepsEveryOtherByte) {
  TempDir dir;
  std::string original = FixtureBytes("mixed.ini");
  std::string path = dir.Write("mixed.ini", original);
  TIniFile ini(path);
  // Section and key differ in case from the fixture; the line is rewritten with the file's
  // spelling (TimerInterval) and without its surrounding blanks.
  ini.WriteText("DEFAULTS", "timerinterval", "30");
  EXPECT_EQ(TempDir::Read(path), Replaced(original, "  TimerInterval = 15 \r\n", "TimerInterval=30\r\n"));
  // Help is missing from [Paths], so it is expected as a new line right after the line ending
  // "msaccess.exe\r\n", the last line of that section in the fixture.
  ini.WriteText("Paths", "Help", "x.hlp");
  EXPECT_EQ(ini.ReadText("Paths", "Help", ""), "x.hlp");
  // Both edits are applied to the original, so the first write must survive the second one.
  EXPECT_EQ(TempDir::Read(path),
            Replaced(Replaced(original, "  TimerInterval = 15 \r\n", "TimerInterval=30\r\n"),
                     "msaccess.exe\r\n", "msaccess.exe\r\nHelp=x.hlp\r\n"));
}

TEST(IniFileWrite, TypedWritesAndFlags) {
  // The format settings are process-wide and UseStartupDateSettings changes them, so they are
  // saved here and restored at the end; failed EXPECTs do not return early, so the restore still
  // runs.
  FormatSettings saved = ProcessFormatSettings();
  UseStartupDateSettings();
  TempDir dir;
  std::string path = dir.File("typed.ini");
  TIniFile ini(path);
  using namespace std::chrono;
  ini.WriteFlag("Defaults", "Repair", true);
  ini.WriteFlag("Defaults", "Scramble", false);
  ini.WriteNumber("Defaults", "Count", -42);
  // March 5, 2004 is expected as "2004/03/05": slash separators and zero-padded month and day.
  ini.WriteDateValue("Defaults", "Date", year{2004} / March / 5);
  // 09:05 is expected as "09:05:00", with the seconds written out.
  ini.WriteDateTimeValue("Defaults", "Stamp",
                         local_days{year{2004} / March / 5} + hours{9} + minutes{5});
  ini.WriteTimeValue("Defaults", "Time", hours{23} + minutes{59} + seconds{58});
  // 0.1 must come out as "0.1", not with the extra digits of its binary value.
  ini.WriteRealValue("Defaults", "Real", 0.1);
  // Keys appear in write order, each appended to the one section the first write created.
  EXPECT_EQ(TempDir::Read(path),
            "[Defaults]\r\nRepair=1\r\nScramble=0\r\nCount=-42\r\nDate=2004/03/05\r\n"
            "Stamp=2004/03/05 09:05:00\r\nTime=23:59:58\r\nReal=0.1\r\n");
  ProcessFormatSettings() = saved;
}

// Each store sees a write made after both were built, so neither may read from a copy taken at
// construction.
TEST(IniFileWrite, TwoStoresSeeEachOthersWrites) {
  TempDir dir;
  std::string path = dir.File("shared.ini");
  TIniFile first(path);
  TExInifile second(path);
  first.WriteText("S", "A", "1");
  EXPECT_EQ(second.ReadText("S", "A", ""), "1");
  second.WriteText("S", "A", "2");
  EXPECT_EQ(first.ReadText("S", "A", ""), "2");
}

TEST(IniFileWrite, RemoveSectionAndKey) {
  TempDir dir;
  // The file has a comment before the first [A], a comment and a blank line closing that section,
  // and a second [A] at the end.
  std::string path = dir.Write("r.ini", "; c\r\n[A]\r\nX=1\r\n; a\r\n\r\n[B]\r\nY=2\r\nZ=3\r\n[A]\r\nX=9\r\n");
  TIniFile ini(path);
  // Names are given in lower case; removing Y leaves the rest of [B] in place.
  ini.RemoveKey("b", "y");
  EXPECT_EQ(TempDir::Read(path), "; c\r\n[A]\r\nX=1\r\n; a\r\n\r\n[B]\r\nZ=3\r\n[A]\r\nX=9\r\n");
  // Only the first [A] goes, with every line up to the next header, including "; a" and the blank
  // line; "; c" before it and the later [A] stay.
  ini.RemoveSection("a");
  EXPECT_EQ(TempDir::Read(path), "; c\r\n[B]\r\nZ=3\r\n[A]\r\nX=9\r\n");
  ini.RemoveKey("Nowhere", "Z");
  ini.RemoveSection("Nowhere");
  EXPECT_EQ(TempDir::Read(path), "; c\r\n[B]\r\nZ=3\r\n[A]\r\nX=9\r\n");
  // Removals and Flush on a store whose file does not exist must not create the file.
  TIniFile missing(dir.File("missing.ini"));
  missing.RemoveSection("A");
  missing.RemoveKey("A", "X");
  missing.Flush();
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));
}

TEST(IniFileWrite, KeepsPermissionBitsAndWritesThroughLinks) {
  TempDir dir;
  std::string target = dir.Write("target.ini", "[S]\r\nA=1\r\n");
  // Mode 0640 would be lost if the write replaced the file with a newly created one.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::string link = dir.File("link.ini");
  // The link target is relative, so it resolves against the link's own folder.
  ASSERT_EQ(::symlink("target.ini", link.c_str()), 0);
  TIniFile(link).WriteText("S", "A", "2");
  struct stat info;
  // lstat looks at the link itself: the write must not replace the link with a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(TempDir::Read(target), "[S]\r\nA=2\r\n");
  // Two entries, link and target, so no temporary file is left.
  EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

// A write that cannot be done raises "Unable to write to <file>" from WriteText and
// nothing from WriteLongValue, and leaves the old file (or no file) as it was.
TEST(IniFileWrite, FailedWritesLeaveTheOldFile) {
  TempDir dir;
  // A regular file used as if it were a folder, so no path beneath it can be opened.
  std::string regular = dir.Write("plain.txt", "not a folder");
  struct Case {
    const char* label;
    std::string fileName;
    std::string section, key, value;
  };
  const std::string existing = dir.Write("keep.ini", "[S]\r\nA=1\r\n");
  // The last three cases name an existing writable file but pass text that would break the line
  // format (a line break, '=' in a key, ']' in a section); they must be refused just like an
  // unreachable path.
  const Case cases[] = {
      {"missing folder", dir.File("nowhere/settings.ini"), "S", "A", "1"},
      {"path through a regular file", regular + "/settings.ini", "S", "A", "1"},
      {"empty file name", "", "S", "A", "1"},
      {"value with a line break", existing, "S", "A", "2\r\n[Injected]"},
      {"key with =", existing, "S", "A=B", "2"},
      {"section with ]", existing, "S]", "A", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      TIniFile(c.fileName).WriteText(c.section, c.key, c.value);
      // Reached only when WriteText returns normally; any other exception class escapes the loop
      // and fails the test.
      ADD_FAILURE() << c.label << ": no error";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + c.fileName) << c.label;
    }
    // Called outside any try, so the same write through WriteLongValue must return without
    // raising.
    WriteLongValue(c.section, c.key, c.value, c.fileName);
    EXPECT_EQ(TempDir::Read(existing), "[S]\r\nA=1\r\n") << c.label;
    EXPECT_EQ(TempDir::Read(regular), "not a folder") << c.label;
    // Still only plain.txt and keep.ini: no folder and no temporary file was created.
    EXPECT_EQ(FilesIn(dir.Path()), 2u) << c.label;
  }
}

// A read-only configuration in a folder the writer may write: every write is refused the
// way a write to a missing folder is, and the file keeps its bytes, owner and mode.
TEST(IniFileWrite, ReadOnlyFileIsRefusedAndKept) {
  TempDir dir;
  const std::string original = "[S]\r\nA=1\r\n";
  const std::string path = WriteReadOnlyFile(dir, "locked.cfg", original);
  const int result = RunUnprivileged([&] {
    // These two are called outside any try, so they must return quietly on the locked file.
    WriteLongValue("S", "A", "2", path);
    TIniFile(path).RemoveKey("S", "A");
    int refused = 0;
    // The unary + turns each captureless lambda into a plain function pointer, so both have one
    // type and fit in a single initializer list.
    for (auto write : {+[](TIniFile& ini) { ini.WriteText("S", "A", "2"); },
                       +[](TIniFile& ini) { ini.RemoveSection("S"); }}) {
      try {
        TIniFile ini(path);
        write(ini);
      } catch (const EIniFileException& e) {
        // Only a refusal with exactly this message counts; any other outcome leaves the total
        // short of 2.
        refused += e.Message() == "Unable to write to " + path ? 1 : 0;
      }
    }
    return refused;
  });
  EXPECT_EQ(result, 2) << "both writes raise \"Unable to write to\" with the path";
  EXPECT_TRUE(ReadOnlyFileKept(path, original));
  // The folder is writable, so this shows that no temporary file was left beside the locked one.
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

// Runs in a child: a file-size limit stands in for a full disk (writes fail with EFBIG).
// Exits 0 when WriteLongValue is silent and WriteText raises the write error.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string& path) {
  // Without ignoring SIGXFSZ, writing past the limit would kill the process instead of failing the
  // write with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  // 64 bytes is above the 10-byte existing file but too small for the 500-character value, so only
  // the new write fails.
  limit.rlim_cur = limit.rlim_max = 64;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  WriteLongValue("S", "A", std::string(500, 'x'), path);
  try {
    TIniFile(path).WriteText("S", "A", std::string(500, 'x'));
  } catch (const EIniFileException& e) {
    // _exit ends the child at once with its code: 0 for the expected message, 2 for another
    // message, 1 below when nothing was raised.
    _exit(e.Message() == "Unable to write to " + path ? 0 : 2);
  }
  _exit(1);
}

TEST(IniFileWrite, FullDiskLeavesTheOldFile) {
  TempDir dir;
  const std::string original = "[S]\r\nA=1\r\n";
  std::string path = dir.Write("full.ini", original);
  // EXPECT_EXIT runs the function in a child process, so the lowered limit and the ignored signal
  // never reach the test process; the empty pattern accepts any stderr.
  EXPECT_EXIT(WriteUnderFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
  // Checked in the parent after the child has exited.
  EXPECT_EQ(TempDir::Read(path), original);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

}  // namespace
