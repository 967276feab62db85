# Mailing the crash report: DNS mail-exchanger lookup, SMTP, the mail client and mailto.
set(mail_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND crash_sources
  ${mail_dir}/DnsMessage.cpp
  ${mail_dir}/DnsQuery_posix.cpp
  ${mail_dir}/DnsServers.cpp
  ${mail_dir}/IsOnline_posix.cpp
  ${mail_dir}/MailClientRoute.cpp
  ${mail_dir}/MailExchanger.cpp
  ${mail_dir}/MailReport.cpp
  ${mail_dir}/MailText.cpp
  ${mail_dir}/SmtpConnection_posix.cpp
  ${mail_dir}/SmtpMail.cpp
  ${mail_dir}/SmtpMessage.cpp
  ${mail_dir}/SmtpReply.cpp
  ${mail_dir}/StoredPassword.cpp
)
