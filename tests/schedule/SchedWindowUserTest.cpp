// The scheduler window as a user meets it: key presses and clicks on the shown window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "schedule/SchedWindowFixture.h"
#include "schedule/Timer.h"
#include "shell/TextBytes.h"
#include "support/TypeText.h"

namespace {

// Adds user-level helpers to SchedWindowFixture: showing the window, clicking widgets, grid cells
// and column titles, and replacing editor text key by key. Each step therefore goes through the
// window's own mouse, key and focus handling rather than setting values directly.
class SchedWindowUser : public SchedWindowFixture {
protected:
  // Waits until the window is active, because focus checks such as Edit1->hasFocus() only hold in
  // the active window. A failed wait is recorded with EXPECT, and the window is still returned.
  TfrmSched& Show() {
    TfrmSched& w = Create();
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  // Hides the window only when one was created; a test that never shows a window leaves it null.
  void TearDown() override {
    if (window) window->hide();
  }
  void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
  // Takes the column first and the row second, while the model index takes row then column. It
  // clicks the centre of that cell's visual rect on the grid's viewport.
  void ClickCell(int col, int row) {
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                      Grid().visualRect(Grid().model()->index(row, col)).center());
  }
  // sectionViewportPosition is in viewport coordinates, so the press lands 4 pixels inside the
  // title's left edge at half the header's height, even when the header is scrolled.
  void ClickTitle(int col) {
    QHeaderView* header = Grid().horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(col) + 4, header->height() / 2));
  }
  // Replaces the text of the field or cell editor that has the focus, key by key.
  void TypeOver(QWidget* editor, const QString& text) {
    // Ctrl+A selects everything and Delete clears it, so the typed text replaces the old text
    // instead of being inserted into it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    TypeText(editor, text);
  }
  // Returns the grid's in-place line editor; tests check it for null before using it after a sort
  // or an appended row.
  QLineEdit* CellEditor() { return Grid().InplaceEditor(); }
};

