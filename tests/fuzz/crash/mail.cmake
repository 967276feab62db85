# Fuzz targets of the mail readers: DNS replies and SMTP replies.
set(mail_fuzz ${CMAKE_CURRENT_LIST_DIR}/mail)
brenvoll_fuzz(fuzz_dns_reply SOURCES ${mail_fuzz}/DnsReplyFuzz.cpp DEPS brenvoll::crash)
brenvoll_fuzz(fuzz_smtp_reply SOURCES ${mail_fuzz}/SmtpReplyFuzz.cpp DEPS brenvoll::crash)
