#include "base/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

extern char** environ;

namespace {
bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;  // the child is gone already: nothing to report
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

// Starts argv without a shell; the child's id, or nothing when it cannot be started.
// outputFd, when not -1, becomes the child's standard output.
std::optional<pid_t> Spawn(const std::vector<std::string>& argv, int outputFd = -1) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  // Whatever the program holds open (profile files, sockets) stays ours alone.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // glibc reports a failed exec as the result and collects that child itself.
  int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::nullopt;
  return pid;
}

// The exit code of a child that ends within the time given; nothing while it runs on.
std::optional<int> WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  constexpr auto step = std::chrono::milliseconds(10);
  while (true) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0 && errno != EINTR) return 127;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(step);
  }
}

// A child left running is collected when it ends, so that none stays a zombie.
void CollectInBackground(pid_t pid) {
  std::thread([pid] { WaitForExit(pid); }).detach();
}
}  // namespace

std::optional<int> SpawnAndWait(const std::vector<std::string>& argv) {
  const std::optional<pid_t> pid = Spawn(argv);
  if (!pid) return std::nullopt;
  return WaitForExit(*pid);
}

std::optional<ProgramOutput> SpawnAndCapture(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  std::optional<pid_t> pid = Spawn(argv, pipeFds[1]);
  close(pipeFds[1]);
  ProgramOutput result;
  if (pid) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      result.output.append(buffer, size_t(got));
    }
  }
  close(pipeFds[0]);
  if (!pid) return std::nullopt;
  result.exitCode = WaitForExit(*pid);
  return result;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  std::optional<pid_t> pid = Spawn(argv);
  if (!pid) return false;
  CollectInBackground(*pid);
  return true;
}

bool IsExecutableProgram(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    // An empty entry means the current directory, as for execvp.
    std::string candidate = folder.empty() ? program : std::string(folder) + "/" + program;
    if (IsExecutableFile(candidate)) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

bool OpenWithDefaultProgram(const std::string& target) {
  const std::optional<pid_t> opener = Spawn({"xdg-open", target});
  if (!opener) return false;
  const std::optional<int> exitCode =
      WaitAtMost(*opener, std::chrono::milliseconds(OpenerWaitMilliseconds));
  if (exitCode) return *exitCode == 0;
  CollectInBackground(*opener);
  return true;
}
