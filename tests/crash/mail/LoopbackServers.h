#pragma once
// Real servers for the mail tests, started on loopback addresses of their own and stopped
// when the object goes: dnsmasq, the aiosmtpd capture server, and a scripted DNS
// responder for replies dnsmasq does not give (referrals, forged datagrams).
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QJsonObject>

#include "DnsPackets.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

// 127.<role>.x.y with x.y from the test program's process id (children keep their
// parent's), so tests running side by side never share an address. role 1..250.
std::string LoopbackAddress(int role);

// Why a server test cannot run here (DNS servers need port 53), or nothing.
std::optional<std::string> ServerTestSkipReason();

// A child process, ended with SIGTERM (then SIGKILL) and collected on destruction.
class ChildProcess {
public:
  // readyLine: wait (up to 10 s) until the child prints this line on its standard output.
  ChildProcess(const std::vector<std::string>& argv, const std::string& readyLine = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool Started() const { return pid_ > 0 && ready_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool ready_ = false;
};

// dnsmasq answering on address:53 from its own records only (no upstream, no hosts file).
class Dnsmasq {
public:
  Dnsmasq(const std::string& address, const std::vector<std::string>& records);
  bool Started() const { return started_; }

private:
  ChildProcess process_;
  bool started_ = false;
};

struct SmtpOptions {
  std::string auth = "none";  // none, login, plain-only, login-equals
  std::string account{}, password{};
  bool heloOnly = false;
  std::string refuse{};     // refuse recipients containing this
  std::string quitReply{};  // instead of "221 Bye"
  bool discard = false;   // count the bytes only (large messages)
};

// The aiosmtpd capture server on address:port.
class SmtpCapture {
public:
  SmtpCapture(const std::string& address, int port, const SmtpOptions& options = {});
  bool Started() const { return process_.Started(); }
  // The messages received so far, as the server's email package parsed them.
  std::vector<QJsonObject> Messages() const;
  // The commands the server logged (AUTH, QUIT), one a line.
  std::string Commands() const;

private:
  TempDir out_;
  ChildProcess process_;
};

// Answers each datagram on address:53 with the datagrams the script makes of the query;
// a datagram with fromOtherPort set goes out from another port of the same address.
struct ScriptedDatagram {
  std::string bytes;
  bool fromOtherPort = false;
};
class ScriptedDnsServer {
public:
  using Script = std::function<std::vector<ScriptedDatagram>(const std::string& query)>;
  ScriptedDnsServer(const std::string& address, Script script);
  ~ScriptedDnsServer();
  bool Started() const { return fd_ >= 0; }
  int Queries() const { return queries_; }

private:
  int fd_ = -1;
  int otherFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::atomic<int> queries_ = 0;
  std::thread thread_;
};


// Runs body in a child process inside a network namespace of its own, with loopback up.
// online adds a veth pair with 192.0.2.1/24 and a default route via 192.0.2.2, so the
// machine counts as connected; nothing is sent there. The child's test failures fail the
// test; a child that takes over 60 seconds is ended. Needs root.
void InOwnNetwork(bool online, const std::function<void()>& body);
