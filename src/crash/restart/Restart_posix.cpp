#include "crash/restart/Restart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/AppDir.h"
#include "base/FileBytes.h"
#include "crash/report/SystemTexts.h"

extern char** environ;

namespace {

// The block's descriptor in the new instance: the first one after the standard three.
constexpr int kBlockFd = 3;

bool restarted = false;

// The arguments as the kernel got them: Qt removes its own options from argv, but not
// from this copy.
std::vector<std::string> OriginalArguments() {
  std::string all;
  ReadFileBytes("/proc/self/cmdline", all);
  return CommandLineArguments(all);
}

int MakeBlock(const ExceptionTimes& history) {
  const int fd = int(syscall(SYS_memfd_create, "FaultboxRestart", MFD_CLOEXEC));
  if (fd < 0) return -1;
  unsigned char block[kRestartBlockBytes] = {};
  const uint32_t pid = uint32_t(getpid()), handle = kBlockFd;
  std::memcpy(block, &pid, 4);
  std::memcpy(block + 4, &handle, 4);
  std::memcpy(block + 8, history.data(), 80);
  if (pwrite(fd, block, sizeof block, 0) != ssize_t(sizeof block)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void RestartProgram(const ExceptionTimes& history) {
  // Everything the child needs is built before fork: after it only async-signal-safe
  // calls may run there.
  const std::vector<std::string> args = OriginalArguments();
  const int block = MakeBlock(history);
  if (!args.empty() && block >= 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string variable = std::string(kRestartVariable) + "=" + std::to_string(kBlockFd);
    std::vector<char*> envp;
    const size_t nameLength = std::strlen(kRestartVariable);
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, kRestartVariable, nameLength) != 0 || (*e)[nameLength] != '=')
        envp.push_back(*e);
    envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // dup2 clears close-on-exec, except when the block already has that number.
      if (block == kBlockFd ? fcntl(block, F_SETFD, 0) < 0 : dup2(block, kBlockFd) < 0)
        _exit(127);
      syscall(SYS_close_range, kBlockFd + 1, ~0u, 0);
      execve("/proc/self/exe", argv.data(), envp.data());
      _exit(127);
    }
  }
  // The block stays open until this process has gone.
  _exit(2);
}

bool RestartedInstance() { return restarted; }

std::optional<Predecessor> AwaitPredecessor() {
  const char* value = getenv(kRestartVariable);
  if (!value) return std::nullopt;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  const bool numeric = end != value && *end == '\0' && fd >= 0 && fd <= 0x7fffffff;
  unsetenv(kRestartVariable);
  if (!numeric) return std::nullopt;
  // Started through /proc/self/exe, the kernel named this process "exe"; ps, top and
  // killall should see the program's name.
  const std::string program = ExecutablePath();
  if (!program.empty()) prctl(PR_SET_NAME, program.substr(program.rfind('/') + 1).c_str());

  unsigned char block[kRestartBlockBytes];
  const bool read = pread(int(fd), block, sizeof block, 0) == ssize_t(sizeof block);
  if (!read) return std::nullopt;
  uint32_t oldPid = 0, handle = 0;
  Predecessor predecessor;
  std::memcpy(&oldPid, block, 4);
  std::memcpy(&handle, block + 4, 4);
  std::memcpy(predecessor.history.data(), block + 8, 80);
  predecessor.pid = pid_t(oldPid);
  restarted = true;
  close(int(handle));

  // The old instance is our parent while it lives; once we hold a handle and it still is
  // our parent, the handle cannot name a process that merely reused its id. Otherwise it
  // has ended already.
  const int pidfd = int(syscall(SYS_pidfd_open, pid_t(oldPid), 0));
  if (pidfd >= 0) {
    if (getppid() == pid_t(oldPid)) {
      pollfd wait{pidfd, POLLIN, 0};
      while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
      }
    }
    close(pidfd);
  }
  return predecessor;
}
