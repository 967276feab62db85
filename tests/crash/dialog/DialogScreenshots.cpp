// Writes the README's screenshots of the crash dialog, collapsed and with the report
// shown, for an exception and for a freeze. Run under xvfb-run with the output folder:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/crashdialog_screenshots docs
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <string>

#include "crash/dialog/BoxPushButton.h"
#include "crash/dialog/ExceptionBox.h"

namespace {

// Replaced by the first command-line argument when one is given.
std::string outputFolder = ".";

void Save(QWidget* window, const std::string& name) {
  // Pending events are processed first so the window is painted before its frame area is grabbed
  // from the screen. A failed write is only printed.
  QApplication::processEvents();
  const QRect frame = window->frameGeometry();
  const QPixmap shot =
      window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const std::string path = outputFolder + "/" + name;
  if (!shot.save(QString::fromStdString(path))) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Builds a request with this program's captions and a sample report. The report's exception lines
// differ between a freeze and an exception.
DialogRequest Example(bool frozen) {
  DialogRequest r;
  r.frozen = frozen;
  r.title = "\tBrenvollAdmin";
  r.text = frozen ? "The application seems to be frozen." : "An error occurred in the application.";
  r.captions = {"mail exception report", "save exception report", "", "show exception report",
                "continue application", "restart application", "close application"};
  r.report =
      "date/time          : 2026-12-12, 20:15:31, 412ms\r\n"
      "computer name      : office-7\r\n"
      "user name          : anna\r\n"
      "operating system   : Debian GNU/Linux 12 (bookworm)\r\n"
      "system language    : English\r\n"
      "program up time    : 2 minutes 14 seconds\r\n"
      "processors         : 2x Intel(R) Xeon(R) CPU @ 2.20GHz\r\n"
      "physical memory    : 5012/7953 MB (free/total)\r\n"
      "executable         : BrenvollAdmin\r\n"
      "version            : 1.103\r\n"
      + std::string(frozen ? "exception message  : The application seems to be frozen.\r\n"
                           : "exception class    : EAccessViolation\r\n"
                             "exception message  : Access violation at address 0040A1F3. "
                             "Read of address 00000000.\r\n") +
      "\r\n"
      "main thread ($1a2b):\r\n"
      "0040a1f3 BrenvollAdmin fSched.cpp   212 TfSched.RunDue\r\n"
      "0040a0c8 BrenvollAdmin fSched.cpp   187 TfSched.TimerTick\r\n"
      "00403e51 BrenvollAdmin Timer.cpp     64 TTimer.Fire\r\n"
      "00401a02 BrenvollAdmin main.cpp      41 main\r\n";
  return r;
}

// Opens the box, waits 400 ms, saves it collapsed, clicks Show, waits again and saves it expanded.
// It then schedules the box's deletion and calls next, so the two dialogs are never open together.
void Shots(bool frozen, const std::string& prefix, std::function<void()> next) {
  auto* box = new ExceptionBox(Example(frozen));
  box->Open();
  // The lambdas capture the box pointer and names by value, because Shots returns long before the
  // timers fire.
  QTimer::singleShot(400, [=] {
    Save(box, prefix + "-collapsed.png");
    box->Button(BoxButton::Show)->click();
    QTimer::singleShot(400, [=] {
      Save(box, prefix + "-expanded.png");
      box->deleteLater();
      next();
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1) outputFolder = argv[1];
  // The zero-delay timer starts the shots once the event loop runs. The last callback ends the
  // loop with exit code 0.
  QTimer::singleShot(0, [] {
    Shots(false, "crash-dialog", [] {
      Shots(true, "freeze-dialog", [] { QApplication::exit(0); });
    });
  });
  return app.exec();
}
