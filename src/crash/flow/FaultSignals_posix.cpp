/*
 * Turns processor and system fault signals into either a thrown exception or a request to the
 * handling thread. OnFault reads the registers from the signal context into a Fault. A fault sent
 * by no process, at an instruction inside the program's first executable segment, on a guarded
 * thread, and neither an overflow nor an abort, goes to ThrowFault. Every other fault goes to
 * SignalPath, which builds the exception in thread-local storage, writes a request and waits. When
 * the handler stands aside, Chain passes the signal to the handler that was installed before.
 */
#include "crash/flow/FaultSignals.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

#include "base/AppDir.h"
#include "base/Exceptions.h"
#include "crash/flow/ExceptionGuard.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/HandlingThread.h"
#include "crash/flow/RaisedStack.h"
#include "crash/flow/ReportException.h"
#include "crash/flow/ReportFile.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/flow/SafeText.h"
#include "crash/threads/AlternateStack.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

constexpr int Signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Indexed by signal number, so it can hold an entry for every signal.
struct sigaction previous[NSIG];
std::atomic<bool> installed{false};
// Milliseconds; read again on every slice of the wait.
std::atomic<int> boundMs{20000};
std::atomic<bool> reportBoxUp{false};
// The program's code range, set by InstallFaultSignals. While both are 0, InProgramCode is false
// for every address, so every fault takes the signal path.
std::uintptr_t programCodeLow = 0;
std::uintptr_t programCodeHigh = 0;
// Filled at installation, so the signal path can open the file without allocating.
char reportFilePath[512];

// What the signal path needs, made before the fault: it cannot allocate.
struct alignas(EExternal) ExceptionStorage {
  // Sized and aligned as EExternal, so Make can build the exception object in place in one block.
  unsigned char bytes[sizeof(EExternal)];
};
static_assert(sizeof(EAccessViolation) == sizeof(EExternal) && sizeof(EDivByZero) == sizeof(EExternal) &&
              sizeof(EPrivilege) == sizeof(EExternal) && sizeof(EStackOverflow) == sizeof(EExternal));
// One per thread, so faults on different threads at the same time share neither the object nor the
// done word.
thread_local ExceptionStorage faultObject;
thread_local std::uint32_t faultDone;
// Set while this thread is in SignalPath, so a second fault there goes to Chain instead of
// starting over.
thread_local bool inSignalPath = false;

struct Fault {
  int signal;
  int code;
  std::uintptr_t address;      // the faulting instruction
  std::uintptr_t dataAddress;  // the address the instruction touched
  std::uintptr_t stackPointer;
  std::uintptr_t framePointer;
  bool write;
  bool stackOverflow;
};

// Called by dl_iterate_phdr. It takes the first loadable executable segment and adds the load bias
// dlpi_addr to its address. Returning 1 stops the iteration after the first object.
int FindProgramCode(dl_phdr_info* info, size_t, void*) {
  // The first object listed is the program itself.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
      programCodeLow = info->dlpi_addr + header.p_vaddr;
      programCodeHigh = programCodeLow + header.p_memsz;
      break;
    }
  }
  return 1;
}

bool InProgramCode(std::uintptr_t address) {
  return address >= programCodeLow && address < programCodeHigh;
}

bool IsStackOverflow(std::uintptr_t dataAddress, std::uintptr_t stackPointer) {
  const TThreadStack stack = CurrentThreadStack();
  // With known bounds, a touch in the guard area between guardLow and low is an overflow.
  if (stack.low != 0 && dataAddress >= stack.guardLow && dataAddress < stack.low) return true;
  // Bounds not known: a touch just below the stack pointer.
  return dataAddress <= stackPointer + 4096 && stackPointer - dataAddress < 256 * 1024;
}

// The text and the class of a fault, built into storage. Async-signal-safe.
template <typename Class>
Exception* Make(void* storage, const Fault& fault, const char* text) {
  // Placement new into the given storage, so the object itself takes no heap memory.
  return new (storage) Class(fault.signal, fault.code, fault.dataAddress, text);
}

