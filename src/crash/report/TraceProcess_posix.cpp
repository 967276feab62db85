#include "crash/report/TraceProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "crash/flow/ReporterSettings.h"
#include "crash/report/ProcessReport.h"
#include "crash/report/TraceProtocol.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

// The value of the request that ends the answering thread.
constexpr int32_t kStopValue = INT32_MIN;

std::thread answering;
std::atomic<pid_t> answeringThread{0};

sigset_t RequestSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, TraceRequestSignal());
  return set;
}

// Copies the report into the requester's block: only a block of our own user, never
// one made here.
void WriteIntoTraceMap(const std::string& report, int32_t sizeLimit) {
  const int fd = shm_open(kTraceMapName, O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_size > 0) {
    const size_t size = size_t(info.st_size);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (block != MAP_FAILED) {
      size_t room = size - 1;
      if (sizeLimit >= 1) room = std::min(room, size_t(sizeLimit) - 1);
      const size_t length = std::min(report.size(), room);
      std::memcpy(block, report.data(), length);
      static_cast<char*>(block)[length] = '\0';
      munmap(block, size);
    }
  }
  close(fd);
}

// A thread that does not block the request (one started before the requests were
// installed) passes it on to the answering thread as it came.
void PassOnRequest(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const pid_t thread = answeringThread.load();
  if (thread != 0) syscall(SYS_rt_tgsigqueueinfo, getpid(), thread, signal, info);
  errno = savedErrno;
}

void AnswerTraceRequests() {
  answeringThread.store(CurrentThreadId());
  SetThreadEntry(CurrentThreadId(), "-");
  const sigset_t requests = RequestSignalSet();
  for (;;) {
    siginfo_t info;
    if (sigwaitinfo(&requests, &info) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (info.si_value.sival_int == kStopValue && info.si_pid == getpid()) return;
    fbxTraceProcess(info.si_value.sival_int);
    union sigval answer {};
    sigqueue(info.si_pid, TraceRequestSignal(), answer);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t fbxTraceProcess(int32_t sizeLimit) {
  const pid_t self = CurrentThreadId();
  const bool wasHidden = ThreadTitle(self, false).title.empty();
  if (!wasHidden) SetThreadEntry(self, "-");
  ExceptionRequest request;
  request.frozen = true;
  request.threadId = MainThreadId();
  const std::string report = ComposeProcessReport(request, CurrentReporterSettings());
  // Until the program has its clipboard helper, a limit below 1 also answers through
  // the shared memory.
  WriteIntoTraceMap(report, sizeLimit);
  if (!wasHidden) SetThreadEntry(self);
  return 0;
}

void InstallTraceRequests() {
  // Blocked here, the request is blocked in every thread started from now on as well:
  // it is taken by the answering thread alone, never by a thread whose stack is traced.
  const sigset_t requests = RequestSignalSet();
  pthread_sigmask(SIG_BLOCK, &requests, nullptr);
  struct sigaction action {};
  action.sa_sigaction = PassOnRequest;
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  sigaction(TraceRequestSignal(), &action, nullptr);
  answering = std::thread(AnswerTraceRequests);
}

void RemoveTraceRequests() {
  if (!answering.joinable()) return;
  signal(TraceRequestSignal(), SIG_DFL);
  union sigval stop {};
  stop.sival_int = kStopValue;
  if (pthread_sigqueue(answering.native_handle(), TraceRequestSignal(), stop) == 0) {
    answering.join();
  } else {
    answering.detach();
  }
  answeringThread.store(0);
}
