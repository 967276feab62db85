/*
 * Tests the process helpers. SpawnAndWait returns a child's exit code, or nothing when no program
 * started, and SpawnAndCapture also returns its standard output. SpawnDetached returns without
 * waiting, and RunAndWait splits a Windows-style command line into words, runs it without a shell
 * and waits for it to end. Fake programs write their arguments, one per line, to a record file and
 * their working folder to record + ".cwd", so the tests can see what each child received. After
 * each run NoChildLeft checks that no child is left uncollected.
 */
#include "base/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "shell/RunAndWait.h"
#include "FakeProgram.h"
#include "support/TempDir.h"

namespace {
// True when the test process has no child left to collect (no zombie).
bool NoChildLeft() {
  // With -1 and WNOHANG, waitpid fails with ECHILD only when no child exists at all; a running
  // child gives 0 and a zombie gives its pid, and both count as left.
  int status;
  return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Puts a newline after each word, the form the fake programs record arguments in: Lines({"a",
// "b"}) is "a\nb\n" and Lines({}) is empty.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SpawnAndWait, ReportsTheExitCodeOrThatNothingStarted) {
  TempDir dir;
  std::string three = WriteFakeProgram(dir, "three", dir.File("rec"), 3);
  // A text file with execute rights but no interpreter line, and a script without execute rights,
  // must both give nothing rather than an exit code.
  std::string text = dir.Write("not-a-program", "just text\n");
  chmod(text.c_str(), 0755);
  std::string plain = dir.Write("not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* label;
    std::vector<std::string> argv;
    std::optional<int> expected;
  };
  // A bare name such as true is looked up on PATH; an empty argv, a folder, or a file that cannot
  // be executed all count as nothing started.
  const Case cases[] = {
      {"exit code 3", {three}, 3},
      {"found on PATH", {"true"}, 0},
      {"missing program", {dir.File("missing")}, std::nullopt},
      {"missing on PATH", {"brenvoll-no-such-program"}, std::nullopt},
      {"text file marked executable", {text}, std::nullopt},
      {"file without execute right", {plain}, std::nullopt},
      {"a folder", {dir.Path()}, std::nullopt},
      {"no program at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SpawnAndWait(c.argv), c.expected) << "row: " << c.label;
    EXPECT_TRUE(NoChildLeft()) << "row: " << c.label;
  }
}

TEST(SpawnAndWait, KeepsTheCallersOpenFilesToItself) {
  TempDir dir;
  // Opened without close-on-exec, so only the spawning code itself can keep the descriptor away
  // from the child.
  int fd = open(dir.File("held").c_str(), O_CREAT | O_WRONLY, 0644);  // no O_CLOEXEC
  // A number of 3 or more rules out the standard streams, which the child does inherit.
  ASSERT_GE(fd, 3);
  // The probe exits 1 when the descriptor shows in its /dev/fd, so an exit code of 0 means the
  // descriptor was not inherited.
  std::string probe = dir.Write("probe", "#!/bin/sh\ntest -e /dev/fd/" + std::to_string(fd) +
                                             " && exit 1\nexit 0\n");
  chmod(probe.c_str(), 0755);
  EXPECT_EQ(SpawnAndWait({probe}), 0) << "descriptor " << fd << " reached the child";
  close(fd);
}

TEST(SpawnAndCapture, GivesTheOutputAndTheExitCode) {
  TempDir dir;
  // The output has no final newline and the argument holds a blank, so the result shows the output
  // is taken byte for byte and that "a b" arrives as one word.
  std::string talker = dir.Write("talker", "#!/bin/sh\nprintf 'one\\ntwo %s' \"$1\"\nexit 4\n");
  chmod(talker.c_str(), 0755);
  std::optional<ProgramOutput> result = SpawnAndCapture({talker, "a b"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 4);
  EXPECT_EQ(result->output, "one\ntwo a b");
  EXPECT_FALSE(SpawnAndCapture({dir.File("missing")}));
  EXPECT_TRUE(NoChildLeft());
}

TEST(SpawnDetached, ReturnsAtOnceAndLeavesNoZombie) {
  TempDir dir;
  std::string record = dir.File("rec");
  // The sleep keeps the record empty long enough to show that the call returned before the child
  // ended.
  std::string slow = dir.Write("slow", "#!/bin/sh\nsleep 0.3\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
  chmod(slow.c_str(), 0755);
  ASSERT_TRUE(SpawnDetached({slow, "x y"}));
  EXPECT_EQ(TempDir::Read(record), "");  // still sleeping: the call did not wait
  // Polls up to 100 times at 50 ms, about five seconds in all, for the record to be written.
  for (int i = 0; i < 100 && TempDir::Read(record).empty(); ++i) usleep(50000);
  EXPECT_EQ(TempDir::Read(record), "x y\n");
  // The detached child may stay collectable for a moment after writing, so up to about two seconds
  // are allowed for it to go.
  for (int i = 0; i < 100 && !NoChildLeft(); ++i) usleep(20000);
  EXPECT_TRUE(NoChildLeft());
  EXPECT_FALSE(SpawnDetached({dir.File("missing")}));
}

TEST(RunAndWait, RunsTheProgramOfAWindowsCommandLineWithoutAShell) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("my tools").c_str(), 0755), 0);
  std::string record = dir.File("rec");
  // The program sits in a folder whose name has a blank, so an unquoted path to it must still be
  // found.
  std::string program = WriteFakeProgram(dir, "my tools/Brenvoll.exe", record);
  std::string exit3 = WriteFakeProgram(dir, "three", record, 3);
  std::string pwned = dir.File("pwned");
  struct Case {
    const char* label;
    std::string line;
    bool started;
    std::string arguments;
  };
  // In the shell-syntax row every word is passed on literally, so the pwned file must never
  // appear; that check follows the loop.
  const Case cases[] = {
      {"unquoted program path with a blank", program + " /cfg/a.cfg", true, Lines({"/cfg/a.cfg"})},
      {"quoted program and argument", "\"" + program + "\" \"/my cfg/a b.cfg\"", true,
       Lines({"/my cfg/a b.cfg"})},
      {"exit code 3 still counts as run", exit3 + " x", true, Lines({"x"})},
      {"shell syntax is plain text", exit3 + " x;touch " + pwned + " $(touch " + pwned + ")",
       true, Lines({"x;touch", pwned, "$(touch", pwned + ")"})},
      {"missing program", dir.File("missing.exe") + " /cfg/a.cfg", false, ""},
      {"empty line", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The record is removed first so that rows which start nothing read it as empty.
    unlink(record.c_str());
    EXPECT_EQ(RunAndWait(c.line, 1), c.started) << "row: " << c.label;
    // The record is complete on return: the call waited for the program's end.
    EXPECT_EQ(TempDir::Read(record), c.arguments) << "row: " << c.label;
    EXPECT_TRUE(NoChildLeft()) << "row: " << c.label;
  }
  EXPECT_NE(access(pwned.c_str(), F_OK), 0) << "a shell interpreted the command line";
}

TEST(RunAndWait, StartsInTheCallersFolderAndAcceptsLongLines) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("work").c_str(), 0755), 0);
  std::string record = dir.File("rec");
  std::string program = WriteFakeProgram(dir, "prog", record);
  // Moves this process into work so that the .cwd record shows the child started in the caller's
  // folder, not in the program's.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.File("work").c_str()), 0);
  // A 4000-byte argument checks that a long command line reaches the program whole.
  std::string longArgument(4000, 'a');
  bool started = RunAndWait(program + " " + longArgument, 1);
  // The previous folder is restored before the checks, so a failing check cannot leave the process
  // in work.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(started);
  EXPECT_EQ(TempDir::Read(record), longArgument + "\n");
  std::string cwd = TempDir::Read(record + ".cwd");
  // Compares only the last six characters, so the temporary folder's own path does not matter; a
  // shorter value is compared whole.
  EXPECT_EQ(cwd.substr(cwd.size() < 6 ? 0 : cwd.size() - 6), "/work\n");
}
}  // namespace
