// fbxtrace PID [LIMIT]: the names, units and lines of every frame of every listed
// thread of a running program of ours. Makes the shared memory block, sends the trace
// request, waits at most 10 s for the answer and prints the report.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/FileBytes.h"
#include "crash/report/SystemTexts.h"
#include "crash/report/TraceProtocol.h"

namespace {

constexpr int kDefaultLimit = 4 << 20;
constexpr int kAnswerSeconds = 10;

int Fail(const std::string& why) {
  std::fprintf(stderr, "fbxtrace: %s\n", why.c_str());
  return 1;
}

bool ParseNumber(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

// The block has one name for every requester: each holds it locked while it asks, and
// another one waits (at most kAnswerSeconds). Locked is the block that still bears the
// name (one whose holder unlinked it meanwhile is left). A block left behind by a
// requester that ended is taken over. errno tells why when it answers -1.
int LockTraceMap() {
  for (int waited = 0; waited < kAnswerSeconds * 100; ++waited) {
    const int fd = shm_open(kTraceMapName, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      const int named = shm_open(kTraceMapName, O_RDONLY | O_CLOEXEC, 0);
      struct stat locked, current;
      const bool same = named >= 0 && fstat(fd, &locked) == 0 && fstat(named, &current) == 0 &&
                        locked.st_ino == current.st_ino;
      if (named >= 0) close(named);
      if (same) return fd;
    }
    close(fd);
    usleep(10000);
  }
  errno = EBUSY;
  return -1;
}

// Waits for the answer signal from pid until the deadline.
bool AwaitAnswer(const sigset_t& signals, pid_t pid) {
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kAnswerSeconds;
  for (;;) {
    struct timespec now, left;
    clock_gettime(CLOCK_MONOTONIC, &now);
    left.tv_sec = deadline.tv_sec - now.tv_sec;
    left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
    if (left.tv_nsec < 0) left.tv_sec -= 1, left.tv_nsec += 1000000000;
    if (left.tv_sec < 0) return false;
    siginfo_t info;
    const int got = sigtimedwait(&signals, &info, &left);
    if (got == TraceRequestSignal() && info.si_pid == pid) return true;
    if (got < 0 && errno != EINTR) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long pid = 0, limit = kDefaultLimit;
  if (argc < 2 || argc > 3 || !ParseNumber(argv[1], pid) || pid <= 0 ||
      (argc == 3 && (!ParseNumber(argv[2], limit) || limit > INT32_MAX))) {
    std::fprintf(stderr, "usage: fbxtrace PID [LIMIT]\n");
    return 1;
  }
  // The request signal ends a program that does not answer it: ask only one that does.
  std::string status;
  if (ReadFileBytes("/proc/" + std::to_string(pid) + "/status", status) != 0) {
    return Fail("no process " + std::to_string(pid));
  }
  if (!SignalCaught(status, TraceRequestSignal())) {
    return Fail("process " + std::to_string(pid) + " does not answer trace requests");
  }
  const size_t size = limit >= 1 ? size_t(limit) : size_t(kDefaultLimit);
  const int fd = LockTraceMap();
  if (fd < 0) return Fail(std::string("cannot have the shared memory: ") + std::strerror(errno));
  // Unlinked while still locked, then unlocked by the close.
  struct Release {
    int fd;
    ~Release() {
      shm_unlink(kTraceMapName);
      close(fd);
    }
  } release{fd};
  // Emptied, then sized: the answer is read up to its terminating zero.
  if (ftruncate(fd, 0) != 0 || ftruncate(fd, off_t(size)) != 0) {
    return Fail(std::string("cannot size the shared memory: ") + std::strerror(errno));
  }
  void* block = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (block == MAP_FAILED) return Fail(std::string("cannot map the shared memory: ") + std::strerror(errno));

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, TraceRequestSignal());
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  union sigval value {};
  value.sival_int = int(limit);
  if (sigqueue(pid_t(pid), TraceRequestSignal(), value) != 0) {
    return Fail("cannot reach process " + std::to_string(pid) + ": " + std::strerror(errno));
  }
  if (!AwaitAnswer(signals, pid_t(pid))) {
    return Fail("no answer from process " + std::to_string(pid) + " within " +
                std::to_string(kAnswerSeconds) + " s (is it a program of ours?)");
  }
  const char* report = static_cast<const char*>(block);
  std::fwrite(report, 1, strnlen(report, size), stdout);
  std::fputc('\n', stdout);
  return 0;
}
