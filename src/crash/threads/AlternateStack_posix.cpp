/*
 * Gives each thread a signal stack of its own and records where the thread's normal stack lies. A
 * mapping of one guard page plus kAlternateStackSize bytes is made, its lowest page is made
 * inaccessible, and the rest is installed with sigaltstack. The bounds go into a thread-local
 * record, which CurrentThreadStack returns and FreeThreadAlternateStack resets to zeros.
 */
#include "crash/threads/AlternateStack.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct TAlternateStack {
  void* mapping = nullptr;
  std::size_t mappingSize = 0;
  TThreadStack own;
};

// Initial-exec TLS of the program itself: reading it allocates nothing, so signal
// handlers may.
constinit thread_local TAlternateStack t_stack;

TThreadStack OwnStack(std::size_t pageSize) {
  TThreadStack stack;
  pthread_attr_t attributes;
  // If the attributes cannot be read, every bound stays 0.
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return stack;
  void* low = nullptr;
  std::size_t size = 0;
  std::size_t guardSize = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_getguardsize(&attributes, &guardSize);
  pthread_attr_destroy(&attributes);
  stack.low = reinterpret_cast<std::uintptr_t>(low);
  stack.high = stack.low + size;
  // The main thread reports no guard; the kernel's gap below its stack serves as one.
  stack.guardLow = stack.low - std::max(guardSize, pageSize);
  return stack;
}

}  // namespace

bool GiveThreadAlternateStack() {
  // A thread that already has its stack keeps it.
  if (t_stack.mapping) return true;
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t mappingSize = pageSize + kAlternateStackSize;
  void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return false;
  stack_t alternate{};
  alternate.ss_sp = static_cast<char*>(mapping) + pageSize;
  alternate.ss_size = kAlternateStackSize;
  // On any failure the mapping is removed and t_stack stays empty.
  if (mprotect(mapping, pageSize, PROT_NONE) != 0 || sigaltstack(&alternate, nullptr) != 0) {
    munmap(mapping, mappingSize);
    return false;
  }
  t_stack.mapping = mapping;
  t_stack.mappingSize = mappingSize;
  t_stack.own = OwnStack(pageSize);
  return true;
}

void FreeThreadAlternateStack() {
  if (!t_stack.mapping) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  munmap(t_stack.mapping, t_stack.mappingSize);
  // After a reset CurrentThreadStack returns zeros and a later GiveThreadAlternateStack maps anew.
  t_stack = TAlternateStack{};
}

TThreadStack CurrentThreadStack() { return t_stack.own; }
