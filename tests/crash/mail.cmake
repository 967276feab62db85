# Mailing the report: message texts and readers without a network, then the DNS lookup
# and the SMTP dialogue against real servers on loopback.
brenvoll_test(MailTextTest SOURCES mail/MailTextTest.cpp DEPS brenvoll::crash)
brenvoll_test(MailDnsMessageTest SOURCES mail/DnsMessageTest.cpp DEPS brenvoll::crash)
brenvoll_test(MailSmtpReplyTest SOURCES mail/SmtpReplyTest.cpp DEPS brenvoll::crash)
