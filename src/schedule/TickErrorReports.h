#pragma once
// Reports the errors of timer ticks without holding the ticks up. A box shown inside a tick
// would keep that timer from firing until someone pressed OK, so unattended entries would
// miss their start hour. Here each error is shown from the event loop after the tick has
// ended, one box at a time; an error whose message is on screen or waiting is dropped, so
// a fault that every tick meets does not stack up boxes.
//
// Interface thread only.

#include <QObject>
#include <deque>
#include <exception>
#include <functional>
#include <string>

class TTickErrorReports : public QObject {
  Q_OBJECT
public:
  // show: reports one error the program's way (and may block while its box is open).
  TTickErrorReports(std::function<void(std::exception_ptr)> show, QObject* parent);

  void Report(std::exception_ptr error);

private:
  struct Waiting {
    std::string message;
    std::exception_ptr error;
  };

  bool Known(const std::string& message) const;
  void ShowWaiting();

  std::function<void(std::exception_ptr)> show_;
  std::deque<Waiting> waiting_;
  bool showing_ = false;
  std::string shown_;
};
