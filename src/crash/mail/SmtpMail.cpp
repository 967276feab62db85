/*
 * Runs the SMTP dialogues that deliver an SmtpMail. Each dialogue connects, reads the server's
 * greeting, sends EHLO or HELO, optionally AUTH LOGIN, then MAIL FROM, one RCPT TO per recipient,
 * DATA with the header, body and attachment parts, the end-of-data line, and QUIT. Each step sends
 * one line and checks the reply code through ReadSmtpReply. A failed step ends the dialogue early,
 * though the end-of-data line and QUIT are still sent once the dialogue has reached them. With a
 * configured host, one dialogue carries all recipients; without one, each recipient gets a
 * separate dialogue with the mail exchanger of its domain.
 */
#include "crash/mail/SmtpMail.h"

#include <chrono>
#include <filesystem>

#include "crash/mail/DnsQuery.h"
#include "crash/mail/MailExchanger.h"
#include "crash/mail/MailText.h"
#include "crash/mail/SmtpConnection.h"
#include "crash/mail/SmtpMessage.h"

namespace {
// Sends command + CR LF (nothing for an empty command) and reads the reply.
bool SendSmtpCommand(SmtpConnection& connection, const std::string& command,
                     std::string_view expectedCode, bool* authLogin = nullptr) {
  if (!command.empty() && !connection.SendText(command + "\r\n")) return false;
  // Only the EHLO call asks ReadSmtpReply for authLogin.
  return ReadSmtpReply(connection, expectedCode, authLogin);
}

bool Authenticate(SmtpConnection& connection, const SmtpServer& server) {
  // The && chain stops at the first refused step. Account and password go base64-encoded, each
  // after a 334 reply, and 235 ends the exchange.
  return SendSmtpCommand(connection, "AUTH LOGIN", "334") &&
         SendSmtpCommand(connection, Base64Encode(server.account), "334") &&
         SendSmtpCommand(connection, Base64Encode(server.password), "235");
}

// RCPT TO for each recipient; true when at least one was accepted.
bool AddRecipients(SmtpConnection& connection, const std::string& recipients) {
  bool accepted = false;
  for (const std::string& recipient : ListItems(recipients, kRecipientSeparator)) {
    // A refused recipient does not stop the rest.
    if (SendSmtpCommand(connection, "RCPT TO:" + CommandAddress(recipient), "250")) accepted = true;
  }
  return accepted;
}

// The message after DATA was accepted, up to but without the end-of-data line. False
// when a send or an attachment failed; what was sent stays sent.
bool SendMessage(SmtpConnection& connection, const SmtpMail& mail, const std::string& from,
                 const std::string& recipients) {
  auto send = [&connection](std::string_view text) { return connection.SendText(text); };
  std::string body = TransparentBody(mail.body);
  std::string header = MessageHeader(recipients, from, EncodeSubject(mail.subject),
                                     std::chrono::system_clock::now());
  if (!send(header)) return false;
  std::string attachments = CleanList(mail.attachments, kAttachmentSeparator);
  // Without attachments no MIME parts are written, and the body follows the header after a CR LF.
  if (attachments.empty()) return send("\r\n" + body);
  if (!send(MimeTextPart(body))) return false;
  for (const std::string& path : ListItems(attachments, kAttachmentSeparator)) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;  // gone since the report was written
    if (!SendAttachmentPart(send, path)) return false;
  }
  return send(MimeClosingLine());
}

// Everything after the server accepted EHLO or HELO; QUIT follows whatever this returns.
bool DeliverAfterHello(SmtpConnection& connection, const SmtpMail& mail, const SmtpServer& server,
                       bool authLoginOffered) {
  if (!server.account.empty() || !server.password.empty()) {
    // When credentials are set but EHLO offered no AUTH LOGIN, the mail is not sent at all.
    if (!authLoginOffered || !Authenticate(connection, server)) return false;
  }
  // Without a sender, the recipients' text is used as the MAIL FROM address.
  std::string from = mail.from.empty() ? mail.recipients : mail.from;
  if (!SendSmtpCommand(connection, "MAIL FROM:" + CommandAddress(from), "250")) return false;
  std::string recipients = CleanList(mail.recipients, kRecipientSeparator);
  if (!AddRecipients(connection, recipients)) return false;
  // A mail with neither subject nor body is not sent; RSET's 250 reply still makes the call
  // succeed.
  if (mail.subject.empty() && mail.body.empty()) return SendSmtpCommand(connection, "RSET", "250");
  if (!SendSmtpCommand(connection, "DATA", "354")) return false;
  // The result is kept and checked only after the end-of-data command, so that command runs even
  // when sending failed.
  bool sent = SendMessage(connection, mail, from, recipients);
  // The end-of-data line goes out whatever happened, so the server is not left in DATA.
  return SendSmtpCommand(connection, "\r\n.", "250") && sent;
}
}  // namespace

bool RunSmtpDialogue(const SmtpMail& mail, const SmtpServer& server) {
  SmtpConnection connection;
  if (!connection.Created()) return false;
  // An empty host means a lookup of the recipients' mail exchanger.
  std::string host = server.host.empty() ? FindMailExchanger(mail.recipients) : server.host;
  if (host.empty()) return false;
  std::optional<uint32_t> address = ResolveHostAddress(host);
  // The range check comes before the cast to uint16_t, which would otherwise wrap a port such as
  // 65561 to 25.
  if (!address || server.port <= 0 || server.port > 65535) return false;
  // The server's 220 greeting must be read before EHLO is sent.
  if (!connection.Connect(*address, uint16_t(server.port)) || !ReadSmtpReply(connection, "220")) {
    return false;
  }
  bool authLoginOffered = false;
  std::string machine = MachineName();
  // HELO is the fallback for servers that refuse EHLO; it passes no flag, so it never reports AUTH
  // LOGIN.
  if (!SendSmtpCommand(connection, "EHLO " + machine, "250", &authLoginOffered) &&
      !SendSmtpCommand(connection, "HELO " + machine, "250")) {
    return false;
  }
  bool delivered = DeliverAfterHello(connection, mail, server, authLoginOffered);
  // QUIT comes first in the &&, so it goes out after a failed delivery too; a refused QUIT turns a
  // delivered mail into false.
  return SendSmtpCommand(connection, "QUIT", "221") && delivered;
}

bool SendSmtpMail(const SmtpMail& mail, const SmtpServer& server) {
  if (mail.recipients.empty()) return false;
  if (!server.host.empty()) return RunSmtpDialogue(mail, server);
  bool delivered = false;
  for (const std::string& recipient :
       ListItems(CleanList(mail.recipients, kRecipientSeparator), kRecipientSeparator)) {
    SmtpMail single = mail;
    single.recipients = recipient;
    if (RunSmtpDialogue(single, SmtpServer{})) delivered = true;
  }
  return delivered;
}
