# Mailing the report: message texts and readers without a network, then the DNS lookup
# and the SMTP dialogue against real servers on loopback.
brenvoll_test(MailTextTest SOURCES mail/MailTextTest.cpp DEPS brenvoll::crash)
brenvoll_test(MailDnsMessageTest SOURCES mail/DnsMessageTest.cpp DEPS brenvoll::crash)
brenvoll_test(MailSmtpReplyTest SOURCES mail/SmtpReplyTest.cpp DEPS brenvoll::crash)

# Real servers on loopback: dnsmasq, the aiosmtpd capture server (Python's email package
# parses every message it receives), scripted DNS responders.
add_library(mail_test_servers STATIC mail/LoopbackServers.cpp)
target_link_libraries(mail_test_servers PUBLIC brenvoll::base brenvoll::testsupport Qt6::Core Threads::Threads)
target_include_directories(mail_test_servers PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(mail_test_servers PRIVATE
  BRENVOLL_MAIL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/mail")
brenvoll_test(MailExchangerTest SOURCES mail/MailExchangerTest.cpp DEPS brenvoll::crash mail_test_servers)
brenvoll_test(MailSmtpTest SOURCES mail/SmtpMailTest.cpp DEPS brenvoll::crash mail_test_servers)
brenvoll_test(MailClientRouteTest SOURCES mail/MailClientRouteTest.cpp DEPS brenvoll::crash mail_test_servers)
brenvoll_test(MailReportTest SOURCES mail/MailReportTest.cpp DEPS brenvoll::crash mail_test_servers)
brenvoll_test(MailSilentFlowTest SOURCES mail/SilentMailFlowTest.cpp DEPS brenvoll::crash mail_test_servers)

# The crash-test program mailing its reports (the program is built with the tools).
brenvoll_test(MailCrashTestTest SOURCES mail/CrashTestMailTest.cpp flow/ChildRun.cpp DEPS mail_test_servers)
target_compile_definitions(MailCrashTestTest PRIVATE FBXCRASHTEST="${CMAKE_BINARY_DIR}/bin/fbxcrashtest")
