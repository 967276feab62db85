/*
 * Lets other threads run registered handlers on the main thread. A call becomes a custom event
 * posted to a QObject living there, and its event() runs every handler of that message number. A
 * blocking send shares a reply slot with its event and waits on the slot's semaphore; a posted
 * message carries no slot. One mutex guards the handler table, and the window pointer is atomic.
 * CreateMainMessageWindow must run before any handler can be added.
 */
#include "crash/qtbridge/MainThreadCalls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Equality covers all three fields, and both Add's duplicate check and Remove use it.
struct THandler {
  int message;
  MainThreadHandler handler;
  void* user;
  bool operator==(const THandler&) const = default;
};

std::mutex g_handlersLock;
std::vector<THandler> g_handlers;

// Where a blocking caller waits for the reply; shared, because a caller that timed out
// is gone when the main thread finally answers.
struct TReplySlot {
  QSemaphore done;
  std::intptr_t reply = 0;
};

QEvent::Type CallEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class TCallEvent final : public QEvent {
public:
  TCallEvent(int message, std::intptr_t param, std::shared_ptr<TReplySlot> slot)
      : QEvent(CallEventType()), message(message), param(param), slot(std::move(slot)) {}
  const int message;
  const std::intptr_t param;
  const std::shared_ptr<TReplySlot> slot;  // null for a posted message
};

// The handlers run outside the lock: they may add or remove handlers themselves.
std::intptr_t RunHandlers(int message, std::intptr_t param) {
  // The handlers run from a snapshot: a handler removed by an earlier one in the same round still
  // runs, and one added during the round does not.
  std::vector<THandler> handlers;
  {
    const std::lock_guard guard(g_handlersLock);
    std::copy_if(g_handlers.begin(), g_handlers.end(), std::back_inserter(handlers),
                 [&](const THandler& entry) { return entry.message == message; });
  }
  std::intptr_t reply = 0;
  // Every handler gets the same reply, so the last one to write it decides the answer.
  for (const THandler& entry : handlers) entry.handler(message, param, reply, entry.user);
  return reply;
}

class TMessageWindow;
std::atomic<TMessageWindow*> g_window{nullptr};

class TMessageWindow final : public QObject {
public:
  using QObject::QObject;
  ~TMessageWindow() override {
    // The pointer is cleared only if it still names this window. CreateMainMessageWindow stores
    // the new window before deleting the old one, so the old window's destructor leaves the new
    // one in place.
    TMessageWindow* self = this;
    g_window.compare_exchange_strong(self, nullptr);
  }

  bool event(QEvent* event) override {
    if (event->type() != CallEventType()) return QObject::event(event);
    const auto* call = static_cast<TCallEvent*>(event);
    const std::intptr_t reply = RunHandlers(call->message, call->param);
    if (call->slot) {
      call->slot->reply = reply;
      call->slot->done.release();
    }
    return true;
  }
};

}  // namespace

int AddMainThreadHandler(int message, MainThreadHandler handler, void* user) {
  if (!g_window.load()) return 0;
  const std::lock_guard guard(g_handlersLock);
  const auto used = [&](int number) {
    return std::any_of(g_handlers.begin(), g_handlers.end(),
                       [&](const THandler& entry) { return entry.message == number; });
  };
  if (message == 0) {
    // With 1024 and 1025 taken, the new message gets 1026.
    message = 1024;
    while (used(message)) ++message;
  }
  const THandler entry{message, handler, user};
  // A duplicate is not added, but its number is still answered.
  if (std::find(g_handlers.begin(), g_handlers.end(), entry) == g_handlers.end()) g_handlers.push_back(entry);
  return message;
}

void RemoveMainThreadHandler(int message, MainThreadHandler handler, void* user) {
  const std::lock_guard guard(g_handlersLock);
  std::erase(g_handlers, THandler{message, handler, user});
}

bool MainMessageWindowExists() { return g_window.load() != nullptr; }

std::optional<std::intptr_t> SendToMainThread(int message, std::intptr_t param, int timeoutMs) {
  TMessageWindow* window = g_window.load();
  if (!window) return std::nullopt;
  // On the main thread, only this same thread could release the semaphore, so waiting would just
  // run out the time-out.
  if (QThread::currentThread() == window->thread()) return RunHandlers(message, param);
  auto slot = std::make_shared<TReplySlot>();
  QCoreApplication::postEvent(window, new TCallEvent(message, param, slot));
  // On a time-out the event stays queued, and its own pointer keeps the slot alive for a reply
  // that nobody reads.
  if (!slot->done.tryAcquire(1, timeoutMs)) return std::nullopt;
  return slot->reply;
}

void PostToMainThread(int message, std::intptr_t param) {
  if (TMessageWindow* window = g_window.load()) {
    QCoreApplication::postEvent(window, new TCallEvent(message, param, nullptr));
  }
}

void CreateMainMessageWindow() {
  // The new window is parented to the application object and lives in the calling thread.
  delete g_window.exchange(new TMessageWindow(QCoreApplication::instance()));
}
