#include "crash/qtbridge/QtThreadSupport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <atomic>

#include "crash/qtbridge/HoldPointHook.h"
#include "crash/qtbridge/MainThreadCalls.h"
#include "crash/qtbridge/RunWrapper.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"

namespace {

// A pending start-up routine cannot be taken back from Qt; it checks this instead.
std::atomic<bool> g_installed{false};

const char* ThreadObjectStarting(void* object) {
  auto* thread = static_cast<QThread*>(object);
  WrapRunOf(thread);
  return thread->metaObject()->className();
}

// Any event makes the main thread's dispatcher start a new pass, and so pass its hold point.
void WakeMainThread() { PostToMainThread(0, 0); }

void ApplicationMade() {
  if (!g_installed.load()) return;
  CreateMainMessageWindow();
  HookHoldPoint(QCoreApplication::eventDispatcher());
  SetMainThreadWakeUp(&WakeMainThread);
}

}  // namespace

void InstallQtThreadSupport() {
  g_installed.store(true);
  SetThreadObjectHook(&ThreadObjectStarting);
  if (QCoreApplication::instance()) {
    ApplicationMade();
  } else {
    qAddPreRoutine(&ApplicationMade);
  }
}

void RemoveQtThreadSupport() {
  SetThreadObjectHook(nullptr);
  SetMainThreadWakeUp(nullptr);
  g_installed.store(false);
}
