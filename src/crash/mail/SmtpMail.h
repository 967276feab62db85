#pragma once
// Sending the crash report as a mail over SMTP, speaking the protocol ourselves. Blocking
// (each wait for reply data up to 7 seconds, plus the platform's limits on connecting
// and name lookup); runs on the thread that mails; not for a signal handler.
#include <string>

struct SmtpMail {
  std::string from;         // address, or display name with the address in "<>"
  std::string recipients;   // separated by "," or ";"
  std::string subject;      // before encoding
  std::string body;         // the report
  std::string attachments;  // file paths separated by "|"
};

// Where and as whom to send: an empty server sends to each recipient's mail exchanger on
// port 25 without credentials.
struct SmtpServer {
  std::string host;  // host name or dotted IPv4 address
  std::string account;
  std::string password;  // plain text
  int port = 25;
};

// With a server, one dialogue for all recipients; without one, one dialogue per
// recipient with that recipient's mail exchanger, true when at least one delivered.
// An empty recipient list gives false without any connection.
bool SendSmtpMail(const SmtpMail& mail, const SmtpServer& server);

// One connection from the greeting to QUIT. True when the server took the message for at
// least one recipient and answered QUIT with 221.
bool RunSmtpDialogue(const SmtpMail& mail, const SmtpServer& server);
