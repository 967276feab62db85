/*
 * Runs the helper with posix_spawn over a Unix socket pair. Framed messages go out with send, and
 * the one-byte answer comes back with recv. The object owns its end of the pair and the child's
 * pid. The destructor closes the socket first, and only then waits for the child.
 */
#include "crash/dialog/DialogHelper.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/AppDir.h"

extern char** environ;

DialogHelper::~DialogHelper() {
  if (socket_ >= 0) close(socket_);
  if (pid_ > 0)
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool DialogHelper::Start(const std::string& program) {
  int ends[2];
  // A socket rather than pipes: one connection both ways, and a helper that died turns
  // a send into an error instead of SIGPIPE.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  // The child keeps only standard input, output and error; every descriptor from 3 up is closed in
  // it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent never uses the child's end. Closing it makes the helper's exit show up as end of
  // stream in recv.
  close(ends[1]);
  if (error != 0) {
    pid_ = 0;
    close(ends[0]);
    return false;
  }
  socket_ = ends[0];
  return true;
}

bool DialogHelper::Send(HelperMessage tag, const std::string& body) {
  const std::string message = EncodeMessage(tag, body);
  for (size_t sent = 0; sent < message.size();) {
    // MSG_NOSIGNAL reports a vanished helper as an error rather than a signal. A partial send
    // continues from the first unsent byte.
    const ssize_t n = send(socket_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

bool DialogHelper::SendProgress(uint16_t perMille) {
  return Send(HelperMessage::Progress, EncodeProgress(perMille));
}
bool DialogHelper::SendRequest(const DialogRequest& request) {
  return Send(HelperMessage::Request, EncodeRequest(request));
}
bool DialogHelper::SendRecovered() { return Send(HelperMessage::Recovered, {}); }

std::optional<HelperAnswer> DialogHelper::AwaitAnswer() {
  char byte = 0;
  ssize_t got;
  // A return of 0 (helper closed or ended) or an error other than EINTR means no answer.
  while ((got = recv(socket_, &byte, 1, 0)) < 0 && errno == EINTR) {
  }
  if (got != 1) return std::nullopt;
  // Any byte other than 'c', 'r' or 'x' is treated the same as no answer.
  switch (HelperAnswer(byte)) {
    case HelperAnswer::Continue:
    case HelperAnswer::Restart:
    case HelperAnswer::Close:
      return HelperAnswer(byte);
  }
  return std::nullopt;
}

std::string DialogHelperProgram() { return ApplicationDirectory() + "FaultboxDialog"; }
