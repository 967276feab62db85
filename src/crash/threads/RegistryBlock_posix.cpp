/*
 * Creates or joins the shared-memory block behind the thread registry. The block is named after
 * the process id and holds robust, process-shared mutexes. The creator removes blocks left by
 * ended processes, and a block left by an earlier process with the same id is recognised by its
 * start time and replaced. Every unrecoverable failure goes through RegistryFailure, which shows
 * the installed failure box or writes to stderr, then ends the process with exit code 0.
 */
#include "crash/threads/RegistryBlock.h"
#include "crash/threads/ThreadRegistry.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::atomic<RegistryFailureBox> g_failureBox{nullptr};

constexpr const char* kInternalError = "internal error";
constexpr const char* kNoView =
    "internal error: the thread registry could not be set up.\n"
    "Please notify the makers of Faultbox.";

constexpr std::string_view kNamePrefix = "FaultboxThreadNameBuf$";

std::string BlockName() {
  char name[64];
  // The process id is written in hex, so a later process that reuses the id gets the same name.
  std::snprintf(name, sizeof name, "/%s%x", kNamePrefix.data(), static_cast<unsigned>(getpid()));
  return name;
}

// A process that ended without closing its registry (killed, or closed at once after a
// crash) left its block's name behind; the next process of the same user removes it.
void RemoveBlocksOfEndedProcesses() {
  DIR* folder = opendir("/dev/shm");
  if (!folder) return;
  while (const dirent* item = readdir(folder)) {
    const std::string_view name = item->d_name;
    if (!name.starts_with(kNamePrefix)) continue;
    char* end = nullptr;
    const unsigned long process = std::strtoul(item->d_name + kNamePrefix.size(), &end, 16);
    struct stat status {};
    // An entry is removed only if the rest of its name is a whole nonzero hex id other than ours,
    // that process no longer exists (ESRCH), the entry can be read without following symlinks, and
    // it belongs to our effective user. A living process we may not signal yields EPERM and is
    // kept.
    if (*end != '\0' || process == 0 || static_cast<pid_t>(process) == getpid() ||
        kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH ||
        fstatat(dirfd(folder), item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || status.st_uid != geteuid()) {
      continue;
    }
    shm_unlink(("/" + std::string(name)).c_str());
  }
  closedir(folder);
}

// Field 22 of /proc/self/stat: when the process started, in clock ticks since boot.
std::uint64_t ProcessStartTime() {
  char text[1024];
  FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return 0;
  const size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  // The command name is in parentheses and may contain spaces or ')', so counting starts after the
  // last ')'.
  const char* field = std::strrchr(text, ')');  // the command name may hold anything
  if (!field) return 0;
  // The ')' ends field 2 and each space found moves one field on; the last step, at number 21,
  // stops at the space before field 22.
  for (int number = 2; number < 22 && field; ++number) field = std::strchr(field + 1, ' ');
  return field ? std::strtoull(field + 1, nullptr, 10) : 0;
}

void InitMutex(pthread_mutex_t& mutex) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  // Robust, so a lock whose owner died returns EOWNERDEAD instead of hanging; process-shared,
  // because the block is mapped by every user.
  pthread_mutex_init(&mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

TRegistryBlock* MapFile(int fd) {
  void* view = mmap(nullptr, sizeof(TRegistryBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  if (view == MAP_FAILED) RegistryFailure(kNoView);
  return static_cast<TRegistryBlock*>(view);
}

}  // namespace

TRegistryBlock* MapRegistryBlock(bool& created) {
  const std::string name = BlockName();
  const std::uint64_t startTime = ProcessStartTime();
  // A second attempt happens only after a stale block with our name was unlinked.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL lets only one opener create the block; others get EEXIST and join it below.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      RemoveBlocksOfEndedProcesses();
      if (ftruncate(fd, sizeof(TRegistryBlock)) != 0) {
        close(fd);
        shm_unlink(name.c_str());
        RegistryFailure(kNoView);
      }
      TRegistryBlock* block = MapFile(fd);
      InitMutex(block->watcherMutex);
      InitMutex(block->listMutex);
      block->head = nullptr;
      block->references.store(1);
      block->ownerStartTime = startTime;
      // ready is stored last with release; joiners load it with acquire, so they see the mutexes
      // and fields already set.
      std::atomic_ref<std::uint32_t>(block->ready).store(kBlockReady, std::memory_order_release);
      created = true;
      return block;
    }
    if (errno != EEXIST) RegistryFailure(kNoView);
    fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    struct stat status {};
    // A block that is not ours or too small to map is refused.
    if (fd < 0 || fstat(fd, &status) != 0 || status.st_uid != geteuid() ||
        static_cast<size_t>(status.st_size) < sizeof(TRegistryBlock)) {
      if (fd >= 0) close(fd);
      RegistryFailure(kInternalError);
    }
    TRegistryBlock* block = MapFile(fd);
    if (std::atomic_ref<std::uint32_t>(block->ready).load(std::memory_order_acquire) != kBlockReady) {
      munmap(block, sizeof(TRegistryBlock));
      RegistryFailure(kInternalError);
    }
    // The same start time means the same process, so the reference count is incremented instead.
    if (block->ownerStartTime == startTime) {
      block->references.fetch_add(1);
      created = false;
      return block;
    }
    // Left behind by an earlier process that had our id: its entries point nowhere.
    munmap(block, sizeof(TRegistryBlock));
    shm_unlink(name.c_str());
  }
  // Reached only when both attempts found a stale block.
  RegistryFailure(kInternalError);
}

void UnmapRegistryBlock(TRegistryBlock* block, bool remove) {
  if (remove) {
    pthread_mutex_destroy(&block->watcherMutex);
    pthread_mutex_destroy(&block->listMutex);
    shm_unlink(BlockName().c_str());
  }
  munmap(block, sizeof(TRegistryBlock));
}

void LockRegistryMutex(pthread_mutex_t& mutex) {
  // After EOWNERDEAD the caller holds the lock; marking it consistent keeps it usable, and the
  // entries it guards are left as they are.
  if (pthread_mutex_lock(&mutex) == EOWNERDEAD) pthread_mutex_consistent(&mutex);
}

bool LockRegistryMutexFor(pthread_mutex_t& mutex, int timeoutMs) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // The timeout is added in nanoseconds and carried into seconds. Example: tv_nsec 900000000 plus
  // 250 ms gives 1150000000, so tv_sec grows by 1 and tv_nsec becomes 150000000.
  deadline.tv_nsec += static_cast<long>(timeoutMs) * 1000000L;
  deadline.tv_sec += deadline.tv_nsec / 1000000000L;
  deadline.tv_nsec %= 1000000000L;
  // On the monotonic clock, changes to the wall clock do not move the deadline.
  const int result = pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &deadline);
  if (result == EOWNERDEAD) pthread_mutex_consistent(&mutex);
  return result == 0 || result == EOWNERDEAD;
}

void UnlockRegistryMutex(pthread_mutex_t& mutex) { pthread_mutex_unlock(&mutex); }

bool ThreadIsAlive(pid_t threadId) {
  if (threadId <= 0) return false;
  // Signal 0 only checks that the thread exists in our thread group; EPERM still means it exists.
  return syscall(SYS_tgkill, getpid(), threadId, 0) == 0 || errno == EPERM;
}

pid_t ProcessId() { return getpid(); }

void OnForkInChild(void (*child)()) { pthread_atfork(nullptr, nullptr, child); }

void SetRegistryFailureBox(RegistryFailureBox box) { g_failureBox.store(box); }

void RegistryFailure(const char* text) {
  if (RegistryFailureBox box = g_failureBox.load()) {
    box("Faultbox", text);
  } else {
    std::fprintf(stderr, "Faultbox: %s\n", text);
  }
  // _exit skips atexit handlers and static destructors.
  _exit(0);
}
