/*
 * Reads the crashed process's byte stream whenever the notifier reports input, splits it into
 * tagged messages and drives first the progress window, then the dialog. The dialog's Decided
 * signal writes the one-byte answer. Each way the session ends disables the notifier and emits
 * Ended.
 */
#include "crash/dialog/HelperSession.h"

#include <unistd.h>

#include <cerrno>

#include "crash/dialog/ExceptionBox.h"
#include "crash/dialog/ProgressWindow.h"

HelperSession::HelperSession(int input, int answer)
    : input_(input), answer_(answer), notifier_(input, QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, &HelperSession::ReadInput);
}

HelperSession::~HelperSession() = default;

void HelperSession::ReadInput() {
  char buffer[65536];
  const ssize_t got = read(input_, buffer, sizeof buffer);
  // An interrupted or not-yet-ready read is retried on the notifier's next activation.
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    // The crashed process has gone (or closed its end): nobody waits for an answer.
    notifier_.setEnabled(false);
    emit Ended();
    return;
  }
  splitter_.Append(std::string_view(buffer, size_t(got)));
  while (auto message = splitter_.Next()) Handle(message->first, message->second);
  if (splitter_.Broken()) {
    notifier_.setEnabled(false);
    emit Ended();
  }
}

void HelperSession::Handle(HelperMessage tag, const std::string& body) {
  switch (tag) {
    case HelperMessage::Progress:
      // Once the dialog exists, progress messages are ignored.
      if (box_) return;
      if (const auto perMille = DecodeProgress(body)) {
        if (!progress_) {
          progress_ = std::make_unique<ProgressWindow>();
          progress_->show();
        }
        progress_->SetPerMille(*perMille);
      }
      break;
    case HelperMessage::Request:
      if (box_) return;
      if (const auto request = DecodeRequest(body)) {
        // The progress window is destroyed as the dialog takes its place.
        progress_.reset();
        box_ = std::make_unique<ExceptionBox>(*request);
        connect(box_.get(), &ExceptionBox::Decided, this, &HelperSession::SendAnswer);
        box_->Open();
        // A recovery that arrived before the request ends the new dialog at once, as continued.
        if (recovered_) box_->Recovered();
      } else {
        // A request we cannot read gets no dialog; ending tells the crashed process so.
        notifier_.setEnabled(false);
        emit Ended();
      }
      break;
    case HelperMessage::Recovered:
      recovered_ = true;
      if (box_) box_->Recovered();
      break;
  }
}

void HelperSession::SendAnswer(HelperAnswer answer) {
  // The answer goes out as its enum value in one byte; the write is retried only when interrupted.
  const char byte = char(answer);
  while (write(answer_, &byte, 1) < 0 && errno == EINTR) {
  }
  answered_ = true;
  notifier_.setEnabled(false);
  emit Ended();
}
