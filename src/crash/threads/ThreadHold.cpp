/*
 * Stops the program's own threads at HoldPoint while a report is built. HoldThreads closes both
 * gates and records threads other than the caller and the main thread whose creator lies in code
 * with a loaded map. The main thread and the recorded threads wait at HoldPoint on a condition
 * variable until their gate opens. The main thread's gate can also be opened and closed on its
 * own, and an optional wake-up callback nudges it toward its hold point. g_holding lets HoldPoint
 * return at once when no hold is active.
 */
#include "crash/threads/ThreadHold.h"

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "crash/maps/MapFile.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

struct THoldState {
  std::mutex lock;
  std::condition_variable gateOpened;
  bool mainGateOpen = true;
  bool otherGateOpen = true;
  std::vector<pid_t> held;
};

THoldState& State() {
  static THoldState state;
  return state;
}

// From HoldThreads to ReleaseThreads; otherwise the hold point costs one atomic load.
std::atomic<bool> g_holding{false};
std::atomic<MainThreadWakeUp> g_wakeUp{nullptr};

void WakeMainThread() {
  if (MainThreadWakeUp wakeUp = g_wakeUp.load()) wakeUp();
}

// Threads the program created itself: their creator lies in code with a symbol map.
bool CreatedByProgram(pid_t threadId) {
  const std::uintptr_t creator = ThreadTitle(threadId, true).creatorAddress;
  // A creator of 0, being unknown, means the thread is not held.
  return creator != 0 && GetModuleMap(creator)->loaded;
}

}  // namespace

void SetMainThreadWakeUp(MainThreadWakeUp wakeUp) { g_wakeUp.store(wakeUp); }

void HoldThreads() {
  THoldState& state = State();
  {
    const std::lock_guard guard(state.lock);
    state.held.clear();
    state.mainGateOpen = false;
    state.otherGateOpen = false;
    // Gates are closed and the list cleared before g_holding turns on, so a thread reaching
    // HoldPoint now waits only if it is main or already listed.
    g_holding.store(true);
  }
  const pid_t self = CurrentThreadId();
  const pid_t main = MainThreadId();
  for (const pid_t thread : ListProcessThreads()) {
    // Threads created after this listing are not held.
    if (thread == self || thread == main || !CreatedByProgram(thread)) continue;
    const std::lock_guard guard(state.lock);
    state.held.push_back(thread);
  }
  WakeMainThread();
}

void ReleaseThreads() {
  THoldState& state = State();
  {
    const std::lock_guard guard(state.lock);
    state.held.clear();
    state.mainGateOpen = true;
    state.otherGateOpen = true;
    g_holding.store(false);
  }
  state.gateOpened.notify_all();
  WakeMainThread();
}

bool ReleaseMainThreadForNow() {
  if (!g_holding.load()) return false;
  THoldState& state = State();
  {
    const std::lock_guard guard(state.lock);
    // False when the gate was already open, so the caller knows whether it opened it.
    if (state.mainGateOpen) return false;
    state.mainGateOpen = true;
  }
  state.gateOpened.notify_all();
  return true;
}

void HoldMainThreadAgain() {
  if (!g_holding.load()) return;
  {
    THoldState& state = State();
    const std::lock_guard guard(state.lock);
    state.mainGateOpen = false;
  }
  WakeMainThread();
}

void HoldPoint() {
  if (!g_holding.load()) return;
  // errno is restored after waiting, so the caller sees it unchanged.
  const int savedErrno = errno;
  THoldState& state = State();
  const pid_t self = CurrentThreadId();
  std::unique_lock guard(state.lock);
  if (self == MainThreadId()) {
    state.gateOpened.wait(guard, [&] { return state.mainGateOpen; });
  } else if (std::find(state.held.begin(), state.held.end(), self) != state.held.end()) {
    state.gateOpened.wait(guard, [&] { return state.otherGateOpen; });
  }
  errno = savedErrno;
}