// Types 3 into the Every field over a weekly row with count 1, then commits it in one of five
// ways. It checks row 1's code, the file on disk, and how many compactor runs started. Only
// Compact runs the row, so only there does the date move to the clock's day, 2004-03-20.
TEST_F(SchedWindowUser, CountTypedInEveryCountsForEachCommand) {
  enum Action { SaveButton, SaveMenu, CompactButton, Closing, Tick };
  struct Case {
    const char* label;
    Action action;
    const char* code;  // row 1 afterwards
    const char* file;  // the schedule file afterwards
    // The number of compactor command lines the action starts.
    size_t runs;
  };
  // One row: a description, a configuration path and a code, separated by tabs and ended by CR LF.
  // The code is weekly, every 1, from 2004-03-01.
  const char* const before = "a\t/c/a.cfg\tw|1|2004-03-01\r\n";
  const Case cases[] = {
      {"Save button", SaveButton, "w|3|2004-03-01", "a\t/c/a.cfg\tw|3|2004-03-01\r\n", 0},
      {"Save Changes menu item", SaveMenu, "w|3|2004-03-01", "a\t/c/a.cfg\tw|3|2004-03-01\r\n", 0},
      {"Compact button", CompactButton, "w|3|2004-03-20", "a\t/c/a.cfg\tw|3|2004-03-20\r\n", 1},
      {"closing asks and saves", Closing, "w|3|2004-03-01", "a\t/c/a.cfg\tw|3|2004-03-01\r\n", 0},
      // Three weeks from the first are not over on the 20th: the typed count decides.
      {"timer tick", Tick, "w|3|2004-03-01", before, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case rewrites the file and clears the recorded launches, so a case never sees an
    // earlier case's results.
    dir.Write("schedfile.dat", before);
    launcher.commandLines.clear();
    TfrmSched& w = Show();
    // Clicking gives Edit1 the focus. The assertion stops the case early, because TypeOver sends
    // its keys to whichever widget has the focus.
    Click(w.Edit1);
    ASSERT_TRUE(w.Edit1->hasFocus());
    TypeOver(w.Edit1, "3");
    switch (c.action) {
      case SaveButton: Click(w.BitBtn3); break;
      case SaveMenu: w.SaveChanges1->trigger(); break;
      case CompactButton: Click(w.BitBtn7); break;
      case Closing:
        // Queues Yes for the save question the close raises; the final PendingAnswers check proves
        // the answer was used.
        dialogs.NextButton(DialogButton::Yes);
        w.close();
        break;
      // Emits the timer's signal directly, so the tick happens at once instead of after an
      // interval. The code in the grid changes, but nothing runs, so the file keeps its old
      // content.
      case Tick: emit w.Timer1->Timer(); break;
    }
    EXPECT_EQ(Code(1), c.code);
    EXPECT_EQ(ScheduleFile(), c.file);
    EXPECT_EQ(launcher.commandLines.size(), c.runs);
  }
  // No case may have raised an error, and every queued dialog answer must have been used.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

// The Latin-1 row keeps its byte 0xE9 in the saved file. Typed and dropped text is saved, and
// passed to the compactor, as UTF-8, for example the typed Å as C3 85.
TEST_F(SchedWindowUser, TextOutsideAsciiKeepsItsBytes) {
  // A description in Latin-1 from an older file, which is no UTF-8.
  WriteSchedule({"Caf\xE9\t/c/a.cfg\td|1|2004-03-01", "b\t\t"});
  TfrmSched& w = Show();
  // Row 2 is the row with no code, so the dropped file below fills that row's configuration cell.
  ClickCell(DescriptionColumn, 2);
  TypeOver(CellEditor(), QString::fromUtf8("Kosten 5 \u20ac"));
  // Makes an empty file whose name is UTF-8 in the temporary folder; its full path is expected
  // verbatim in row 2 of the saved file.
  const std::string dropped = dir.Write("\xC3\x9C" "berpr\xC3\xBC" "fung.cfg", "");
  Drop({dropped});
  EXPECT_EQ(Grid().model()->index(2, ConfigFileColumn).data().toString(),
            QString::fromUtf8(dir.Path().c_str()) + QString::fromUtf8("\u00dcberpr\u00fcfung.cfg"))
      << "the dropped name shows as it is spelt";
  ClickCell(ConfigFileColumn, 1);
  TypeOver(CellEditor(), QString::fromUtf8("/c/\u00c5rsrapport.cfg"));
  // Clicking another cell closes the editor, so the typed path is committed before Compact runs
  // row 1.
  ClickCell(DescriptionColumn, 1);
  // Row 1 is daily from 2004-03-01, so Compact runs it and writes the clock's day, 2004-03-20,
  // into its code.
  Click(w.BitBtn7);
  EXPECT_EQ(launcher.commandLines,
            std::vector<std::string>{"/opt/brenvoll/Brenvoll.exe /c/\xC3\x85rsrapport.cfg"});
  EXPECT_EQ(ScheduleFile(), "Caf\xE9\t/c/\xC3\x85rsrapport.cfg\td|1|2004-03-20\r\n"
                            "Kosten 5 \xE2\x82\xAC\t" + dropped + "\t\r\n");
}

// A code typed into its cell is stored exactly as typed, even one whose count does not convert.
// The panel follows the kind letter: m selects item 3, w item 2, d item 1 and an empty code item
// 0.
TEST_F(SchedWindowUser, CodeTypedIntoItsCellIsKeptAsTyped) {
  struct Case {
    const char* typed;
    int kindItem;
    const char* every;  // the Every field follows the typed count
  };
  const Case cases[] = {
      {"m|1|2026-11-01", 3, "1"},
      {"w|12|2026-11-01", 2, "12"},
      {"d|1|2004-03-01", 1, "1"},
      {"", 0, nullptr},
      {"w|x|2026-11-01", 2, "1"},  // a count that does not convert stays out of the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteSchedule({"a\t/c/a.cfg\tw|2|2004-03-05"});
    TfrmSched& w = Show();
    ClickCell(DescriptionColumn, 1);
    // Two Tabs move the editor from the description through the configuration path to the code
    // column.
    QTest::keyClick(CellEditor(), Qt::Key_Tab);
    QTest::keyClick(CellEditor(), Qt::Key_Tab);
    ASSERT_EQ(Grid().Col(), CodeColumn) << "the Tab key reaches the code column";
    TypeOver(CellEditor(), c.typed);
    EXPECT_EQ(Code(1), c.typed);
    EXPECT_EQ(CellEditor()->text(), c.typed);
    EXPECT_EQ(w.rgSchedItems->checkedId(), c.kindItem);
    // The empty code has no count, so the Every field is not checked for it.
    if (c.every) {
      EXPECT_EQ(w.Edit1->text(), c.every);
    }
    // Saving writes the typed text unchanged, so "w|x|2026-11-01" reaches the file as it is.
    Click(w.BitBtn3);
    EXPECT_EQ(ScheduleFile(), std::string("a\t/c/a.cfg\t") + c.typed + "\r\n");
  }
}

// Each tab and each line break in pasted text becomes a single blank, with CR LF counting as one
// break. Pasting after "a" therefore gives "aone two three four".
TEST_F(SchedWindowUser, PastedTabsAndLineBreaksDoNotSplitTheRow) {
  WriteSchedule({"a\t/c/a.cfg\t"});
  TfrmSched& w = Show();
  ClickCell(DescriptionColumn, 1);
  QApplication::clipboard()->setText("one\ttwo\r\nthree\nfour");
  // End puts the caret after the cell's old text, so the paste is appended to it.
  QTest::keyClick(CellEditor(), Qt::Key_End);
  QTest::keyClick(CellEditor(), Qt::Key_V, Qt::ControlModifier);
  Click(w.BitBtn3);
  EXPECT_EQ(ScheduleFile(), "aone two three four\t/c/a.cfg\t\r\n");
}

// An error box shown from a tick is open for a while: the timer must go on ticking, the
// same error must not open a second box, and the rows after the bad one still run.
TEST_F(SchedWindowUser, TickErrorsAreReportedWithoutStoppingTheTimerOrThePass) {
  // Row 1's count "abc" fails to convert. Row 2 has a weekly count of 0, which stays due after it
  // runs, so every tick that reaches it adds one command line, and the box below waits for those.
  WriteSchedule({"bad\t/c/bad.cfg\tw|abc|2004-03-01", "always\t/c/ok.cfg\tw|0|2004-03-01"});
  size_t runsWhileBoxOpen = 0;
  int boxes = 0;
  SchedulerHost host = Host();
  // Replaces the host's handler wrapper: the wrapper runs the tick's work and turns an exception
  // into a recorded error and a counted box.
  host.runHandler = [&](const std::function<void()>& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      errors.push_back(e.what());
      ++boxes;
      // The box: an event loop of its own until the timer has ticked twice more.
      const size_t runs = launcher.commandLines.size();
      // qWaitFor spins the event loop inside the handler, the way a modal box does, so the timer
      // can fire nested ticks. A nested tick that raised again would increase the box count.
      QTest::qWaitFor([&] { return launcher.commandLines.size() >= runs + 2; }, 10000);
      // Only set once the inner wait ends, so a non-zero value proves that at least one box has
      // finished waiting.
      runsWhileBoxOpen = launcher.commandLines.size() - runs;
    }
  };
  // The window is built directly with the changed host rather than through Create, so the handler
  // is in place before the first tick.
  window = std::make_unique<TfrmSched>(host, clock, launcher);
  window->Timer1->SetInterval(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes > 0 && runsWhileBoxOpen > 0; }, 10000));
  // Stops the ticks before the assertions read the shared counters.
  window->Timer1->SetEnabled(false);
  EXPECT_GE(runsWhileBoxOpen, 2u) << "ticks went on while the box was open";
  EXPECT_EQ(boxes, 1) << "the same error does not stack a second box";
  EXPECT_EQ(errors.front(), "Schedule row 1 \"bad\": 'abc' is not a valid integer value");
  EXPECT_EQ(launcher.commandLines.front(), "/opt/brenvoll/Brenvoll.exe /c/ok.cfg");
}