Exception* MakeFaultException(void* storage, const Fault& fault) {
  char buffer[128];
  // SafeText writes into the 128-byte stack buffer, so building the text allocates nothing.
  SafeText text(buffer, sizeof buffer);
  switch (fault.signal) {
    case SIGSEGV:
      if (fault.stackOverflow) return Make<EStackOverflow>(storage, fault, "Stack overflow");
      text.Add("Access violation at address ").AddHex(fault.address).Add(fault.write ? ". Write" : ". Read")
          .Add(" of address ").AddHex(fault.dataAddress);
      return Make<EAccessViolation>(storage, fault, text.Text());
    case SIGFPE:
      if (fault.code == FPE_INTDIV) return Make<EDivByZero>(storage, fault, "Division by zero");
      if (fault.code == FPE_FLTDIV) return Make<EZeroDivide>(storage, fault, "Floating point division by zero");
      if (fault.code == FPE_INTOVF) return Make<EIntError>(storage, fault, "Integer overflow");
      return Make<EMathError>(storage, fault, "Floating point error");
    case SIGILL:
      text.Add("Illegal instruction at address ").AddHex(fault.address);
      return Make<EPrivilege>(storage, fault, text.Text());
    case SIGBUS:
      text.Add("Bus error at address ").AddHex(fault.address).Add(" touching address ").AddHex(fault.dataAddress);
      return Make<EExternalException>(storage, fault, text.Text());
    default:
      // SIGABRT ends up here.
      return Make<EExternalException>(storage, fault, "Aborted");
  }
}

[[noreturn]] void ThrowFault(const Fault& fault) {
  ExceptionStorage storage;
  // Built in local storage only to get the class and text.
  Exception* made = MakeFaultException(&storage, fault);
  // Noted for the next throw, so the raise is recorded at the faulting instruction and not inside
  // this handler.
  RecordFaultForNextThrow(fault.address, fault.framePointer);
  // Copies of the exact class; the storage object itself is discarded.
  switch (fault.signal) {
    case SIGSEGV: throw EAccessViolation(*static_cast<EAccessViolation*>(made));
    case SIGFPE:
      if (fault.code == FPE_INTDIV) throw EDivByZero(*static_cast<EDivByZero*>(made));
      if (fault.code == FPE_FLTDIV) throw EZeroDivide(*static_cast<EZeroDivide*>(made));
      if (fault.code == FPE_INTOVF) throw EIntError(*static_cast<EIntError*>(made));
      throw EMathError(*static_cast<EMathError*>(made));
    case SIGILL: throw EPrivilege(*static_cast<EPrivilege*>(made));
    default: throw EExternalException(*static_cast<EExternalException*>(made));
  }
}

