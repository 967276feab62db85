/*
 * Tests the compaction job file. It covers how the list of database paths is joined with | and
 * quoted, and which lists and passwords are refused before the file changes. It also covers the
 * length limits on reading, the scrambled password, and how a write keeps a hand-edited file's
 * other lines. Failure cases start from a file set up beforehand and check that it is left as it
 * was. The full-disk cases run in a child process under a file-size limit.
 */
#include "config/CompactionConfig.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "support/TempDir.h"

namespace {

using Entries = std::vector<std::string>;

// Writes job.cfg with a [Defaults] header and returns its path. The given lines must end in CRLF
// themselves.
std::string ConfigFile(const TempDir& dir, const std::string& defaultsLines) {
  return dir.Write("job.cfg", "[Defaults]\r\n" + defaultsLines);
}

TEST(CompactionConfigList, WrittenEntriesAndWhatComesBack) {
  struct Case {
    const char* label;
    Entries written;
    const char* line;  // the CompactFiles line in the file
    Entries read;
  };
  // Each entry is followed by |. In the third case the whole value is wrapped in double quotes.
  // The byte 0xE9 is not valid UTF-8 on its own, yet it passes through unchanged both ways.
  const Case cases[] = {
      {"two paths, each followed by |", {"C:\\db\\one.mdb", "C:\\db\\two.mdb"},
       "CompactFiles=C:\\db\\one.mdb|C:\\db\\two.mdb|", {"C:\\db\\one.mdb", "C:\\db\\two.mdb"}},
      {"empty list", {}, "CompactFiles=", {}},
      {"inner blanks and a leading single quote", {"'s db.mdb", "/data/caf\xE9.mdb"},
       "CompactFiles=\"'s db.mdb|/data/caf\xE9.mdb|\"", {"'s db.mdb", "/data/caf\xE9.mdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    CompactionConfig config;
    config.CompactFiles = c.written;
    WriteCompactionConfig(dir.File("job.cfg"), config);
    EXPECT_NE(TempDir::Read(dir.File("job.cfg")).find(std::string(c.line) + "\r\n"), std::string::npos);
    EXPECT_EQ(ReadCompactionConfig(dir.File("job.cfg")).CompactFiles, c.read);
  }
}

// A list that would read back different is refused whole, naming the path, and the file
// stays as it was: the list format has no escapes.
TEST(CompactionConfigList, PathsTheListCannotHoldAreRefused) {
  struct Case {
    Entries written;
    const char* named;  // the path the message names
  };
  // Each of these paths would read back changed. A double quote or | breaks the entries, blanks at
  // the ends or enclosing quotes are stripped, an empty entry ends the list, and a line break
  // splits the line.
  const Case cases[] = {
      {{"/data/it\"s.mdb", "/data/b.mdb", "/data/c.mdb"}, "/data/it\"s.mdb"},
      {{"/data/a.mdb", "/data/a|b.mdb"}, "/data/a|b.mdb"},
      {{" x.mdb "}, " x.mdb "},
      {{"\"q.mdb\""}, "\"q.mdb\""},
      {{"a.mdb", "", "b.mdb"}, ""},
      {{"x.mdb\t"}, "x.mdb\t"},
      {{"new\nline.mdb"}, "new\nline.mdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    TempDir dir;
    const std::string path = ConfigFile(dir, "CompactFiles=old.mdb|\r\n");
    CompactionConfig config;
    config.CompactFiles = c.written;
    try {
      WriteCompactionConfig(path, config);
      ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& e) {
      // The message names the first path the list cannot hold, between the words such as and a
      // full stop.
      EXPECT_NE(e.Message().find(std::string("such as ") + c.named + "."), std::string::npos)
          << e.Message();
    }
    // The check comes before any write, so the old content is untouched.
    EXPECT_EQ(TempDir::Read(path), "[Defaults]\r\nCompactFiles=old.mdb|\r\n");
  }
}

TEST(CompactionConfigList, ListLongerThanALongValueIsRefused) {
  TempDir dir;
  CompactionConfig config;
  // 400 entries of 100 characters plus a | each make 40400 characters, more than a value may hold;
  // no file is created either.
  config.CompactFiles.assign(400, std::string(100, 'p'));
  EXPECT_THROW(WriteCompactionConfig(dir.File("job.cfg"), config), EIniFileException);
  EXPECT_FALSE(std::filesystem::exists(dir.File("job.cfg")));
  // 324 * 101 = 32724 characters, within the 32768 the reader keeps.
  config.CompactFiles.resize(324);  // 324 * 101 characters fit
  WriteCompactionConfig(dir.File("job.cfg"), config);
  EXPECT_EQ(ReadCompactionConfig(dir.File("job.cfg")).CompactFiles, config.CompactFiles);
}

TEST(CompactionConfigList, HandWrittenValues) {
  struct Case {
    const char* label;
    const char* value;
    Entries read;
  };
  // Reading splits at each | outside double quotes. So a value without the final | still gives
  // both entries, while an entry of blanks alone stops the reading there.
  const Case cases[] = {
      {"without the final |", "a.mdb|b.mdb", {"a.mdb", "b.mdb"}},
      {"a field of blanks ends the list", "a.mdb|   |b.mdb|", {"a.mdb"}},
      {"a quoted | belongs to the entry", "\"a|b.mdb\"|c.mdb|", {"a|b.mdb", "c.mdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = ConfigFile(dir, std::string("CompactFiles=") + c.value + "\r\n");
    EXPECT_EQ(ReadCompactionConfig(path).CompactFiles, c.read);
  }
}

TEST(CompactionConfigList, ValueBeyond32768CharactersIsCut) {
  // 400 entries of 100 characters and a "|": the 325th entry is cut after 44 characters.
  const std::string entry(100, 'p');
  std::string value;
  for (int i = 0; i < 400; ++i) value += entry + "|";
  TempDir dir;
  const Entries read = ReadCompactionConfig(ConfigFile(dir, "CompactFiles=" + value + "\r\n")).CompactFiles;
  // The cut falls inside an entry, which is kept in part rather than dropped: 324 whole entries
  // and one piece.
  ASSERT_EQ(read.size(), 325u);
  EXPECT_EQ(read[323], entry);
  EXPECT_EQ(read[324], std::string(32768 - 324 * 101, 'p'));
}

TEST(CompactionConfig, TextsBeyond2047CharactersAreCut) {
  TempDir dir;
  CompactionConfig config;
  config.Description = std::string(3000, 'd');
  WriteCompactionConfig(dir.File("job.cfg"), config);
  // Writing the 3000 characters succeeds; only the value read back is limited to 2047.
  EXPECT_EQ(ReadCompactionConfig(dir.File("job.cfg")).Description, std::string(2047, 'd'));
}

TEST(CompactionConfig, NewFileHoldsTheLinesInWriteOrder) {
  CompactionConfig config;
  config.CompactFiles = {"C:\\db\\one.mdb"};
  config.AccessPath = "C:\\Office\\Msaccess.exe";
  config.Description = "Nightly";
  config.Repair = true;
  config.Workgroup = "C:\\sec\\system.mdw";
  config.Login = "admin";
  config.Password = "abc";
  config.Encrypt = true;
  config.LaunchFile = "C:\\report.txt";
  TempDir dir;
  WriteCompactionConfig(dir.File("job.cfg"), config);
  // The keys come in this fixed order, Encrypt before Password, and booleans are stored as 1. With
  // Encrypt set, each password byte is raised by PasswordShift, so abc is stored as fgh.
  EXPECT_EQ(TempDir::Read(dir.File("job.cfg")),
            "[Defaults]\r\n"
            "CompactFiles=C:\\db\\one.mdb|\r\n"
            "AccessPath=C:\\Office\\Msaccess.exe\r\n"
            "Description=Nightly\r\n"
            "Repair=1\r\n"
            "Workgroup=C:\\sec\\system.mdw\r\n"
            "Login=admin\r\n"
            "Encrypt=1\r\n"
            "Password=fgh\r\n"
            "LaunchFile=C:\\report.txt\r\n");

  const CompactionConfig read = ReadCompactionConfig(dir.File("job.cfg"));
  EXPECT_EQ(read.CompactFiles, config.CompactFiles);
  // AccessPath is written, but ReadCompactionConfig returns it empty. ReadConfiguredAccessPath is
  // the way to get it back.
  EXPECT_EQ(read.AccessPath, "") << "the editor shows its own Access path";
  EXPECT_EQ(read.Description, config.Description);
  EXPECT_TRUE(read.Repair);
  EXPECT_EQ(read.Workgroup, config.Workgroup);
  EXPECT_EQ(read.Login, config.Login);
  EXPECT_EQ(read.Password, "abc");
  EXPECT_TRUE(read.Encrypt);
  EXPECT_EQ(read.LaunchFile, config.LaunchFile);
  EXPECT_EQ(ReadConfiguredAccessPath(dir.File("job.cfg")), config.AccessPath);
}

TEST(CompactionConfig, ExistingFileKeepsItsOtherLines) {
  TempDir dir;
  // BRENVOLL_TEST_DATA holds the fixture files. The rewritten file must match the expected copy
  // byte for byte, so whatever else the hand-edited file holds must survive the write.
  const std::string path = dir.Write(
      "job.cfg", TempDir::Read(BRENVOLL_TEST_DATA "/config/hand-edited.cfg"));
  CompactionConfig config = ReadCompactionConfig(path);
  config.Description = "changed";
  WriteCompactionConfig(path, config);
  EXPECT_EQ(TempDir::Read(path), TempDir::Read(BRENVOLL_TEST_DATA "/config/hand-edited.rewritten.cfg"));
}

TEST(CompactionConfig, MissingFileAndEmptyPathReadAsNewConfiguration) {
  TempDir dir;
  // An empty path reads like a missing file: the defaults, without an error.
  for (const std::string& path : {dir.File("none.cfg"), std::string()}) {
    SCOPED_TRACE("path '" + path + "'");
    const CompactionConfig read = ReadCompactionConfig(path);
    EXPECT_TRUE(read.CompactFiles.empty());
    EXPECT_EQ(read.Description, "");
    EXPECT_FALSE(read.Repair);
    EXPECT_FALSE(read.Encrypt);
    EXPECT_EQ(read.Password, "");
  }
}

// The folder grows in 41-character steps until its path passes 200 characters, so the job file's
// full path is longer than 144. The list must still come back whole.
TEST(CompactionConfig, PathLongerThan144CharactersKeepsTheList) {
  TempDir dir;
  std::string folder = dir.Path();
  while (folder.size() < 200) {
    folder += std::string(40, 'f') + "/";
    std::filesystem::create_directory(folder);
  }
  CompactionConfig config;
  config.CompactFiles = {"a.mdb"};
  WriteCompactionConfig(folder + "job.cfg", config);
  EXPECT_EQ(ReadCompactionConfig(folder + "job.cfg").CompactFiles, config.CompactFiles);
}

TEST(PasswordScrambling, EveryCodeComesBackAndLengthIsKept) {
  std::string all;
  // All 256 byte values in order. The first scrambles to PasswordShift and the last to one less,
  // so scrambling adds the shift modulo 256 and unscrambling undoes it byte for byte.
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  const std::string scrambled = ScramblePassword(all);
  ASSERT_EQ(scrambled.size(), all.size());
  EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), PasswordShift);
  EXPECT_EQ(static_cast<unsigned char>(scrambled[255]), PasswordShift - 1) << "wraps modulo 256";
  EXPECT_EQ(UnscramblePassword(scrambled), all);
}

TEST(PasswordScrambling, StoredFormAndWhatComesBack) {
  enum Outcome { Survives, Refused };
  struct Case {
    const char* label;
    std::string password;
    bool encrypt;
    std::string line;  // the Password line in the file
    Outcome outcome;
  };
  // Bytes that the shift turns into a line break or a blank, used to build passwords whose stored
  // form needs care.
  const std::string toNewline(1, static_cast<char>('\n' - PasswordShift));
  const std::string toBlank(1, static_cast<char>(' ' - PasswordShift));
  // A stored form with blanks at an end, or with enclosing quotes, is written in double quotes and
  // survives. A stored form holding a line break or NUL (the last case's byte plus the shift wraps
  // to 0) is refused, and the file is never created.
  const Case cases[] = {
      {"plain when not encrypted", "Secret 1", false, "Password=Secret 1", Survives},
      {"shifted when encrypted", "Secret", true, "Password=Xjhwjy", Survives},
      {"scrambled form ending in a blank", "ab" + toBlank, true, "Password=\"fg \"", Survives},
      {"scrambled form in single quotes", "\"pw\"", true, "Password=\"'u|'\"", Survives},
      {"quoted plain password", "\"quoted\"", false, "Password=\"\"quoted\"\"", Survives},
      {"plain password with blanks at both ends", " pw ", false, "Password=\" pw \"", Survives},
      {"scrambled form with a line break", "a" + toNewline + "b", true, "", Refused},
      {"scrambled form with NUL", std::string(1, static_cast<char>(256 - PasswordShift)), true, "",
       Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    CompactionConfig config;
    config.Password = c.password;
    config.Encrypt = c.encrypt;
    if (c.outcome == Refused) {
      try {
        WriteCompactionConfig(dir.File("job.cfg"), config);
        ADD_FAILURE() << "no error raised";
      } catch (const EIniFileException& e) {
        EXPECT_NE(e.Message().find("with Encrypt, the password"), std::string::npos) << e.Message();
      }
      EXPECT_FALSE(std::filesystem::exists(dir.File("job.cfg")));
      continue;
    }
    WriteCompactionConfig(dir.File("job.cfg"), config);
    EXPECT_NE(TempDir::Read(dir.File("job.cfg")).find(c.line + "\r\n"), std::string::npos);
    EXPECT_EQ(ReadCompactionConfig(dir.File("job.cfg")).Password == c.password, c.outcome == Survives);
  }
}

TEST(PasswordScrambling, HandWrittenPlainPasswordWithEncryptIsShiftedDown) {
  TempDir dir;
  // Reading subtracts the shift whenever Encrypt=1, so a plain value typed in by hand is changed:
  // fgh reads as abc.
  const std::string path = ConfigFile(dir, "Encrypt=1\r\nPassword=fgh\r\n");
  EXPECT_EQ(ReadCompactionConfig(path).Password, "abc");
}

TEST(CompactionConfigWrite, FolderMissingRaisesWithThePath) {
  TempDir dir;
  const std::string path = dir.File("missing/job.cfg");
  try {
    WriteCompactionConfig(path, CompactionConfig{});
    FAIL() << "no error raised";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
}

TEST(CompactionConfigWrite, ValueTheFileCannotHoldLeavesTheFileAsItWas) {
  struct Case {
    const char* label;
    CompactionConfig config;
  };
  // A carriage return or NUL cannot be held in a line of the file. The write is refused with the
  // general write message, and the hand-edited file stays byte for byte as it was.
  const Case cases[] = {
      {"description with a carriage return", {.Description = "two\rlines"}},
      {"login with NUL", {.Login = std::string("ad\0min", 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string original = TempDir::Read(BRENVOLL_TEST_DATA "/config/hand-edited.cfg");
    const std::string path = dir.Write("job.cfg", original);
    try {
      WriteCompactionConfig(path, c.config);
      ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
    EXPECT_EQ(TempDir::Read(path), original);
  }
}

// Run in a child process: the write with the file size limited to limit bytes, as on a
// full disk. Exit code 0 when it succeeded, 1 when it raised the write error for path.
int WriteOnFullDisk(const std::string& path, const CompactionConfig& config, rlim_t limit) {
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process, so the writer's own handling is what shows. Exit code 2 means a different message was
  // raised.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit fileSize{limit, limit};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  try {
    WriteCompactionConfig(path, config);
    return 0;
  } catch (const EIniFileException& e) {
    return e.Message() == "Unable to write to " + path ? 1 : 2;
  }
}

TEST(CompactionConfigWrite, FullDiskPartway) {
  struct Case {
    const char* label;
    std::string list, description;
    bool raises;
    std::vector<const char*> keysInFile;
  };
  // With 1024 bytes allowed, the 3000-character list line does not fit. It is dropped without an
  // error, and the later keys are still written. The 3000-character description does fail the
  // write, which stops after CompactFiles and AccessPath.
  const Case cases[] = {
      {"list too long: unnoticed, the rest written", std::string(3000, 'l'), "short", false,
       {"AccessPath=", "Description=short", "LaunchFile="}},
      {"description too long: stops there", "a.mdb", std::string(3000, 'd'), true,
       {"CompactFiles=a.mdb|", "AccessPath="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = dir.File("job.cfg");
    CompactionConfig config;
    config.CompactFiles = {c.list};
    config.Description = c.description;
    // EXPECT_EXIT runs the write in a child process, so the file-size limit never reaches the test
    // process; _Exit ends the child with the code given.
    EXPECT_EXIT(std::_Exit(WriteOnFullDisk(path, config, 1024)),
                testing::ExitedWithCode(c.raises ? 1 : 0), "");
    const std::string file = TempDir::Read(path);
    for (const char* key : c.keysInFile) {
      EXPECT_NE(file.find(std::string(key) + "\r\n"), std::string::npos) << key;
    }
    if (c.raises) {
      EXPECT_EQ(file.find("Description="), std::string::npos) << file;
    } else {
      EXPECT_EQ(file.find("CompactFiles="), std::string::npos) << file;
    }
  }
}

}  // namespace