// The client area below the menu bar is 537 by 358 pixels. The frame's centre may differ from the
// centre of the screen's available area by at most 2 pixels, measured as a Manhattan distance.
TEST_F(SchedWindowUser, ClientAreaIsCentredWithTheMenuBarAboveIt) {
  TfrmSched& w = Show();
  const QMenuBar* bar = w.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(w.width(), 537);
  EXPECT_EQ(w.height() - bar->height(), 358);
  const QPoint middle = w.screen()->availableGeometry().center();
  EXPECT_LE((w.frameGeometry().center() - middle).manhattanLength(), 2);
}

// The bar holds File, a separator action named N3, and Help. The pixel midway between File's right
// edge and Help's left edge, at half the bar's height, must have the palette's Dark colour.
TEST_F(SchedWindowUser, MenuBarSeparatorIsDrawnBetweenFileAndHelp) {
  TfrmSched& w = Show();
  auto* bar = w.findChild<QMenuBar*>();
  const QList<QAction*> items = bar->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "&File");
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[1]->objectName(), "N3");
  EXPECT_EQ(items[2]->text(), "&Help");
  const QImage drawn = bar->grab().toImage();
  const int x = (bar->actionGeometry(items[0]).right() + bar->actionGeometry(items[2]).left()) / 2;
  EXPECT_EQ(drawn.pixel(x, bar->height() / 2), bar->palette().color(QPalette::Dark).rgb());
}

