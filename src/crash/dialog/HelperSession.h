#pragma once
// The dialog helper's side of the conversation with the crashed process: messages come
// in on one descriptor (progress, the request, recovery of a frozen main thread), the
// answer goes out on another as one byte. Interface thread only.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "crash/dialog/DialogProtocol.h"

class ExceptionBox;
class ProgressWindow;

class HelperSession : public QObject {
  Q_OBJECT
public:
  HelperSession(int input, int answer);
  ~HelperSession() override;

  ExceptionBox* Box() const { return box_.get(); }
  ProgressWindow* Progress() const { return progress_.get(); }
  bool Answered() const { return answered_; }

signals:
  // The session is over: answered, or the crashed process has gone.
  void Ended();

private:
  void ReadInput();
  void Handle(HelperMessage tag, const std::string& body);
  void SendAnswer(HelperAnswer answer);

  int input_, answer_;
  QSocketNotifier notifier_;
  MessageSplitter splitter_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<ExceptionBox> box_;
  bool recovered_ = false;
  bool answered_ = false;
};
