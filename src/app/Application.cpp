#include "app/Application.h"

#include <QFont>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "app/DeferredIconStyle.h"
#include "app/Icons.h"
#include "crash/flow/CaughtException.h"
#include "crash/flow/ReportException.h"
#include "crash/report/ProcessReport.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Brenvoll");
  setStyle(new TDeferredIconStyle);  // owned by the application
  // Every window shows the program icon; desktops match the windows to the launcher.
  setWindowIcon(ProgramIcon());
  setDesktopFileName("brenvoll-admin");
  // The windows' own font for everything else too: Qt lays out a new line edit's text in
  // the application font before it takes the window's, which would load a second font.
  setFont(QFont("Arial", 8));
  // The crash report's display mode, taken once here: the thread that composes a report
  // cannot ask the windowing system.
  if (const QScreen* screen = primaryScreen()) {
    const qreal ratio = screen->devicePixelRatio();
    SetReportDisplayMode({qRound(screen->size().width() * ratio), qRound(screen->size().height() * ratio),
                          screen->depth()});
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  // A window holding the mouse would keep it while the error is handled (windows live on
  // the main thread; a Qt thread's event loop comes here too).
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  }
  ReportCaughtException(CaughtException(std::move(error)), true);
}

void TApplication::ShowException(std::exception_ptr error) {
  ReportCaughtException(CaughtException(std::move(error)), true);
}
