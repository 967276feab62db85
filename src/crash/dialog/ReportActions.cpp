/*
 * Carries out the report actions for the dialog. Save and mail go through the shell's dialogs and
 * the reporter's file and mail code. Printing lays the report out line by line on a QPrinter,
 * measuring each wrapped line and starting a new page when it does not fit.
 */
#include "crash/dialog/ReportActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextOption>
#include <cmath>
#include <filesystem>

#include "crash/dialog/DialogProtocol.h"
#include "crash/flow/ReportFile.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/mail/MailReport.h"
#include "shell/Dialogs.h"
#include "shell/TextBytes.h"

bool SaveReportAsked(const DialogRequest& request) {
  std::string path = request.reportFile;
  // A relative path opens the save dialog in the proposed folder with the proposed name;
  // cancelling returns false without writing.
  if (request.reportFileRelative) {
    const std::filesystem::path proposed(path);
    FileDialogRequest ask;
    ask.kind = FileDialogKind::Save;
    ask.title = request.captions[Index(BoxButton::Save)];
    ask.filter = "*.txt";
    ask.initialDir = proposed.parent_path().string();
    ask.fileName = proposed.filename().string();
    const std::optional<std::string> chosen = Dialogs().ChooseFile(ask);
    if (!chosen) return false;
    path = *chosen;
  }
  // Both cases append to the file, bounded by the request's maximum size.
  return AppendReportToFile(path, request.report, request.reportFileMaxSize);
}

void MailReportAsked(const DialogRequest& request) {
  ReporterSettings settings = ProgramReporterSettings();
  // The program's settings are the base, overlaid with those encoded in the request.
  DecodeReporterSettings(request.settings, settings);
  MailReport(request.report, {}, false, settings, [](const MailReportMessage& message) {
    MessageRequest box;
    box.title = message.caption;
    box.text = message.text;
    box.icon = message.failed ? DialogIcon::Error : DialogIcon::Information;
    Dialogs().ShowMessage(box);
  });
}

bool PrintReportOn(QPrinter& printer, const std::string& report, const std::string& documentName) {
  printer.setDocName(BytesToQString(documentName));
  // Margins from the paper's edge, so the printer's unprintable border is part of them.
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(8);
  painter.setFont(font);
  // At 600 dpi this is about 236 dots per cm, giving a left margin of 472 dots and 236 on the
  // other sides.
  const double dotsPerCm = printer.resolution() / 2.54;
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const int left = int(2 * dotsPerCm), top = int(dotsPerCm);
  const int right = paper.width() - int(dotsPerCm), bottom = paper.height() - int(dotsPerCm);
  const int width = right - left;

  // Words wrap at blanks; a word longer than the line breaks inside rather than being cut.
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  int y = top;
  size_t at = 0;
  // Lines are split at CRLF. Using <= means an empty report prints one blank line. "a\r\n" prints
  // "a" and then an empty last line, stopping at the break once end reaches the size.
  while (at <= report.size()) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    QString line = BytesToQString(std::string_view(report).substr(at, end - at));
    // An empty line becomes a blank so it still takes a line's height.
    if (line.isEmpty()) line = " ";
    const int height =
        int(std::ceil(painter.boundingRect(QRectF(left, 0, width, 1 << 24), line, wrap).height()));
    // A line that does not fit starts a new page unless it is already at the top, so a line taller
    // than the page is printed rather than paging forever.
    if (y + height > bottom && y > top) {
      if (!printer.newPage()) return false;
      y = top;
    }
    painter.drawText(QRectF(left, y, width, height), line, wrap);
    y += height;
    if (end == report.size()) break;
    at = end + 2;
  }
  // The result of ending the painter is the result of printing.
  return painter.end();
}

bool AskForPrinter(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  return dialog.exec() == QDialog::Accepted;
}

void CopyToClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(BytesToQString(text), QClipboard::Clipboard);
}
