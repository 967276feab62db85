/*
 * A SIGSEGV handler stores the faulting thread's stack, frame and instruction pointers in globals,
 * sets held and then pauses forever. WaitForHeldThread polls held every millisecond and builds a
 * trace input from the stored registers.
 */
#include "HeldFault.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> held{false};
uintptr_t stackPointer, framePointer, instruction;

void HoldOnFault(int, siginfo_t*, void* context) {
  const mcontext_t& registers = static_cast<ucontext_t*>(context)->uc_mcontext;
  stackPointer = uintptr_t(registers.gregs[REG_RSP]);
  framePointer = uintptr_t(registers.gregs[REG_RBP]);
  instruction = uintptr_t(registers.gregs[REG_RIP]);
  // held is set only after the three registers are stored. Its atomic store lets the waiting
  // thread see them once it reads held as true.
  held = true;
  // The thread never returns, so its stack stays intact while another thread traces it.
  for (;;) pause();
}

}  // namespace

void HoldThreadsThatFault() {
  struct sigaction action = {};
  action.sa_sigaction = HoldOnFault;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &action, nullptr);
}

TTraceInput WaitForHeldThread() {
  while (!held) usleep(1000);
  TTraceInput input;
  input.stackBegin = stackPointer;
  input.stackEnd = StackMappingEnd(stackPointer);
  input.framePointer = framePointer;
  input.startAddress = instruction;
  input.startIsException = true;
  return input;
}
