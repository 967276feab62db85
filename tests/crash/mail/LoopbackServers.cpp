/*
 * Starts and stops the helper processes and sockets the mail tests run against, each kept alive by
 * an object and ended when it goes. ChildProcess spawns a program with its standard output on a
 * pipe and can block until a given line appears there. Dnsmasq and SmtpCapture each build a
 * command line and wrap one ChildProcess; Dnsmasq then polls until its UDP port is bound.
 * ScriptedDnsServer binds port 53 itself and answers on a background thread until its destructor
 * writes to a stop pipe. InOwnNetwork forks a child that moves into a fresh network namespace
 * before it runs the test body.
 */
#include "LoopbackServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include "base/Process.h"

extern char** environ;

namespace {
constexpr const char* kDnsmasq = "/usr/sbin/dnsmasq";
// Debian's python3-aiosmtpd lives beside the system interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// Reads one byte at a time, so nothing past the newline of the ready line is taken from the pipe.
// A read returning 0 (the child closed its output) ends the wait with false, and a last line
// without a newline never matches.
bool WaitForLine(int fd, const std::string& line, int timeoutMs) {
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    // Polling in 100 ms slices lets the deadline be checked even while the child prints nothing; a
    // timeout or an interrupted poll just loops.
    if (poll(&ready, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) return false;
    if (c != '\n') {
      seen += c;
      continue;
    }
    if (seen == line) return true;
    seen.clear();
  }
  return false;
}

// The port goes into network byte order; port 0 lets bind choose a free port, which
// ScriptedDnsServer uses for its second socket.
sockaddr_in Address(const std::string& address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  return to;
}

// True once something else holds address:53 for UDP.
bool UdpPortTaken(const std::string& address) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at = Address(address, 53);
  // Only EADDRINUSE counts as taken. If the probe's bind succeeds it held the port only until the
  // close below; any other error also reads as not taken, so Dnsmasq keeps waiting.
  bool taken = bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 && errno == EADDRINUSE;
  close(fd);
  return taken;
}
}  // namespace

// Taken once at start, so that a forked child names the same addresses as its parent.
const int kProcessId = int(getpid() % (250 * 250));

// The id lies in 0..62499 and is split in base 250, each octet shifted up by one so none is 0.
// Example: id 1234 gives 1234/250 = 4 and 1234%250 = 234, so role 10 is 127.10.5.235.
std::string LoopbackAddress(int role) {
  int id = kProcessId;
  return "127." + std::to_string(role) + "." + std::to_string(id / 250 + 1) + "." +
         std::to_string(id % 250 + 1);
}

std::optional<std::string> ServerTestSkipReason() {
  if (geteuid() != 0) return "needs root: the DNS servers listen on port 53";
  if (access(kDnsmasq, X_OK) != 0) return "dnsmasq (dnsmasq-base) is not installed";
  return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& readyLine) {
  int pipeFds[2];
  // On failure pid_ stays -1, so Started() is false.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end; dup2 clears close-on-exec on
  // descriptor 1 only, so the two original pipe descriptors are not inherited.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must be a full path, which is why the program
  // constants are absolute.
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the child's exit gives end of file, and WaitForLine
  // returns false at once instead of waiting out the 10 seconds.
  close(pipeFds[1]);
  out_ = pipeFds[0];
  ready_ = pid_ > 0 && (readyLine.empty() || WaitForLine(out_, readyLine, 10000));
}

// SIGTERM first, then up to 50 checks 100 ms apart (5 s) before SIGKILL; every path that had a
// child reaps it.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(100000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (out_ >= 0) close(out_);
}

Dnsmasq::Dnsmasq(const std::string& address, const std::vector<std::string>& records)
    : process_([&] {
        // The empty config, --no-resolv and --no-hosts leave only the records given;
        // --bind-interfaces with one listen address lets instances on different 127.x addresses
        // run together.
        std::vector<std::string> argv{kDnsmasq, "--keep-in-foreground", "--conf-file=/dev/null",
                                      "--no-resolv", "--no-hosts", "--bind-interfaces",
                                      "--listen-address=" + address, "--port=53", "--pid-file=",
                                      "--user=root", "--local=/test/"};
        argv.insert(argv.end(), records.begin(), records.end());
        return argv;
      }()) {
  // dnsmasq prints no ready line, so readiness is its port being taken: up to 100 checks 50 ms
  // apart, stopping early if the process never started.
  for (int i = 0; i < 100 && process_.Started() && !started_; ++i) {
    started_ = UdpPortTaken(address);
    if (!started_) usleep(50000);
  }
}

