#pragma once
// What the crash dialog does with the report besides showing it: save it through the
// save dialog, mail it, print it, put it on the clipboard. Interface thread only.
#include <functional>
#include <string>

class QPrinter;
class QWidget;
struct DialogRequest;

// Saves the report: an absolute report file as it is, a relative one where the user
// chooses in the save dialog (starting in the program's folder). True when the report
// was written.
bool SaveReportAsked(const DialogRequest& request);

// Mails the report with the reporter's settings that came with the request, telling the
// user how it went in a message box. Blocks while the mail is on its way.
void MailReportAsked(const DialogRequest& request);

// Prints the report on printer: "Courier New" 8 points, margins of 1 cm (2 cm on the
// left) from the paper's edge, a line that does not fit below the last one on a new page,
// long lines wrapped. The document is named documentName. True when printed.
bool PrintReportOn(QPrinter& printer, const std::string& report, const std::string& documentName);

// Asks for the printer (no selection, no page numbers, no print to file); false when the
// user cancels. Tests replace it.
using PrinterSetup = std::function<bool(QPrinter& printer, QWidget* owner)>;
bool AskForPrinter(QPrinter& printer, QWidget* owner);

// The text on the clipboard as plain text.
void CopyToClipboard(const std::string& text);
