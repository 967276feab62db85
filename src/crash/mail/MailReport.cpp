/*
 * Mails a crash report by building one SMTP mail, with the report file and a screenshot in the
 * temporary folder as attachments. It offers that mail to each route the settings enable until one
 * delivers: the two SMTP routes, then the desktop mail client, then the mailto handler. The
 * outcome reaches the caller through the returned MailResult and the optional show callback. After
 * a delivery the attached report file may be deleted.
 */
#include "crash/mail/MailReport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/AppDir.h"
#include "base/FileBytes.h"
#include "crash/flow/ReportFile.h"
#include "crash/mail/IsOnline.h"
#include "crash/mail/MailText.h"
#include "crash/mail/SmtpMail.h"
#include "crash/threads/ThreadHold.h"

namespace {
// The configured texts mark line breaks as "%LF%".
std::string MessageText(std::string_view text) { return ReplacePlaceholder(text, "%LF%", "\n"); }

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The screenshot written to the temporary folder; empty when it could not be written.
std::string WriteScreenshot(std::string_view png) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::filesystem::create_directories(folder, error);
  // The file name is fixed, so each call replaces the previous screenshot; any result other than 0
  // from ReplaceFileAtomically counts as not written.
  std::string path = (folder / "screenShot.png").string();
  return ReplaceFileAtomically(path, png) == 0 ? path : std::string();
}

std::string JoinAttachments(const std::vector<std::string>& files) {
  std::string joined;
  for (const std::string& file : files) {
    if (!joined.empty()) joined += kAttachmentSeparator;
    joined += file;
  }
  return joined;
}

// Routes 1 and 2: SMTP to the mail exchangers, then through the configured server.
bool DeliverBySmtp(const ReporterSettings& settings, const SmtpMail& mail) {
  if (settings.MailRecipients.empty()) return false;
  // SmtpServer{} leaves the host empty, which makes SendSmtpMail mail each recipient through that
  // recipient's own exchanger. The settings are checked before IsOnline, so the network is probed
  // only for an enabled route.
  if (settings.MailViaMx && IsOnline() && SendSmtpMail(mail, SmtpServer{})) return true;
  return settings.MailViaSmtpServer && !settings.SmtpServer.empty() && IsOnline() &&
         SendSmtpMail(mail, SmtpServer{settings.SmtpServer, settings.SmtpAccount,
                                       settings.SmtpPassword, settings.SmtpPort});
}
}  // namespace

std::string MailReportSubject(std::string_view subjectTemplate, std::string_view report,
                              std::string_view programFileName) {
  std::string subject = ReplacePlaceholder(subjectTemplate, "%appname%", programFileName);
  size_t line = report.find("\r\nexception message ");
  if (line == std::string_view::npos) return subject;
  // The search for the line's end starts inside the found label, past its leading CR LF; std::min
  // keeps that start within the report. When no end is found, the line runs to the end of the
  // report.
  size_t end = report.find("\r\n", std::min(line + 10, report.size()));
  std::string_view message = report.substr(line, end == std::string_view::npos ? end : end - line);
  size_t colon = message.find(':');
  // "\r\nexception message : Access violation\r\n" gives "Access violation"; without a colon, the
  // whole line, label included, is used after trimming.
  if (colon != std::string_view::npos) message.remove_prefix(colon + 1);
  while (!message.empty() && uint8_t(message.front()) <= ' ') message.remove_prefix(1);
  while (!message.empty() && uint8_t(message.back()) <= ' ') message.remove_suffix(1);
  return ReplacePlaceholder(subject, "%exceptMsg%", message);
}

std::string MailReportSender(std::string_view recipients) {
  std::vector<std::string> items = ListItems(CleanList(recipients, kRecipientSeparator), kRecipientSeparator);
  return items.empty() ? std::string() : "Faultbox " + CommandAddress(items.front());
}

MailResult MailReport(std::string_view report, std::string_view screenshotPng, bool silent,
                      const ReporterSettings& settings, const ShowMailReportMessage& show) {
  std::string program = ExecutablePath();
  std::vector<std::string> attachments;
  std::string reportFile;
  if (settings.AttachBugReport) {
    std::string path = LocateReportFile(settings.ReportFileName, program).path;
    // reportFile is set only when the file is attached, and it is the only file that the end of
    // MailReport deletes.
    if (Exists(path)) attachments.push_back(reportFile = path);
  }
  if (!screenshotPng.empty()) {
    std::string path = WriteScreenshot(screenshotPng);
    if (!path.empty()) attachments.push_back(path);
  }
  SmtpMail mail{MailReportSender(settings.MailRecipients), settings.MailRecipients,
                MailReportSubject(settings.MailSubject, report, FileName(program)),
                std::string(report), JoinAttachments(attachments)};

  MailResult result = MailResult::NotDelivered;
  if (DeliverBySmtp(settings, mail)) {
    result = MailResult::Delivered;
    if (!silent && show) show({settings.CaptionMail, MessageText(settings.TextMailSent), false});
  } else {
    if (settings.MailViaMapi) {
      // The user works in the mail client's window for a while; a held main thread keeps
      // the program's windows answering meanwhile.
      bool released = settings.PauseThreads && ReleaseMainThreadForNow();
      // This gives Delivered or NotDelivered; a silent call gives NotDelivered without starting
      // anything.
      result = SendMailClientMail(mail.recipients, mail.subject, mail.body, silent, mail.attachments);
      if (released) HoldMainThreadAgain();
    }
    if (result == MailResult::NotDelivered && settings.MailViaMailto && !silent) {
      // The mailto address carries no attachments, so nothing is deleted after it.
      reportFile.clear();
      // SendMailtoMail does not wait for the handler, so Delivered here means only that the
      // handler was started.
      if (SendMailtoMail(mail.recipients, mail.subject, mail.body)) result = MailResult::Delivered;
    }
    if (result == MailResult::NotDelivered && !silent && show) {
      show({settings.CaptionMail, MessageText(settings.TextMailFailed), true});
    }
  }
  if (result == MailResult::Delivered && settings.DeleteBugReportAfterMail && !reportFile.empty()) {
    std::error_code error;
    // The error_code overload keeps a failed delete from throwing, and the result stays Delivered.
    std::filesystem::remove(reportFile, error);
  }
  return result;
}
