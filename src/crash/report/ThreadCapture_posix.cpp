/*
 * Reads another thread's registers while that thread stands still. WithStoppedThread claims the
 * single shared slot under captureLock, writes the target and kAsked, and sends the signal with
 * tgkill. AnswerCapture, running in the target, moves the phase to kAnswering, copies its
 * registers from the signal context, sets kAnswered and sleeps on the futex. The caller runs use,
 * then sets kReleased to wake the target. The phase word moves through kAsked, kAnswering and
 * kAnswered to kReleased; a caller that times out while the phase is still kAsked takes it back to
 * kIdle instead.
 */
#include "crash/report/ThreadCapture.h"

#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "base/FileBytes.h"
#include "crash/report/SystemTexts.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

enum Phase : int { kIdle, kAsked, kAnswering, kAnswered, kReleased };

// The one slot: the handling side asks, the stopped thread answers into it.
struct TCaptureSlot {
  std::atomic<pid_t> target{0};
  std::atomic<int> phase{kIdle};
  TThreadRegisters registers;
};
TCaptureSlot slot;
std::mutex captureLock;
// Without the handler the signal would end the process.
std::atomic<bool> handlerInstalled{false};

void FutexWait(std::atomic<int>& word, int expected, const struct timespec* timeout) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void FutexWake(std::atomic<int>& word) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

TThreadRegisters RegistersOf(const ucontext_t& context) {
  TThreadRegisters registers;
#if defined(__x86_64__)
  registers.stackPointer = uintptr_t(context.uc_mcontext.gregs[REG_RSP]);
  registers.framePointer = uintptr_t(context.uc_mcontext.gregs[REG_RBP]);
  registers.instruction = uintptr_t(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  registers.stackPointer = uintptr_t(context.uc_mcontext.sp);
  registers.framePointer = uintptr_t(context.uc_mcontext.regs[29]);
  registers.instruction = uintptr_t(context.uc_mcontext.pc);
#else
#error "no register layout for this processor"
#endif
  return registers;
}

void AnswerCapture(int, siginfo_t*, void* context) {
  // The futex calls may change errno, and the interrupted code must find its own value when the
  // handler returns.
  const int savedErrno = errno;
  int asked = kAsked;
  // Only the named thread answers, and only while the phase is still kAsked. A signal that arrives
  // after the caller gave up (phase kIdle or kReleased) fails the exchange and returns at once.
  if (slot.target.load() == CurrentThreadId() && slot.phase.compare_exchange_strong(asked, kAnswering)) {
    slot.registers = RegistersOf(*static_cast<ucontext_t*>(context));
    slot.phase.store(kAnswered);
    // This wakes the caller, which is sleeping either in AwaitAnswer or in the kAnswering loop.
    // The thread then stays in the handler until the phase leaves kAnswered.
    FutexWake(slot.phase);
    while (slot.phase.load() == kAnswered) FutexWait(slot.phase, kAnswered, nullptr);
  }
  errno = savedErrno;
}

// Waits until the phase has left kAsked or the limit has passed.
void AwaitAnswer(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (slot.phase.load() == kAsked) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // The time left is split into the relative timeout futex expects; 1.5 s left gives {1,
    // 500000000}.
    const struct timespec timeout{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
    // The kernel returns at once if the phase is no longer kAsked, so a wake between the load and
    // this call is not lost. The loop rechecks after each timeout or spurious wake.
    FutexWait(slot.phase, kAsked, &timeout);
  }
}

}  // namespace

int ThreadCaptureSignal() { return SIGRTMIN + 4; }

void InstallThreadCapture() {
  struct sigaction action {};
  action.sa_sigaction = AnswerCapture;
  // SA_RESTART makes system calls interrupted in the target resume once it is released.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(ThreadCaptureSignal(), &action, nullptr) == 0) handlerInstalled.store(true);
}

bool WithStoppedThread(pid_t thread, const std::function<void(const TThreadRegisters&)>& use,
                       std::chrono::milliseconds answerLimit) {
  // A thread cannot answer its own signal while it waits for the answer, so getcontext supplies
  // its registers directly, without the slot.
  if (thread == CurrentThreadId()) {
    ucontext_t own;
    getcontext(&own);
    use(RegistersOf(own));
    return true;
  }
  if (!handlerInstalled.load()) return false;
  std::lock_guard<std::mutex> lock(captureLock);
  slot.target.store(thread);
  // The target is stored before the phase, because the handler reads the target first and then
  // claims the phase.
  slot.phase.store(kAsked);
  if (syscall(SYS_tgkill, getpid(), thread, ThreadCaptureSignal()) != 0) {
    slot.phase.store(kIdle);
    return false;
  }
  AwaitAnswer(answerLimit);
  int asked = kAsked;
  // If this exchange succeeds, the thread had not begun answering; a handler run that comes later
  // finds kIdle and leaves.
  if (slot.phase.compare_exchange_strong(asked, kIdle)) return false;  // no answer: given up
  // The thread has begun to answer: its copy is a moment away.
  while (slot.phase.load() == kAnswering) FutexWait(slot.phase, kAnswering, nullptr);
  // The destructor releases the thread even when use throws.
  struct Release {
    ~Release() {
      slot.phase.store(kReleased);
      FutexWake(slot.phase);
    }
  } release;
  use(slot.registers);
  return true;
}

TThreadMarks ReadThreadMarks(pid_t thread) {
  TThreadMarks marks;
  std::string stat;
  if (ReadFileBytes("/proc/self/task/" + std::to_string(thread) + "/stat", stat) == 0) {
    const char state = ThreadStateLetter(stat);
    // In the stat state letter, 'T' is a stopped thread and 't' one held in a tracing stop.
    marks.suspended = state == 'T' || state == 't';
  }
  const int policy = sched_getscheduler(thread);
  if (policy == SCHED_FIFO || policy == SCHED_RR) {
    struct sched_param parameter {};
    if (sched_getparam(thread, &parameter) == 0) marks.priority = parameter.sched_priority;
  } else {
    // getpriority can return -1 as a real nice value, so only errno tells failure apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0) marks.priority = nice;
  }
  return marks;
}
