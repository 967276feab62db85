#pragma once
// Mailing a crash report: the one operation behind the silent mail of the handling flow
// and the crash dialog's mail button. Tries, in order and as the settings enable them:
// SMTP to the recipients' mail exchangers, SMTP through the configured server (both only
// when the machine is online), the desktop's mail client, and the mailto handler.
// Blocking until the routes are done; not for a signal handler.
#include <functional>
#include <string>
#include <string_view>

#include "crash/flow/ReporterSettings.h"
#include "crash/mail/MailClientRoute.h"

// A message for the user after a non-silent mail: the caller shows it as a message box.
struct MailReportMessage {
  std::string caption;
  std::string text;
  bool failed = false;  // the error icon; otherwise the information icon
};
using ShowMailReportMessage = std::function<void(const MailReportMessage&)>;

// Mails report with the settings' routes. screenshotPng, when not empty, is attached as
// "screenShot.png" from the temporary folder. A silent call shows nothing, skips the
// mail client (which cannot send without its window) and never starts the mailto
// handler. After a delivery with DeleteBugReportAfterMail the attached report file is
// deleted (never a screenshot).
MailResult MailReport(std::string_view report, std::string_view screenshotPng, bool silent,
                      const ReporterSettings& settings, const ShowMailReportMessage& show = {});

// The subject: "%appname%" (any case) as the program's file name, "%exceptMsg%" (any
// case) as the text of the report's "exception message" line after its label, when the
// report has that line.
std::string MailReportSubject(std::string_view subjectTemplate, std::string_view report,
                              std::string_view programFileName);

// The sender: "Faultbox <first recipient>", empty without recipients.
std::string MailReportSender(std::string_view recipients);
