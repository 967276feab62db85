// Restart and close in child processes (see Generations.h).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "crash/restart/Restart.h"
#include "restart/Generations.h"
#include "support/TempDir.h"

namespace {

const std::vector<std::string> kArgs{"two words", "\"quoted\"", "-style", "fusion", "", "it's"};
const std::string kArgsText = "[two words][\"quoted\"][-style][fusion][][it's]";

// Each new instance gets the command line exactly, waits for the old one, counts the
// history across restarts and inherits nothing but the standard descriptors.
TEST(RestartTest, TwoRestartsKeepCommandLineAndHistory) {
  TempDir dir;
  const Generations run = RunGenerations(PROBE_PROGRAM, kArgs, {"PROBE_RESTARTS=2"}, dir);
  ASSERT_EQ(run.lines.size(), 3u);
  const std::string cwd = dir.Path().substr(0, dir.Path().size() - 1);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(run.lines[i]);
    const std::string line = run.lines[i];
    EXPECT_NE(line.find("entries=" + std::to_string(i) + " "), std::string::npos);
    EXPECT_NE(line.find(" args=" + kArgsText + " "), std::string::npos);
    // Qt did take its option, so the arguments above did not come from argv.
    EXPECT_NE(line.find(" qt=[two words][\"quoted\"][][it's] "), std::string::npos);
    EXPECT_NE(line.find(i == 0 ? "predecessor=none" : "predecessor=gone"), std::string::npos);
    EXPECT_NE(line.find(" variable=unset fds=0,1,2 mask=empty cwd=" + cwd), std::string::npos);
  }
  EXPECT_EQ(run.exitCodes, (std::vector<int>{2, 2, 0}));
}

TEST(RestartTest, CloseEndsWithExitCodeOne) {
  TempDir dir;
  const Generations run = RunGenerations(PROBE_PROGRAM, {"x"}, {"PROBE_RESTARTS=5", "PROBE_CLOSE=1"}, dir);
  EXPECT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.exitCodes, (std::vector<int>{1}));
}

// A variable that names no block: the instance starts without history and without waiting.
TEST(RestartTest, UnusableBlockStartsWithoutHistory) {
  TempDir dir;
  const Generations run = RunGenerations(PROBE_PROGRAM, {"y"}, {"PROBE_RESTARTS=0", "FAULTBOX_RESTART_FD=77"}, dir);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_NE(run.lines[0].find("entries=0 "), std::string::npos);
  EXPECT_NE(run.lines[0].find("predecessor=none variable=unset"), std::string::npos);
  EXPECT_EQ(run.exitCodes, (std::vector<int>{0}));
}

// The successor is started while the old instance still lives (here it lingers 300 ms
// after starting it): the successor returns from the wait only once the old one has gone.
TEST(RestartTest, SuccessorWaitsForTheOldInstance) {
  TempDir dir;
  const std::string marker = dir.File("old-ended"), result = dir.File("result");
  const pid_t old = fork();
  if (old == 0) {
    const int block = memfd_create("block", 0);
    unsigned char bytes[kRestartBlockBytes] = {};
    const uint32_t pid = uint32_t(getpid()), handle = uint32_t(block);
    const int64_t newest = 1234567;
    std::memcpy(bytes, &pid, 4);
    std::memcpy(bytes + 4, &handle, 4);
    std::memcpy(bytes + 8, &newest, 8);
    if (pwrite(block, bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) _exit(3);
    if (fork() == 0) {
      alarm(10);
      setenv(kRestartVariable, std::to_string(block).c_str(), 1);
      const std::optional<Predecessor> predecessor = AwaitPredecessor();
      const bool closed = fcntl(block, F_GETFD) < 0;
      std::ofstream(result) << (access(marker.c_str(), F_OK) == 0 ? "after" : "before") << " "
                            << (predecessor ? predecessor->history[0] : -1) << " "
                            << (closed ? "closed" : "open");
      _exit(0);
    }
    usleep(300000);
    std::ofstream(marker) << "x";
    _exit(2);
  }
  int status = 0;
  waitpid(old, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  for (int i = 0; i < 500 && TempDir::Read(result).empty(); ++i) usleep(20000);
  EXPECT_EQ(TempDir::Read(result), "after 1234567 closed");
}

}  // namespace