// Rows b, a and c are sorted by clicking and double-clicking the description title. The cell
// editor opened beforehand must still be visible after the sort and after a row is appended.
TEST_F(SchedWindowUser, TitleDoubleClickSortsTwiceAndTheEditorStaysShown) {
  WriteSchedule({"b\t/c/b.cfg\t", "a\t/c/a.cfg\t", "c\t/c/c.cfg\t"});
  TfrmSched& w = Show();
  // Clicking a cell first makes sure an in-place editor is open when the sorting starts.
  ClickCell(DescriptionColumn, 1);
  ClickTitle(DescriptionColumn);
  QHeaderView* header = Grid().horizontalHeader();
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                     QPoint(header->sectionViewportPosition(DescriptionColumn) + 4, header->height() / 2));
  // After the click and the double click, row 1 holds c and row 3 holds a.
  EXPECT_EQ(Grid().Cell(DescriptionColumn, 1), "c") << "ascending, then descending";
  EXPECT_EQ(Grid().Cell(DescriptionColumn, 3), "a");
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_TRUE(CellEditor()->isVisible()) << "after a sort";
  ClickTitle(DescriptionColumn);
  EXPECT_EQ(Grid().Cell(DescriptionColumn, 1), "a") << "the press after the double click: ascending";
  // BitBtn4 is the button that adds a row.
  Click(w.BitBtn4);
  ASSERT_NE(CellEditor(), nullptr);
  EXPECT_TRUE(CellEditor()->isVisible()) << "after an appended row";
}

// Each of three user changes marks the schedule as changed: choosing a kind, typing a count or
// dropping a file. Closing then asks "Save changes?" exactly once.
TEST_F(SchedWindowUser, UsersChangesMakeClosingAsk) {
  enum Change { KindChoice, TypedCount, DroppedFile };
  const Change changes[] = {KindChoice, TypedCount, DroppedFile};
  for (Change change : changes) {
    // The trace shows the enum's numeric value.
    SCOPED_TRACE(change);
    WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-01"});
    // The scripted dialogs persist between the loop's passes, so messages from the previous pass
    // are cleared first.
    dialogs.messages.clear();
    TfrmSched& w = Show();
    switch (change) {
      // The row is daily (item 1), so choosing item 2 changes its kind.
      case KindChoice: Click(w.rgSchedItems->button(2)); break;
      case TypedCount:
        Click(w.Edit1);
        TypeOver(w.Edit1, "2");
        break;
      case DroppedFile: Drop({dir.Write("new.cfg", "")}); break;
    }
    dialogs.NextButton(DialogButton::No);
    w.close();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Save changes?");
  }
}

// After a sort, an insert or a delete, the panel must show the kind and count of the row now
// current, row 1. Sorting brings the row without a code (a) to the top, and deleting brings the
// daily row with count 5 up.
TEST_F(SchedWindowUser, PanelShowsTheCurrentRowAfterRowsMoved) {
  enum Operation { SortByTitle, InsertButton, DeleteButton };
  struct Case {
    const char* label;
    Operation operation;
    int kindItem;
    const char* every;
  };
  const Case cases[] = {
      {"sort brings the as-needed row up", SortByTitle, 0, nullptr},
      // Selecting the row gave it the Every field's count, 1.
      {"insert keeps the current row", InsertButton, 2, "1"},
      {"delete brings the daily row up", DeleteButton, 1, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSchedule({"b\t/c/b.cfg\tw|4|2004-03-01", "c\t/c/c.cfg\td|5|2004-03-02", "a\t/c/a.cfg\t"});
    TfrmSched& w = Show();
    ClickCell(DescriptionColumn, 1);
    switch (c.operation) {
      case SortByTitle: ClickTitle(DescriptionColumn); break;
      case InsertButton: Click(w.BitBtn4); break;
      case DeleteButton: Click(w.BitBtn5); break;
    }
    EXPECT_EQ(w.rgSchedItems->checkedId(), c.kindItem);
    // The Every field is shown only when the case has a count, and hidden for the row that has no
    // code.
    EXPECT_EQ(w.Edit1->isVisibleTo(&w), c.every != nullptr);
    if (c.every) {
      EXPECT_EQ(w.Edit1->text(), c.every);
    }
    // The next edit of the panel writes only into the current row.
    const std::string others = Grid().Cell(CodeColumn, 2) + "/" + Grid().Cell(CodeColumn, 3);
    Click(w.Edit1->isVisible() ? static_cast<QWidget*>(w.Edit1) : w.edtStart);
    ClickCell(DescriptionColumn, 1);
    EXPECT_EQ(Grid().Cell(CodeColumn, 2) + "/" + Grid().Cell(CodeColumn, 3), others);
  }
}

// The compactor path is set to one that cannot start. Compact must report that exact message, and
// row 1 must keep its old date.
TEST_F(SchedWindowUser, CompactWithACompactorThatCannotStartSaysSo) {
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-01"});
  compactor = "/nowhere/Brenvoll.exe";
  launcher.starts = false;
  TfrmSched& w = Show();
  Click(w.BitBtn7);
  EXPECT_EQ(errors, std::vector<std::string>{"Cannot start the compactor \"/nowhere/Brenvoll.exe\""});
  EXPECT_EQ(Code(1), "d|1|2004-03-01");
}

}  // namespace
