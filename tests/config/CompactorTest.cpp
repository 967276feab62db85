// The reference compactor run on configurations written by WriteCompactionConfig, with
// fake programs that record their arguments: the Access program, wine and xdg-open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/CompactionConfig.h"
#include "shell/CommandLine.h"
#include "shell/RunAndWait.h"
#include "support/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

// The macro is pasted in front of the literal, so it has to expand to a string literal that ends
// in a folder separator; SetUp checks that the joined path exists before any test runs it.
const std::string Compactor = BRENVOLL_APP_DIR "Brenvoll.exe";

// Wraps text in single quotes for /bin/sh, and turns each single quote inside into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'. Inside single quotes sh expands nothing, so
// blanks, tabs and $ reach the program as one argument.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A program that appends each argument as a line to record, then "--"; it ends with exit
// code 3 when its first argument contains "bad".
std::string WriteRecorder(const TempDir& dir, const std::string& name, const std::string& record) {
  // The for loop's output is redirected as a whole with >>, so one call appends all its arguments,
  // one per line, and the -- line then closes that call's block. Two calls log args, --, args, --.
  const std::string path = dir.Write(
      name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " + ShellQuoted(record) +
                "\necho -- >> " + ShellQuoted(record) +
                "\ncase \"$1\" in *bad*) exit 3;; esac\nexit 0\n");
  // Without the execute bits the script could not be started as a program, either by its path or
  // through PATH.
  chmod(path.c_str(), 0755);
  return path;
}

// Everything the compactor was run with: a folder of fakes first on PATH.
class CompactorRun {
public:
  CompactorRun() {
    // access.sh is named by its full path in configurations, while wine and xdg-open are found
    // only because Run puts this folder first on PATH. The fake wine shares access.log with
    // access.sh, so a run under wine logs the Windows program path followed by the same switches.
    access_ = WriteRecorder(dir_, "access.sh", dir_.File("access.log"));
    WriteRecorder(dir_, "wine", dir_.File("access.log"));
    WriteRecorder(dir_, "xdg-open", dir_.File("opened.log"));
  }

  const TempDir& Dir() const { return dir_; }
  const std::string& AccessProgram() const { return access_; }

