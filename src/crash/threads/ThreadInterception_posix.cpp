// The program's own pthread_create and pthread_setname_np, forwarding to the C library's.
// Defined in the program, they come first in symbol lookup, so Qt's and the C++
// library's calls reach them too.
#include "crash/threads/ThreadInterception.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "crash/threads/AlternateStack.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using PthreadSetName = int (*)(pthread_t, const char*);

std::atomic<bool> g_intercepting{false};
std::atomic<ThreadStartGuard> g_guard{nullptr};
std::atomic<ThreadObjectHook> g_objectHook{nullptr};

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

PthreadCreate RealCreate() {
  static const auto real = Next<PthreadCreate>("pthread_create");
  return real;
}

PthreadSetName RealSetName() {
  static const auto real = Next<PthreadSetName>("pthread_setname_np");
  return real;
}

// What the new thread needs to know before its start routine runs.
struct TStartBlock {
  void* (*start)(void*);
  void* arg;
  pid_t creatorThread;
  std::uintptr_t creatorAddress;
  TThreadObjectInfo object;
};

// Registers the thread and gives it its alternate stack for as long as it lives; the
// destructor also runs when the thread is cancelled or calls pthread_exit.
class TThreadLife {
public:
  explicit TThreadLife(const TStartBlock& block) {
    GiveThreadAlternateStack();
    SetThreadEntry(CurrentThreadId(), block.object.name, block.creatorThread, block.creatorAddress,
                   block.object.className ? block.object.className : "");
  }
  ~TThreadLife() {
    SetThreadEntry(CurrentThreadId());
    FreeThreadAlternateStack();
  }
  TThreadLife(const TThreadLife&) = delete;
  TThreadLife& operator=(const TThreadLife&) = delete;
};

void* StartWrapper(void* raw) {
  std::unique_ptr<TStartBlock> block(static_cast<TStartBlock*>(raw));
  const TThreadLife life(*block);
  void* (*const start)(void*) = block->start;
  void* const arg = block->arg;
  block.reset();
  return RunThreadGuarded(start, arg);
}

// The functions in which Qt and the C++ library start threads for their callers.
bool IsThreadStartCode(std::uintptr_t address, bool& threadObject) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(address - 1), &info) == 0 || !info.dli_sname) return false;
  const std::string_view name = info.dli_sname;
  if (name.starts_with("_ZN7QThread5start")) {
    threadObject = true;
    return true;
  }
  return name.starts_with("_ZNSt6thread15_M_start_thread");
}

struct TCreatorSearch {
  std::uintptr_t returnAddress;
  bool reached = false;  // the walk has arrived at the caller of pthread_create
  std::uintptr_t creator = 0;
  bool threadObject = false;
};

_Unwind_Reason_Code CreatorStep(_Unwind_Context* context, void* raw) {
  auto& search = *static_cast<TCreatorSearch*>(raw);
  const auto address = static_cast<std::uintptr_t>(_Unwind_GetIP(context));
  if (!search.reached) {
    if (address != search.returnAddress) return _URC_NO_REASON;
    search.reached = true;
  }
  if (IsThreadStartCode(address, search.threadObject)) return _URC_NO_REASON;
  search.creator = address;
  return _URC_END_OF_STACK;
}

// The creator address of a thread whose pthread_create call returns to returnAddress.
// threadObject tells whether Qt's thread object made the call.
std::uintptr_t CreatorAddress(std::uintptr_t returnAddress, bool& threadObject) {
  TCreatorSearch search{returnAddress};
  _Unwind_Backtrace(&CreatorStep, &search);
  threadObject = search.threadObject;
  return search.creator != 0 ? search.creator : returnAddress;
}

// The kernel's id of a thread of this process: the id is encoded in the thread's CPU-time
// clock, which the C library derives from it.
pid_t KernelIdOf(pthread_t thread) {
  if (pthread_equal(thread, pthread_self())) return CurrentThreadId();
  clockid_t clock = 0;
  if (pthread_getcpuclockid(thread, &clock) != 0) return 0;
  return static_cast<pid_t>(~(clock >> 3));
}

// The longest start of name the kernel keeps (15 bytes), not cut inside a UTF-8 character.
std::size_t KernelNameLength(const char* name) {
  std::size_t length = strnlen(name, 15);
  if (name[length] != '\0') {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  return length;
}

}  // namespace

extern "C" __attribute__((noinline)) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                        void* (*start)(void*), void* arg) noexcept {
  if (!g_intercepting.load()) return RealCreate()(thread, attr, start, arg);
  bool threadObject = false;
  const std::uintptr_t creator =
      CreatorAddress(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)), threadObject);
  TThreadObjectInfo object;
  if (threadObject) {
    if (ThreadObjectHook hook = g_objectHook.load()) object = hook(arg);
  }
  auto* block = new (std::nothrow) TStartBlock{start, arg, CurrentThreadId(), creator, std::move(object)};
  if (!block) return RealCreate()(thread, attr, start, arg);
  const int result = RealCreate()(thread, attr, &StartWrapper, block);
  if (result != 0) delete block;
  return result;
}

extern "C" int pthread_setname_np(pthread_t thread, const char* name) noexcept {
  char kernelName[16];
  const std::size_t length = KernelNameLength(name);
  std::memcpy(kernelName, name, length);
  kernelName[length] = '\0';
  const int result = RealSetName()(thread, kernelName);
  if (result == 0 && *name != '\0') SetThreadEntry(KernelIdOf(thread), name);
  return result;
}

void InstallThreadInterception() {
  GiveThreadAlternateStack();
  g_intercepting.store(true);
}

void RemoveThreadInterception() { g_intercepting.store(false); }

void SetThreadStartGuard(ThreadStartGuard guard) { g_guard.store(guard); }

void* RunThreadGuarded(void* (*start)(void*), void* arg) {
  if (ThreadStartGuard guard = g_guard.load()) return guard(start, arg);
  return start(arg);
}

void SetThreadObjectHook(ThreadObjectHook hook) { g_objectHook.store(hook); }
