// What the thread support costs: opening the registry (the part of the reporter's
// installation that touches the system), a thread's start with and without interception
// (the registry entry, the alternate stack, the creator's frame), a registry change with
// many threads registered, a title, and the hold point of an event-loop pass.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <memory>
#include <vector>

#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

void* Nothing(void*) { return nullptr; }

void BM_OpenAndCloseRegistry(benchmark::State& state) {
  for (auto _ : state) {
    OpenThreadRegistry();
    InstallThreadInterception();
    RemoveThreadInterception();
    CloseThreadRegistry();
  }
}
BENCHMARK(BM_OpenAndCloseRegistry)->Unit(benchmark::kMicrosecond);

// Arg 1: intercepted; 0: the C library's thread start alone, the peer.
void BM_StartAndJoinThread(benchmark::State& state) {
  OpenThreadRegistry();
  if (state.range(0) != 0) InstallThreadInterception();
  for (auto _ : state) {
    pthread_t thread;
    pthread_create(&thread, nullptr, &Nothing, nullptr);
    pthread_join(thread, nullptr);
  }
  RemoveThreadInterception();
  CloseThreadRegistry();
}
BENCHMARK(BM_StartAndJoinThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A thread that waits until the benchmark ends.
struct TWaitingThread {
  pthread_t thread{};
  static void* Wait(void* gate) {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(gate));
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(gate));
    return nullptr;
  }
};

// A change of the registry with range(0) other threads registered: each change looks
// for entries of ended threads.
void BM_NameThread(benchmark::State& state) {
  OpenThreadRegistry();
  InstallThreadInterception();
  pthread_mutex_t gate = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&gate);
  std::vector<pthread_t> threads(static_cast<std::size_t>(state.range(0)));
  for (pthread_t& thread : threads) pthread_create(&thread, nullptr, &TWaitingThread::Wait, &gate);
  const pid_t self = CurrentThreadId();
  for (auto _ : state) SetThreadEntry(self, "benchmark thread");
  benchmark::DoNotOptimize(ThreadTitle(self, false));
  pthread_mutex_unlock(&gate);
  for (pthread_t thread : threads) pthread_join(thread, nullptr);
  RemoveThreadInterception();
  CloseThreadRegistry();
}
BENCHMARK(BM_NameThread)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_ThreadTitle(benchmark::State& state) {
  OpenThreadRegistry();
  const pid_t main = MainThreadId();
  for (auto _ : state) benchmark::DoNotOptimize(ThreadTitle(main, false));
  CloseThreadRegistry();
}
BENCHMARK(BM_ThreadTitle);

// Every event-loop pass of every Qt thread runs it; arg 1: after holding has been used.
void BM_HoldPoint(benchmark::State& state) {
  if (state.range(0) != 0) {
    HoldThreads();
    ReleaseThreads();
  }
  for (auto _ : state) HoldPoint();
}
BENCHMARK(BM_HoldPoint)->Arg(0)->Arg(1);

}  // namespace
