// A program that faults many calls deep on a worker thread and traces the worker's stack
// from its main thread while the fault handler holds the worker; run under gdb, whose `bt`
// of the same fault the agreement test compares with the trace.
//
//   gdb_subject own|library OUTPUT
// own: the fault is in our code, reached through qsort's callback, a recursion, an inlined
// step and a tail call. library: memset in the C library faults on a bad pointer.
// The trace goes to OUTPUT; the exit code is 0 when it was written.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HeldFault.h"

namespace {

bool libraryFault;
volatile int sink;
// Called through a pointer, so that the compiler cannot put its own code in its place.
void* (*volatile librarySet)(void*, int, size_t) = std::memset;

}  // namespace

extern "C" {

__attribute__((noinline)) int TailTarget(int* where, int value) {
  if (libraryFault) librarySet(where, value, 4096);
  else *where = value;
  sink = value;
  return value;
}

// Ends in a jump to TailTarget: its own frame is gone when the fault happens.
__attribute__((noinline)) int TailCaller(int* where, int value) { return TailTarget(where, value * 3); }

static inline __attribute__((always_inline)) int InlinedStep(int* where, int value) {
  sink = value;
  return TailCaller(where, value + 1) + 1;
}

__attribute__((noinline)) int Recurse(int* where, int depth) {
  const int result = depth ? Recurse(where, depth - 1) : InlinedStep(where, depth);
  sink = result;
  return result + 1;
}

__attribute__((noinline)) int CompareAndDescend(const void* a, const void* b) {
  const int result = Recurse(reinterpret_cast<int*>(16), 4);
  sink = result;
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// Twenty distinct callers between the thread's start and the library call.
#define LEVEL(n, next)                                  \
  __attribute__((noinline)) int Level##n(int value) {   \
    const int result = next(value + 1);                 \
    sink = result;                                      \
    return result + 1;                                  \
  }
__attribute__((noinline)) int SortWithCallback(int value) {
  int values[] = {3, value, 2, 1};
  std::qsort(values, 4, sizeof values[0], CompareAndDescend);
  return values[0];
}
LEVEL(1, SortWithCallback)
LEVEL(2, Level1) LEVEL(3, Level2) LEVEL(4, Level3) LEVEL(5, Level4) LEVEL(6, Level5)
LEVEL(7, Level6) LEVEL(8, Level7) LEVEL(9, Level8) LEVEL(10, Level9) LEVEL(11, Level10)
LEVEL(12, Level11) LEVEL(13, Level12) LEVEL(14, Level13) LEVEL(15, Level14)
LEVEL(16, Level15) LEVEL(17, Level16) LEVEL(18, Level17) LEVEL(19, Level18)
LEVEL(20, Level19)

__attribute__((noinline)) void* WorkerStart(void*) {
  sink = Level20(0);
  return nullptr;
}

}  // extern "C"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gdb_subject own|library OUTPUT\n");
    return 2;
  }
  libraryFault = std::strcmp(argv[1], "library") == 0;
  alarm(60);
  HoldThreadsThatFault();
  pthread_t worker;
  pthread_create(&worker, nullptr, WorkerStart, nullptr);
  const std::string text = TraceStack(WaitForHeldThread()).text;
  FILE* out = std::fopen(argv[2], "w");
  if (!out) _exit(1);
  std::fputs(text.c_str(), out);
  _exit(std::fclose(out) == 0 ? 0 : 1);
}
