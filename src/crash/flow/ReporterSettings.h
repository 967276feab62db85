#pragma once
// The crash reporter's settings: one record whose values are part of the program. There is
// no settings file; the crash-test program overrides single fields by name before the
// reporter is installed, and nothing changes them afterwards.
//
// Texts keep at most the capacity given beside them (a longer value is cut there).

#include <string>
#include <string_view>

struct ReporterSettings {
  bool ReporterEnabled = true;      // install the reporter (handling thread, thread hooks)
  bool PatchRuntime = true;         // take over the run-time's exception routines
  int FreezeTimeoutMs = 0;          // main-thread freeze detection; 0 or less: off
  bool ShowExceptionBox = true;     // show the crash dialog
  bool PauseThreads = true;         // hold the program's threads while a request runs
  bool SaveWithoutAsking = false;   // append the report to the report file
  bool MailWithoutAsking = false;
  bool ClipboardCopy = false;
  bool CountdownOnContinue = false;
  int RestartCondition = 0;         // 0 never, 1 always, n > 1 see CheckCondition
  int CloseCondition = 0;
  int CountdownSeconds = 60;
  std::string MailRecipients = "support@brenvoll.example";  // 75
  std::string MailSubject = "Brenvoll Admin exception report";  // 50
  bool AttachBugReport = false;
  bool DeleteBugReportAfterMail = false;
  bool MailViaMx = false;
  bool MailViaSmtpServer = false;
  bool MailViaMapi = true;
  bool MailViaMailto = true;
  std::string SmtpServer;           // 50
  int SmtpPort = 25;
  std::string SmtpAccount;          // 50
  std::string SmtpPassword;         // 75, enciphered
  std::string TextMailSent = "The mail was sent successfully.";  // 200
  std::string TextMailFailed = "Sorry, sending the mail didn't work.";  // 200
  std::string ReportFileName = "exceptionreport.txt";  // 255, a name template
  int ReportFileMaxSize = 50000;    // bytes; 0: the file is overwritten
  std::string BoxTitle = "\t%appname%";  // 100
  std::string TextError = "An error occurred in the application.";  // 255
  std::string TextFrozen = "The application seems to be frozen.";  // 255
  std::string CaptionMail = "mail exception report";  // 30 each caption; empty: no button
  std::string CaptionSave = "save exception report";
  std::string CaptionPrint;
  std::string CaptionShow = "show exception report";
  std::string CaptionContinue = "continue application";
  std::string CaptionRestart = "restart application";
  std::string CaptionClose = "close application";
  bool DetailsAtStart = false;
  bool ReportAllThreads = false;
  bool ReportModules = false;
  bool ReportHardware = true;
  bool HideItemsWithoutLine = false;
  bool ShowRelativeAddresses = false;
  bool ShowRelativeLines = false;
  bool SkipChainSelection = false;
  bool ReportCommandLine = true;
  bool OwnerDrawnButtons = true;
  bool ResetFpuAfterException = false;
  std::string VersionTextRef = "1.103";  // the program version shown in the report
};

// The program's values.
ReporterSettings ProgramReporterSettings();

// Sets the field named field (exact name) from text: booleans "0" or "1", integers in
// decimal, texts as they are (cut at their capacity). False, with settings unchanged,
// for an unknown name or a value of the wrong form.
bool SetReporterField(ReporterSettings& settings, std::string_view field, std::string_view value);

// Every field as its name and its value in the text form SetReporterField takes, each
// followed by a NUL byte: how the settings reach the crash dialog's helper process.
std::string EncodeReporterSettings(const ReporterSettings& settings);
// Sets the fields an encoding names; false for a broken encoding or an unknown field.
bool DecodeReporterSettings(std::string_view encoded, ReporterSettings& settings);

// text with every occurrence of placeholder (in any letter case, e.g. "%appname%",
// "%LF%") replaced by value: how the settings' text templates are filled in.
std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value);

// The settings the reporter runs with: the program's values until UseReporterSettings.
// Set once before the reporter is installed; read-only afterwards.
const ReporterSettings& CurrentReporterSettings();
void UseReporterSettings(const ReporterSettings& settings);
