#pragma once
// A thread that stays alive until it is ended, so that tests can register it.
#include <sys/types.h>

#include <future>
#include <thread>

#include "crash/threads/ThreadRegistry.h"

class TParkedThread {
public:
  TParkedThread()
      : thread_([this, leave = leave_.get_future()] {
          started_.set_value(CurrentThreadId());
          leave.wait();
        }),
        id_(started_.get_future().get()) {}
  ~TParkedThread() { End(); }
  TParkedThread(const TParkedThread&) = delete;
  TParkedThread& operator=(const TParkedThread&) = delete;

  pid_t Id() const { return id_; }
  // Lets the thread end and waits until it has.
  void End() {
    if (!thread_.joinable()) return;
    leave_.set_value();
    thread_.join();
  }

private:
  std::promise<pid_t> started_;
  std::promise<void> leave_;
  std::thread thread_;
  pid_t id_;
};
