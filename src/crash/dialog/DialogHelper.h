#pragma once
// The crashed process's end of the dialog helper (FaultboxDialog): starts it, sends it
// progress, the request and the main thread's recovery, and waits for the user's answer.
//
// Runs on the exception-handling thread; SendRecovered may come from another thread
// while AwaitAnswer waits (each message is written whole). Not for signal handlers.
#include <sys/types.h>

#include <optional>
#include <string>

#include "crash/dialog/DialogProtocol.h"

class DialogHelper {
public:
  DialogHelper() = default;
  DialogHelper(const DialogHelper&) = delete;
  DialogHelper& operator=(const DialogHelper&) = delete;
  // Closes the connection and collects the helper, which then ends by itself.
  ~DialogHelper();

  // Starts the program with the connection as its standard input and output and no
  // other descriptors. False when it cannot be started.
  bool Start(const std::string& program);
  bool Started() const { return pid_ > 0; }

  bool SendProgress(uint16_t perMille);
  bool SendRequest(const DialogRequest& request);
  bool SendRecovered();

  // Blocks until the user has answered; nothing when the helper ended without an answer.
  std::optional<HelperAnswer> AwaitAnswer();

private:
  bool Send(HelperMessage tag, const std::string& body);

  pid_t pid_ = 0;
  int socket_ = -1;
};

// FaultboxDialog beside the running program.
std::string DialogHelperProgram();