// The short report of a signal path left unanswered: written with nothing but system
// calls. Async-signal-safe.
void WriteShortReport(const Fault& fault, const Exception& object, const RaisedStack& raised) {
  // Built in a 4096-byte stack buffer. Lines end in CR LF, and the time is raw seconds, since no
  // formatting functions may be called here.
  char buffer[4096];
  SafeText text(buffer, sizeof buffer);
  text.Add("date/time          : ").AddDecimal(NowSeconds()).Add(" (seconds since 1970)\r\n");
  text.Add("exception class    : ").Add(object.ClassName()).Add("\r\n");
  text.Add("exception message  : ").Add(object.what()).Add("\r\n");
  text.Add("signal             : ").AddDecimal(fault.signal).Add("\r\n");
  text.Add("exception address  : ").AddHex(fault.address).Add("\r\n");
  text.Add("thread             : $").AddHex(static_cast<std::uintptr_t>(CurrentThreadId()), 1).Add("\r\n");
  text.Add("note               : the exception handling did not answer; raw return addresses:\r\n");
  for (size_t i = 0; i < raised.count; ++i) text.Add("  ").AddHex(raised.frames[i]).Add("\r\n");
  text.Add("\r\n");
  // Appends to the report file, creating it if needed. If it cannot be opened, the short report is
  // dropped, and a failed write is ignored.
  const int fd = ::open(reportFilePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t written = ::write(fd, text.Text(), text.Length());
  (void)written;
  ::close(fd);
}

// Waits in slices, so that time while a report box is up does not count.
bool WaitWithinBound(const std::uint32_t& done) {
  int waited = 0;
  // Waits in 100 ms slices, counting a slice only while no report box is up. With the 20000 ms
  // bound and a box up for 5 s, the wait lasts about 25 s.
  while (waited < boundMs.load()) {
    if (WaitDone(done, 100)) return true;
    if (!reportBoxUp.load()) waited += 100;
  }
  // A last zero-timeout check, for an answer that arrived during the final slice.
  return WaitDone(done, 0);
}

[[noreturn]] void SignalPath(const Fault& fault) {
  inSignalPath = true;
  // Built in the thread-local storage, which stays valid while the handling thread reads it
  // through the request.
  Exception* object = MakeFaultException(&faultObject, fault);
  const RaisedStack& raised = RecordRaise(object, fault.address, fault.framePointer);
  const bool mainThread = CurrentThreadId() == MainThreadId();

  // Cleared before the request is written, so an answer left from an earlier fault cannot end this
  // wait.
  faultDone = 0;
  ExceptionRequest request;
  request.done = &faultDone;
  request.threadId = CurrentThreadId();
  // The main thread and aborts are never offered to continue; the handling thread may clear this
  // further.
  request.canContinue = !mainThread && fault.signal != SIGABRT;
  request.signalPath = true;
  request.object = object;
  request.address = fault.address;
  request.stackPointer = fault.stackPointer;
  request.framePointer = fault.framePointer;
  request.raised = &raised;
  // If the request cannot be written or is not answered in time, the short report is written and
  // the process ends at once.
  if (!WriteRequest(request) || !WaitWithinBound(faultDone)) {
    WriteShortReport(fault, *object, raised);
    ::_exit(1);
  }
  sigjmp_buf* back = ThreadFaultReturn();
  // The process closes when the fault is on the main thread, when the answer says it cannot
  // continue, or when no start guard is there to jump to.
  if (mainThread || !request.canContinue || back == nullptr) CloseProgram();
  inSignalPath = false;
  // Jumps to the innermost start guard, which returns all bits set. The frames in between are
  // abandoned.
  siglongjmp(*back, 1);
}

void Chain(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = previous[signal];
  // The earlier handler is called the way it was installed: with siginfo, or as a plain handler.
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction != nullptr) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler != nullptr) {
    before.sa_handler(signal);
    return;
  }
  // The default action: the fault recurs on return (an abort raises again itself).
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  // A signal sent by a process has no faulting instruction to run again, so it is raised again
  // here to get the default action.
  if (info->si_code <= 0) raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* raw) {
  // The handler stands aside when not installed, on a fault inside a signal path, on the handling
  // thread itself, or when no handling thread can answer.
  if (!installed.load() || inSignalPath || OnHandlingThread() || !HandlingThreadRunning()) {
    Chain(signal, info, raw);
    return;
  }
  const auto* context = static_cast<const ucontext_t*>(raw);
  const mcontext_t& registers = context->uc_mcontext;
  Fault fault{};
  fault.signal = signal;
  fault.code = info->si_code;
  // x86-64 Linux register slots: instruction, stack and frame pointer.
  fault.address = static_cast<std::uintptr_t>(registers.gregs[REG_RIP]);
  fault.dataAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
  fault.stackPointer = static_cast<std::uintptr_t>(registers.gregs[REG_RSP]);
  fault.framePointer = static_cast<std::uintptr_t>(registers.gregs[REG_RBP]);
  // Bit 1 of the x86 page-fault error code is set for a write.
  fault.write = (registers.gregs[REG_ERR] & 2) != 0;
  fault.stackOverflow = signal == SIGSEGV && IsStackOverflow(fault.dataAddress, fault.stackPointer);
  // An abort touches no address.
  if (signal == SIGABRT) fault.dataAddress = 0;

  const bool sentByProcess = info->si_code <= 0;  // kill, raise, abort: no faulting instruction
  if (signal != SIGABRT && !sentByProcess && !fault.stackOverflow && InProgramCode(fault.address) &&
      ThreadHasExceptionGuard()) {
    ThrowFault(fault);
  }
  SignalPath(fault);
}

}  // namespace

// The code range and the report file path are set before the handlers go in, since the handler
// reads both.
void InstallFaultSignals() {
  dl_iterate_phdr(FindProgramCode, nullptr);
  const ReportFileLocation location =
      LocateReportFile(CurrentReporterSettings().ReportFileName, ExecutablePath());
  std::strncpy(reportFilePath, location.path.c_str(), sizeof reportFilePath - 1);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  // SA_ONSTACK runs the handler on the alternate stack, so a stack overflow can still be handled.
  // SA_NODEFER keeps the signal unblocked during the handler, so it stays unblocked after
  // ThrowFault unwinds out of it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  // Keeps each earlier handler in previous for Chain and RemoveFaultSignals.
  for (int signal : Signals) sigaction(signal, &action, &previous[signal]);
  installed = true;
}

void RemoveFaultSignals() {
  // The exchange makes only the first call after installation restore the handlers.
  if (!installed.exchange(false)) return;
  for (int signal : Signals) sigaction(signal, &previous[signal], nullptr);
}

void SetSignalPathBound(int milliseconds) { boundMs = milliseconds; }

void SetReportBoxUp(bool up) { reportBoxUp = up; }
