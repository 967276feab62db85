/*
 * Tick errors are queued under their message text and shown from the event loop. Report drops a
 * message that is on screen or already waiting, and schedules ShowWaiting only when the queue has
 * just gone from empty to one entry and nothing is showing. ShowWaiting then empties the queue in
 * order.
 */
#include "schedule/TickErrorReports.h"

#include <QTimer>
#include <algorithm>

namespace {

// An error that is no std::exception gets an empty message, so all such errors share one key and
// only one of them waits at a time.
std::string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

}  // namespace

TTickErrorReports::TTickErrorReports(std::function<void(std::exception_ptr)> show, QObject* parent)
    : QObject(parent), show_(std::move(show)) {}

void TTickErrorReports::Report(std::exception_ptr error) {
  std::string message = MessageOf(error);
  if (Known(message)) return;
  waiting_.push_back({std::move(message), error});
  // One call shows everything that waits, also what comes while its boxes are open.
  if (!showing_ && waiting_.size() == 1) QTimer::singleShot(0, this, &TTickErrorReports::ShowWaiting);
}

bool TTickErrorReports::Known(const std::string& message) const {
  if (showing_ && message == shown_) return true;
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const Waiting& waiting) { return waiting.message == message; });
}

void TTickErrorReports::ShowWaiting() {
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    // showing_ and shown_ stay set while show_ blocks, so a repeat of the open box's message
    // arriving meanwhile is dropped by Known.
    showing_ = true;
    shown_ = next.message;
    show_(next.error);
    showing_ = false;
  }
}
