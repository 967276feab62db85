/*
 * Gives each scheduler test a TfrmSched over a TempDir that stands for the application folder,
 * with a FakeClock, RecordingLauncher, ScriptedDialogs and RecordingHelp held as members. Files go
 * in before Create: WriteSchedule and WriteSettings write schedfile.dat and Brenvoll.ini. Create
 * builds the window with a SchedulerHost whose callbacks return the folder and the compactor path,
 * and run handlers with their exceptions caught into errors. Helpers then reach the window's grid
 * and controls, and Drop sends a drag-enter and a drop carrying local file URLs to the grid's
 * viewport.
 */
#pragma once
// A scheduler window over a temporary application directory, with a fixed clock, a
// recording launcher, scripted dialogs and recorded help requests and errors.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "grid/MFStringGrid.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleFakes.h"
#include "schedule/fSched.h"
#include "shell/TextBytes.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

class SchedWindowFixture : public testing::Test {
protected:
  // The schedule file's lines, each "description\tconfig\tcode".
  void WriteSchedule(const std::vector<std::string>& lines) {
    std::string text;
    // Each line ends CR LF, the ending the window's saves are expected to write.
    for (const std::string& line : lines) text += line + "\r\n";
    dir.Write("schedfile.dat", text);
  }
  void WriteSettings(const std::string& interval, const std::string& start) {
    dir.Write("Brenvoll.ini",
              "[Defaults]\r\nTimerInterval=" + interval + "\r\nStartTime=" + start + "\r\n");
  }
  std::string ScheduleFile() const { return TempDir::Read(dir.File("schedfile.dat")); }

  // Assigning the pointer destroys any earlier window, so a test can call Create once per case.
  TfrmSched& Create() {
    window = std::make_unique<TfrmSched>(Host(), clock, launcher);
    return *window;
  }
  SchedulerHost Host() {
    // The lambdas capture this and read dir and compactor only when called, so a change to
    // compactor after Create still takes effect.
    return SchedulerHost{[this] { return dir.Path(); }, [this] { return compactor; },
                         [this](const std::function<void()>& handler) {
                           try {
                             // A handler's exception is recorded as its what() text instead of
                             // escaping; tests compare errors against the expected reports.
                             handler();
                           } catch (const std::exception& e) {
                             errors.push_back(e.what());
                           }
                         }};
  }

  TMFStringGrid& Grid() { return *window->MFStringGrid1; }
  std::string Code(int row) { return Grid().Cell(CodeColumn, row); }
  // Moves the current cell, which the grid reports as a click.
  void SelectRow(int row) { Grid().SetRow(row); }
  void ChooseKind(int item) { window->rgSchedItems->button(item)->click(); }
  // Files dragged from the file manager and dropped on the grid.
  void Drop(const std::vector<std::string>& paths) {
    QMimeData files;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(BytesToQString(path));
    files.setUrls(urls);
    const QPoint at(60, 40);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The drop is preceded by a drag-enter with the same data and point, as a real drag delivers
    // it.
    QDragEnterEvent enter(at, actions, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid().viewport(), &enter);
    QDropEvent drop(at, actions, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid().viewport(), &drop);
  }

  TempDir dir;
  FakeClock clock;
  RecordingLauncher launcher;
  ScriptedDialogs dialogs;
  RecordingHelp help;
  std::string compactor = "/opt/brenvoll/Brenvoll.exe";
  std::vector<std::string> errors;
  // Declared last, so it is destroyed first, before the clock and launcher it was given.
  std::unique_ptr<TfrmSched> window;
};