SmtpCapture::SmtpCapture(const std::string& address, int port, const SmtpOptions& options)
    : process_([&] {
        // out_ is declared before process_, so the capture folder already exists when this lambda
        // reads its path.
        std::vector<std::string> argv{kPython, BRENVOLL_MAIL_TEST_DIR "/smtp_capture.py",
                                      "--host", address, "--port", std::to_string(port),
                                      "--out", out_.Path(), "--auth", options.auth,
                                      "--account", options.account, "--password", options.password,
                                      "--refuse", options.refuse, "--quit-reply", options.quitReply};
        if (options.heloOnly) argv.push_back("--helo-only");
        if (options.discard) argv.push_back("--discard");
        return argv;
      }(), "ready") {}

// Reads 1.json, 2.json and so on until the first file that will not open, so the list stops at the
// first gap; a file that does not parse gives an empty object.
std::vector<QJsonObject> SmtpCapture::Messages() const {
  std::vector<QJsonObject> messages;
  for (int n = 1;; ++n) {
    QFile file(QString::fromStdString(out_.File(std::to_string(n) + ".json")));
    if (!file.open(QIODevice::ReadOnly)) return messages;
    messages.push_back(QJsonDocument::fromJson(file.readAll()).object());
  }
}

std::string SmtpCapture::Commands() const { return TempDir::Read(out_.File("commands.log")); }

ScriptedDnsServer::ScriptedDnsServer(const std::string& address, Script script) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  otherFd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at = Address(address, 53);
  sockaddr_in other = Address(address, 0);
  // On any failure fd_ becomes -1, so Started() is false and no thread is started.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      bind(otherFd_, reinterpret_cast<sockaddr*>(&other), sizeof other) != 0 ||
      pipe2(stopPipe_, O_CLOEXEC) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  // The thread blocks in poll with no timeout; only a byte on the stop pipe ends it. queries_ is
  // atomic because the test thread reads it while this thread counts.
  thread_ = std::thread([this, script] {
    while (true) {
      pollfd ready[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(ready, 2, -1) <= 0 || ready[1].revents) return;
      char buffer[512];
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      // A datagram longer than 512 bytes is cut to 512 before the script sees it.
      ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (got <= 0) continue;
      ++queries_;
      for (const ScriptedDatagram& datagram : script(std::string(buffer, size_t(got)))) {
        // Every scripted datagram goes back to the sender's address and port; fromOtherPort only
        // changes the source port.
        sendto(datagram.fromOtherPort ? otherFd_ : fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
               reinterpret_cast<sockaddr*>(&from), fromSize);
      }
    }
  });
}

ScriptedDnsServer::~ScriptedDnsServer() {
  if (thread_.joinable()) {
    (void)!write(stopPipe_[1], "x", 1);
    thread_.join();
  }
  for (int fd : {fd_, otherFd_, stopPipe_[0], stopPipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void InOwnNetwork(bool online, const std::function<void()>& body) {
  // Forking keeps the namespace change in the child; the parent's network is untouched.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With the default SIGALRM action the child is ended after 60 seconds, which the parent sees
    // as a failed status.
    alarm(60);
    // A new namespace starts with lo down, and every 127.x address in these tests lives on lo.
    bool ready = unshare(CLONE_NEWNET) == 0 && SpawnAndWait({"ip", "link", "set", "lo", "up"}) == 0;
    if (ready && online) {
      for (const std::vector<std::string>& command :
           {std::vector<std::string>{"ip", "link", "add", "brv0", "type", "veth", "peer", "name", "brv1"},
            {"ip", "addr", "add", "192.0.2.1/24", "dev", "brv0"},
            {"ip", "link", "set", "brv0", "up"},
            {"ip", "link", "set", "brv1", "up"},
            {"ip", "route", "add", "default", "via", "192.0.2.2"}}) {
        // After one command fails, the remaining ones are skipped.
        ready = ready && SpawnAndWait(command) == 0;
      }
    }
    if (!ready) {
      std::fprintf(stderr, "the test's network could not be made\n");
      _exit(2);
    }
    body();
    // _exit skips the stdio flush and the parent's exit handlers, so standard output is flushed by
    // hand; exit status 1 means test failures in the child, 2 a network that could not be made.
    std::fflush(stdout);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child in its own network failed (status " << status << ")";
}
