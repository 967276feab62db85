/*
 * Runs one detached thread that reads fixed-size ExceptionRequest blocks from a pipe and processes
 * them in order. It also gives faulting threads a futex word to wait on. StartHandlingThread makes
 * the pipe and starts the thread. writeEnd is published only once the thread exists, so
 * WriteRequest fails until then. StopHandlingThread ends it with a request whose done is null.
 */
#include "crash/flow/HandlingThread.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "crash/flow/ReportException.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

int readEnd = -1;
std::atomic<int> writeEnd{-1};
std::atomic<pid_t> handlingThread{0};
std::atomic<bool> finished{false};

void* HandleRequests(void*) {
  // Recorded first, so OnHandlingThread is true before any request is processed.
  handlingThread = CurrentThreadId();
  SetThreadEntry(CurrentThreadId(), "-");
  for (;;) {
    ExceptionRequest request;
    ssize_t got = ::read(readEnd, &request, sizeof request);
    // Interrupted reads are retried. End of file (the write end closed) or any other error ends
    // the thread, and a short read is skipped.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (got != static_cast<ssize_t>(sizeof request)) continue;
    if (request.done == nullptr) break;
    ProcessExceptionRequest(request);
    FinishRequest(request);
  }
  ::close(readEnd);
  readEnd = -1;
  finished = true;
  return nullptr;
}

long Futex(const std::uint32_t* word, int op, std::uint32_t value, const timespec* timeout) {
  // A raw futex system call.
  return ::syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

}  // namespace

bool StartHandlingThread() {
  int ends[2];
  // O_CLOEXEC keeps both ends out of programs started with exec.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd = ends[0];
  finished = false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, HandleRequests, nullptr) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    readEnd = -1;
    return false;
  }
  pthread_detach(thread);
  writeEnd = ends[1];
  return true;
}

void StopHandlingThread() {
  // The exchange makes a second stop do nothing and makes WriteRequest fail from now on.
  const int end = writeEnd.exchange(-1);
  if (end < 0) return;
  // Default-constructed, so done is null and the thread's loop ends on it.
  ExceptionRequest stop;
  ssize_t written = ::write(end, &stop, sizeof stop);
  (void)written;
  ::close(end);
  // Polls in 5 ms steps: at most 100 sleeps, about 500 ms.
  for (int waited = 0; waited < 500 && !finished; waited += 5) ::usleep(5000);
  SetThreadEntry(handlingThread);
  handlingThread = 0;
}

bool OnHandlingThread() {
  const pid_t thread = handlingThread.load(std::memory_order_relaxed);
  return thread != 0 && thread == CurrentThreadId();
}

bool HandlingThreadRunning() { return writeEnd.load() >= 0 && !finished.load(); }

bool WriteRequest(const ExceptionRequest& request) {
  const int end = writeEnd.load();
  if (end < 0) return false;
  ssize_t written;
  do {
    written = ::write(end, &request, sizeof request);
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(sizeof request);
}

void SignalDone(std::uint32_t& done) {
  // The release store pairs with the acquire load in WaitDone; the wake reaches every waiter.
  __atomic_store_n(&done, 1u, __ATOMIC_RELEASE);
  Futex(&done, FUTEX_WAKE, INT32_MAX, nullptr);
}

bool WaitDone(const std::uint32_t& done, int timeoutMs) {
  timespec deadline{};
  if (timeoutMs >= 0) {
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    // With timeoutMs 1500 and now at 2 s 700,000,000 ns, the deadline becomes 3 s 1,200,000,000
    // ns, which the carry makes 4 s 200,000,000 ns.
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
  }
  while (__atomic_load_n(&done, __ATOMIC_ACQUIRE) == 0) {
    timespec left{};
    if (timeoutMs >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
      // A timeout of 0 just reports whether done is already set.
      if (ns <= 0) return false;
      left.tv_sec = ns / 1000000000LL;
      left.tv_nsec = ns % 1000000000LL;
    }
    // FUTEX_WAIT takes a relative time, so it is recomputed on each round. It returns at once if
    // the word is no longer 0, and spurious wakes loop back to the check.
    Futex(&done, FUTEX_WAIT, 0, timeoutMs >= 0 ? &left : nullptr);
  }
  return true;
}
