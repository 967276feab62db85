# Mailing the report: a 100 MB attachment streamed over SMTP, against Python's smtplib.
brenvoll_bench(MailStreamingBench SOURCES mail/StreamingBench.cpp DEPS brenvoll::crash mail_test_servers)
if(TARGET MailStreamingBench)
  target_compile_definitions(MailStreamingBench PRIVATE BRENVOLL_MAIL_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/mail")
endif()