  // Runs the compactor with these arguments; its exit code, its output in Output().
  int Run(const std::vector<std::string>& arguments) {
    // $PATH stays inside double quotes so the shell expands the test's own PATH after the folder
    // of fakes; popen runs the whole line through /bin/sh.
    std::string command = "PATH=" + ShellQuoted(dir_.Path()) + ":\"$PATH\" " + ShellQuoted(Compactor);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    // 2>&1 sends error messages down the same pipe, so Output() holds everything the compactor
    // printed, which ReportsEachDatabase compares exactly.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    output_.clear();
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output_.append(buffer, n);
    // pclose gives a wait status, not an exit code; a run ended by a signal maps to -1, which no
    // case expects.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Output() const { return output_; }
  Lines AccessCalls() const { return LinesOf(dir_.File("access.log")); }
  Lines Opened() const { return LinesOf(dir_.File("opened.log")); }

private:
  // A trailing newline yields no empty last entry. Cases where Access never ran compare against an
  // empty list, so a log that was never written has to read as no lines.
  static Lines LinesOf(const std::string& path) {
    Lines lines;
    std::istringstream in(TempDir::Read(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir dir_;
  std::string access_;
  std::string output_;
};

class ReferenceCompactor : public testing::Test {
protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test here, so no case tries to run a compactor that was not built.
    ASSERT_TRUE(std::filesystem::exists(Compactor)) << Compactor << " is missing: build brenvoll_compactor";
  }
};

TEST_F(ReferenceCompactor, RunsAccessWithTheConfiguredSwitches) {
  struct Case {
    const char* label;
    CompactionConfig config;  // AccessPath is set to the fake Access program
    Lines calls;
    int exitCode;
  };
  // Each Access call is the database first, then /compact and the switches in a fixed order, then
  // the recorder's -- line; the password with a blank and $ must arrive as one argument. With
  // Encrypt the file holds the password scrambled, yet Access gets it plain. The recorder exits 3
  // for paths containing bad, so three of four fail, good.mdb is still compacted between them, and
  // the expected exit code is 3, the failure count.
  const Case cases[] = {
      {"every switch, two databases",
       {.CompactFiles = {"/db/one.mdb", "/db/two.mdb"}, .Repair = true, .Workgroup = "/sec/system.mdw",
        .Login = "admin", .Password = "pa ss$1"},
       {"/db/one.mdb", "/compact", "/repair", "/wrkgrp", "/sec/system.mdw", "/user", "admin", "/pwd", "pa ss$1", "--",
        "/db/two.mdb", "/compact", "/repair", "/wrkgrp", "/sec/system.mdw", "/user", "admin", "/pwd", "pa ss$1", "--"},
       0},
      {"scrambled password reaches Access in plain form",
       {.CompactFiles = {"/db/one.mdb"}, .Login = "admin", .Password = "Secr3t!", .Encrypt = true},
       {"/db/one.mdb", "/compact", "/user", "admin", "/pwd", "Secr3t!", "--"}, 0},
      {"no optional switches", {.CompactFiles = {"/db/one.mdb"}}, {"/db/one.mdb", "/compact", "--"}, 0},
      {"failures are counted and the rest still run",
       {.CompactFiles = {"/db/bad1.mdb", "/db/good.mdb", "/db/bad2.mdb", "/db/bad3.mdb"}},
       {"/db/bad1.mdb", "/compact", "--", "/db/good.mdb", "/compact", "--", "/db/bad2.mdb", "/compact", "--",
        "/db/bad3.mdb", "/compact", "--"},
       3},
      {"no databases", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh run per case starts with empty logs, so calls from one case never leak into the
    // next.
    CompactorRun run;
    CompactionConfig config = c.config;
    // The fake's path is known only once the temporary folder exists, so it is set on a copy of
    // the case's configuration.
    config.AccessPath = run.AccessProgram();
    const std::string path = run.Dir().File("job.cfg");
    WriteCompactionConfig(path, config);
    EXPECT_EQ(run.Run({path}), c.exitCode) << run.Output();
    EXPECT_EQ(run.AccessCalls(), c.calls);
  }
}

// A browse button puts a path with a blank into its field in double quotes, and the
// configuration keeps the field's text as it is: the compactor takes the path inside.
TEST_F(ReferenceCompactor, QuotedFieldPathsNameThePathsInside) {
  CompactorRun run;
  // The folder name holds a blank, so the quoted AccessPath below works only if the compactor
  // strips the quotes instead of splitting at the blank.
  std::filesystem::create_directory(run.Dir().File("Office 97"));
  std::filesystem::copy_file(run.AccessProgram(), run.Dir().File("Office 97/access.sh"));
  CompactionConfig config;
  config.CompactFiles = {"/db/one.mdb"};
  config.AccessPath = "\"" + run.Dir().File("Office 97/access.sh") + "\"";
  // Workgroup and launch file keep their quotes in the file as well; the access log and the opened
  // list must show the paths without them.
  config.Workgroup = "\"/sec files/system.mdw\"";
  config.LaunchFile = "\"/reports/after run.txt\"";
  const std::string path = run.Dir().File("job.cfg");
  WriteCompactionConfig(path, config);
  EXPECT_EQ(run.Run({path}), 0) << run.Output();
  EXPECT_EQ(run.AccessCalls(),
            (Lines{"/db/one.mdb", "/compact", "/wrkgrp", "/sec files/system.mdw", "--"}));
  EXPECT_EQ(run.Opened(), (Lines{"/reports/after run.txt", "--"}));
}

TEST_F(ReferenceCompactor, ReportsEachDatabase) {
  CompactorRun run;
  CompactionConfig config;
  config.CompactFiles = {"/db/good.mdb", "/db/bad.mdb"};
  config.AccessPath = run.AccessProgram();
  WriteCompactionConfig(run.Dir().File("job.cfg"), config);
  // good.mdb succeeds and bad.mdb makes the recorder exit 3, so one failure gives exit code 1, and
  // the message carries the exit code that Access returned.
  EXPECT_EQ(run.Run({run.Dir().File("job.cfg")}), 1);
  EXPECT_EQ(run.Output(),
            "Compacted: /db/good.mdb\n"
            "Failed: /db/bad.mdb (Access ended with exit code 3)\n");
}

TEST_F(ReferenceCompactor, WindowsProgramPathRunsUnderWine) {
  CompactorRun run;
  CompactionConfig config;
  config.CompactFiles = {"C:\\db\\one.mdb"};
  // A drive-letter path is run under wine, which here is the fake found first on PATH; the fake's
  // first argument is the Windows program path, hence the first logged line.
  config.AccessPath = "C:\\Program Files\\Office\\Msaccess.exe";
  WriteCompactionConfig(run.Dir().File("job.cfg"), config);
  EXPECT_EQ(run.Run({run.Dir().File("job.cfg")}), 0) << run.Output();
  EXPECT_EQ(run.AccessCalls(),
            (Lines{"C:\\Program Files\\Office\\Msaccess.exe", "C:\\db\\one.mdb", "/compact", "--"}));
}

TEST_F(ReferenceCompactor, AccessThatCannotStartIsAFailure) {
  CompactorRun run;
  CompactionConfig config;
  config.CompactFiles = {"/db/one.mdb", "/db/two.mdb"};
  // No file is written at this path, so both starts fail and the exit code is 2, one per database.
  config.AccessPath = run.Dir().File("no-such-access");
  WriteCompactionConfig(run.Dir().File("job.cfg"), config);
  EXPECT_EQ(run.Run({run.Dir().File("job.cfg")}), 2);
  EXPECT_NE(run.Output().find("Failed: /db/one.mdb (cannot start \"" + config.AccessPath + "\")"),
            std::string::npos)
      << run.Output();
}

TEST_F(ReferenceCompactor, OpensTheLaunchFileAfterwards) {
  CompactorRun run;
  CompactionConfig config;
  config.CompactFiles = {"/db/one.mdb"};
  config.AccessPath = run.AccessProgram();
  // The blank in the launch file's name must still reach xdg-open as a single argument.
  config.LaunchFile = "/reports/after compaction.txt";
  WriteCompactionConfig(run.Dir().File("job.cfg"), config);
  EXPECT_EQ(run.Run({run.Dir().File("job.cfg")}), 0) << run.Output();
  EXPECT_EQ(run.Opened(), (Lines{"/reports/after compaction.txt", "--"}));
}

TEST_F(ReferenceCompactor, ConfigurationPathWithBlanks) {
  struct Case {
    const char* label;
    bool quotedAsOne;  // else split at the blank, as a launcher splitting its line gives it
  };
  for (const Case& c : {Case{"split at the blank", false}, Case{"one argument in quotes", true}}) {
    SCOPED_TRACE(c.label);
    CompactorRun run;
    std::filesystem::create_directory(run.Dir().File("My Configs"));
    CompactionConfig config;
    config.CompactFiles = {"/db/one.mdb"};
    config.AccessPath = run.AccessProgram();
    WriteCompactionConfig(run.Dir().File("My Configs/job.cfg"), config);
    // Split case: two arguments, <dir>/My and Configs/job.cfg, which the compactor has to join
    // with one blank. Quoted case: one argument whose first and last characters are double quotes,
    // kept by ShellQuoted, which the compactor has to strip.
    const std::vector<std::string> arguments =
        c.quotedAsOne ? std::vector<std::string>{"\"" + run.Dir().File("My Configs/job.cfg") + "\""}
                      : std::vector<std::string>{run.Dir().File("My"), "Configs/job.cfg"};
    EXPECT_EQ(run.Run(arguments), 0) << run.Output();
    EXPECT_EQ(run.AccessCalls(), (Lines{"/db/one.mdb", "/compact", "--"}));
  }
}

// The scheduler and the desktop launcher build the command line with CompactorCommandLine
// and the run splits it back: the compactor must read the very file named, whatever blanks
// its path holds.
TEST_F(ReferenceCompactor, BuiltCommandLineNamesTheConfigurationExactly) {
  // Two blanks, a leading blank and a tab cannot be rebuilt by joining split words with single
  // blanks, so these paths pass only if CompactorCommandLine quotes them and the split keeps the
  // quoted text whole.
  for (const char* folder : {"plain", "two  spaces", " lead", "tab\there"}) {
    SCOPED_TRACE(folder);
    CompactorRun run;
    std::filesystem::create_directory(run.Dir().File(folder));
    CompactionConfig config;
    config.CompactFiles = {"/db/one.mdb"};
    config.AccessPath = run.AccessProgram();
    const std::string cfg = run.Dir().File(std::string(folder) + "/job.cfg");
    WriteCompactionConfig(cfg, config);
    // Here the command line goes through RunAndWait instead of Run, so no output is captured; the
    // access log alone shows that the right configuration was read.
    EXPECT_TRUE(RunAndWait(CompactorCommandLine(Compactor, cfg), 1));
    EXPECT_EQ(run.AccessCalls(), (Lines{"/db/one.mdb", "/compact", "--"}));
  }
}

TEST_F(ReferenceCompactor, MissingOrUnreadableConfigurationIsAUsageError) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
  };
  // One run serves every case: none of them reaches Access, so access.log stays unwritten
  // throughout.
  CompactorRun run;
  // A folder exists but is not a readable file, and it is reported like no argument or a missing
  // file: exit code 2 and the usage line.
  const Case cases[] = {
      {"no argument", {}},
      {"missing file", {run.Dir().File("none.cfg")}},
      {"a folder", {run.Dir().Path()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(run.Run(c.arguments), 2);
    EXPECT_NE(run.Output().find("usage: Brenvoll.exe <configuration file>"), std::string::npos)
        << run.Output();
    EXPECT_TRUE(run.AccessCalls().empty());
  }
}

}  // namespace
