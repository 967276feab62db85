// The crash-test program mails its reports without asking, in a network of the test's own
// that is online: through the server 127.0.0.1:2525, and to the mail exchanger that a
// resolver configuration of the test's names. Each fault is a child process with a time
// bound.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "LoopbackServers.h"
#include "crash/flow/ChildRun.h"

namespace {
struct FaultCase {
  const char* fault;
  const char* thread;
  int exitCode;  // after the report: 0 continued, 1 closed
};

class CrashTestMail : public testing::TestWithParam<FaultCase> {
protected:
  void SetUp() override {
    if (auto reason = ServerTestSkipReason()) GTEST_SKIP() << *reason;
  }
  // Runs the fault with the settings the command lines give, plus no crash box.
  ChildResult Run(const std::vector<std::string>& sets) {
    const FaultCase& c = GetParam();
    std::vector<std::string> argv{FBXCRASHTEST, c.fault, "--thread", c.thread, "--answer-boxes",
                                  "--set", "ShowExceptionBox=0", "--set", "MailWithoutAsking=1",
                                  "--set", "MailRecipients=ops@example.test"};
    for (const std::string& set : sets) {
      argv.push_back("--set");
      argv.push_back(set);
    }
    return RunChild(argv, 30000);
  }
  void ExpectOneReportMail(const ChildResult& run, const SmtpCapture& server) {
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_TRUE(run.exited && run.exitCode == GetParam().exitCode) << "exit " << run.exitCode << " signal " << run.signal;
    auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u) << run.output;
    EXPECT_EQ(messages[0]["rcpt_tos"].toArray(), QJsonArray{"ops@example.test"});
    EXPECT_EQ(messages[0]["defects"].toInt(), 0);
    EXPECT_NE(messages[0]["raw"].toString().indexOf("exception"), -1);
  }
  TempDir dir_;
  ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_P(CrashTestMail, ThroughTheServer) {
  InOwnNetwork(true, [this] {
    SmtpCapture server("127.0.0.1", 2525);
    ASSERT_TRUE(server.Started());
    ChildResult run = Run({"MailViaSmtpServer=1", "SmtpServer=127.0.0.1", "SmtpPort=2525"});
    ExpectOneReportMail(run, server);
  });
}

TEST_P(CrashTestMail, ToTheMailExchanger) {
  std::string resolv = dir_.Write("resolv.conf", "nameserver 127.0.0.53\n");
  InOwnNetwork(true, [&] {
    ScopedEnv conf("BRENVOLL_RESOLV_CONF", resolv);
    Dnsmasq dns("127.0.0.53", {"--mx-host=example.test,127.0.0.1,10"});
    SmtpCapture exchanger("127.0.0.1", 25);
    ASSERT_TRUE(dns.Started() && exchanger.Started());
    ChildResult run = Run({"MailViaMx=1"});
    ExpectOneReportMail(run, exchanger);
  });
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashTestMail,
                         testing::Values(FaultCase{"throw", "main", 0}, FaultCase{"segv", "stdthread", 0},
                                         FaultCase{"abort", "main", 1}),
                         [](const auto& info) {
                           return std::string(info.param.fault) + "_on_" + info.param.thread;
                         });
}  // namespace
