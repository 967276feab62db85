// Writes the README's screenshots of the main window, the about box, the help viewer and
// the scheduler window, taken from the running program as the start-up makes it. Run under xvfb-run with the
// output folder (the build puts a copy of the help file beside the tool):
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tools/app_screenshots docs
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <string>

#include "app/About.h"
#include "app/StartUp.h"
#include "config/fCfgMain.h"
#include "grid/MFStringGrid.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/fSched.h"
#include "shell/HelpSeam.h"
#include "shell/FilenameEdit.h"

namespace {
std::string outputFolder = ".";

// The window as the screen shows it, frame included where a window manager draws one.
void Save(QWidget* window, const char* name) {
  QApplication::processEvents();
  const QRect frame = window->frameGeometry();
  QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                              frame.height());
  const std::string path = outputFolder + "/" + name;
  if (!shot.save(QString::fromStdString(path))) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

void FillExample() {
  Form1->edtDesc->setText("Nightly sales");
  Form1->lboxCompactFiles->addItems({"/srv/access/sales.mdb", "/srv/access/stock.mdb"});
  Form1->chkRepair->setChecked(true);
  Form1->fedtWrkgrp->setText("/srv/access/system.mdw");
  Form1->medtLogin->setText("admin");
  Form1->medtPwd->setText("secret");
  Form1->chkEncrypt->setChecked(true);
}

// A schedule of four entries, typed in rather than loaded, so the tool writes no file.
void FillSchedule() {
  struct Row {
    const char* description;
    const char* config;
    const char* code;
  };
  const Row rows[] = {
      {"Nightly sales", "/srv/access/sales.cfg", "d|1|2026-12-11"},
      {"Stock, every two weeks", "/srv/access/stock.cfg", "w|2|2026-12-01"},
      {"Archive", "/srv/access/archive.cfg", "m|1|2026-11-30"},
      {"Reports when asked", "/srv/access/reports.cfg", ""},
  };
  TMFStringGrid* grid = frmSched->MFStringGrid1;
  grid->SetRowCount(1 + int(std::size(rows)));
  for (int k = 0; k < int(std::size(rows)); ++k) {
    grid->SetCell(DescriptionColumn, k + 1, rows[k].description);
    grid->SetCell(ConfigFileColumn, k + 1, rows[k].config);
    grid->SetCell(CodeColumn, k + 1, rows[k].code);
  }
}

// A press and release on a column title, as the mouse gives them.
void PressTitle(TMFStringGrid* grid, int col) {
  QWidget* titles = grid->horizontalHeader()->viewport();
  const QPointF at(grid->horizontalHeader()->sectionViewportPosition(col) + 20, 8);
  const QPointF global = titles->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(titles, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {});
  QApplication::sendEvent(titles, &release);
}

// Key presses and releases for each character, as the keyboard gives them.
void Type(QWidget* widget, const char* text) {
  for (const char* c = text; *c; ++c) {
    const QString character(QChar::fromLatin1(*c));
    const int key = QChar::fromLatin1(*c).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QApplication::sendEvent(widget, &release);
  }
}

void ShootScheduler() {
  frmSched->show();
  frmSched->activateWindow();
  FillSchedule();
  TMFStringGrid* grid = frmSched->MFStringGrid1;
  grid->setFocus();
  grid->SetRow(1);
  PressTitle(grid, DescriptionColumn);
  QTimer::singleShot(300, [grid] {
    Save(frmSched, "scheduler-sorted.png");
    // The code column is 3 pixels wide: a user who edits it drags the borders first.
    grid->SetColWidth(DescriptionColumn, 150);
    grid->SetColWidth(ConfigFileColumn, 190);
    grid->SetColWidth(CodeColumn, 140);
    grid->SetRow(2);
    grid->SetCol(CodeColumn);
    if (QLineEdit* editor = grid->InplaceEditor()) Type(editor, "m|1|2026-12-1");
    QTimer::singleShot(300, [] {
      Save(frmSched, "scheduler-code-edit.png");
      frmSched->hide();
      QApplication::exit(0);
    });
  });
}

void TakeShots() {
  FillExample();
  Form1->activateWindow();
  QTimer::singleShot(300, [] {
    Save(Form1, "main-window.png");
    AboutBox->show();
    QTimer::singleShot(300, [] {
      Save(AboutBox, "about-box.png");
      AboutBox->hide();
      Help().ShowTopic(190);
      QTimer::singleShot(300, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->objectName() == "HelpViewer" && window->isVisible())
            Save(window, "help-window.png");
        ShootScheduler();
      });
    });
  });
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) outputFolder = argv[1];
  return RunProgram(argc, argv, TakeShots);
}
