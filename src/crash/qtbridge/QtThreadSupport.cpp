#include "crash/qtbridge/QtThreadSupport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "crash/qtbridge/HoldPointHook.h"
#include "crash/qtbridge/MainThreadCalls.h"
#include "crash/qtbridge/RunWrapper.h"
#include "crash/threads/ThreadHold.h"
#include "crash/threads/ThreadInterception.h"

namespace {

// A pending start-up routine cannot be taken back from Qt; it checks this instead.
std::atomic<bool> g_installed{false};

// The class of the object itself: a thread class without Q_OBJECT would answer its
// base's name through its meta-object.
const char* ClassNameOf(const QThread& thread) {
  static std::mutex lock;
  static std::unordered_map<std::type_index, std::string> names;  // nodes stay put
  const std::type_index type = typeid(thread);
  const std::lock_guard guard(lock);
  auto [at, added] = names.try_emplace(type);
  if (added) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    at->second = status == 0 ? name : thread.metaObject()->className();
    std::free(name);
  }
  return at->second.c_str();
}

// Runs on the starting thread, as Qt's own reading of the name for the kernel does.
TThreadObjectInfo ThreadObjectStarting(void* object) {
  auto* thread = static_cast<QThread*>(object);
  WrapRunOf(thread);
  return TThreadObjectInfo{ClassNameOf(*thread), thread->objectName().toStdString()};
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
