/*
 * Drives TfrmSched through the fixture: creation from the settings and schedule files, the timer
 * pass, the kind choice and count field that build a row's code, row selection, file drops,
 * saving, closing and modal showing. Each test writes schedfile.dat and Brenvoll.ini as it needs,
 * calls Create, then acts through slot methods, emitted timer signals or Qt events. It then checks
 * the grid, the files, the launcher's command lines, the scripted dialogs and the errors the host
 * caught. Codes read kind|count|date, and a run or a fresh kind choice writes the clock's day into
 * the date part.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QToolButton>

#include "base/Exceptions.h"

#include "schedule/SchedWindowFixture.h"
#include "schedule/Timer.h"

namespace {

const char* const Today = "2004-03-20";  // the fixture clock's day

// Without Brenvoll.ini the defaults hold: an interval of 60 minutes gives 60 × 60 000 = 3 600 000
// ms, and the start is "01".
TEST_F(SchedWindowFixture, CreationReadsSettingsLoadsTheScheduleAndArmsTheTimer) {
  struct Case {
    const char* label;
    std::vector<std::string> schedule;  // empty: no schedule file
    bool timerEnabled;
    int rowCount;
  };
  // Row counts include the header row: no file leaves one empty data row (2). The timer is armed
  // only when a row has a code.
  const Case cases[] = {
      {"no schedule file", {}, false, 2},
      {"rows without codes", {"a\t/c/a.cfg\t", "b\t/c/b.cfg\t"}, false, 3},
      {"one row with a code", {"a\t/c/a.cfg\t", "b\t/c/b.cfg\td|1|2004-03-15"}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(dir.File("schedfile.dat").c_str());
    if (!c.schedule.empty()) WriteSchedule(c.schedule);
    TfrmSched& w = Create();
    EXPECT_EQ(w.edtInterval->text(), "60");
    EXPECT_EQ(w.edtStart->text(), "01");
    EXPECT_EQ(w.Timer1->Interval(), 3600000);
    EXPECT_EQ(w.Timer1->Enabled(), c.timerEnabled);
    EXPECT_EQ(w.Timer1->Ticking(), c.timerEnabled);
    EXPECT_EQ(Grid().RowCount(), c.rowCount);
    EXPECT_FALSE(Grid().Modified());
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SchedWindowFixture, StoredGridProperties) {
  Create();
  EXPECT_EQ(window->windowTitle(), "Brenvoll Scheduler");
  EXPECT_EQ(Grid().ColCount(), 4);
  EXPECT_EQ(Grid().ColWidth(3), 3);
  EXPECT_EQ(Grid().NewRowOnKeyDown(), kdNever);
  EXPECT_EQ(Grid().About(), "TMFStringGrid v0.02");
  EXPECT_EQ(Grid().Options().Value(), 11487u);
}

TEST_F(SchedWindowFixture, IntervalThatDoesNotConvertIsReportedAndTheScheduleStillLoads) {
  WriteSettings("sixty", "01");
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-15", "b\t/c/b.cfg\t"});
  TfrmSched& w = Create();
  // The bad interval is reported through the host's handler instead of ending creation, and the
  // schedule still loads.
  EXPECT_EQ(errors, std::vector<std::string>{"'sixty' is not a valid integer value"});
  EXPECT_EQ(Grid().RowCount(), 3);
  EXPECT_FALSE(w.Timer1->Ticking());

  // Once the field is corrected, Save writes the schedule that was loaded, not an empty one.
  w.edtInterval->setText("60");
  w.SaveChanges1Click();
  EXPECT_EQ(ScheduleFile(), "a\t/c/a.cfg\td|1|2004-03-15\r\nb\t/c/b.cfg\t\r\n");
  EXPECT_TRUE(w.Timer1->Ticking());
}

// 35792 minutes × 60 000 = 2 147 520 000 ms, above 2 147 483 647, while 35791 would still fit; so
// the save is refused, the timer keeps its old interval and the grid stays unsaved.
TEST_F(SchedWindowFixture, SaveRefusesAnIntervalTooLongForTheTimer) {
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-15"});
  TfrmSched& w = Create();
  w.AddRow1Click();
  w.edtInterval->setText("35792");
  EXPECT_THROW(w.SaveChanges1Click(), EConvertError);
  EXPECT_EQ(w.Timer1->Interval(), 3600000);
  EXPECT_TRUE(w.Timer1->Ticking());
  EXPECT_TRUE(Grid().Modified()) << "the grid is not saved";
  EXPECT_EQ(ScheduleFile(), "a\t/c/a.cfg\td|1|2004-03-15\r\n");
  EXPECT_NE(TempDir::Read(dir.File("Brenvoll.ini")).find("TimerInterval=35792"), std::string::npos)
      << "the settings are written before the interval is applied";
}

// The clock's hour is compared with the start as an integer: "01" matches 1, "0" matches 0, and
// "24" matches no hour from 0 to 23.
TEST_F(SchedWindowFixture, TickRunsThePassOnlyWithinTheStartHour) {
  struct Case {
    const char* label;
    const char* start;
    int hour;
    bool runs;
  };
  const Case cases[] = {
      {"default 01 at one", "01", 1, true},
      {"default 01 at two", "01", 2, false},
      {"0 at the hour after midnight", "0", 0, true},
      {"24 never matches", "24", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-15"});
    WriteSettings("60", c.start);
    Create();
    launcher.commandLines.clear();
    clock.hour = c.hour;
    emit window->Timer1->Timer();
    EXPECT_EQ(launcher.commandLines.size(), c.runs ? 1u : 0u);
    // A run rewrites the date part of the code with the clock's day.
    EXPECT_EQ(Code(1), c.runs ? "d|1|2004-03-20" : "d|1|2004-03-15");
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SchedWindowFixture, StartTimeThatDoesNotConvertIsReportedAtEveryTickAndTestsNoRow) {
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-15"});
  TfrmSched& w = Create();
  w.edtStart->setText("one");  // the field's current text counts, saved or not
  for (int tick = 0; tick < 2; ++tick) {
    emit w.Timer1->Timer();
    QApplication::processEvents();  // the report follows the tick
  }
  EXPECT_EQ(errors, (std::vector<std::string>(2, "'one' is not a valid integer value")));
  EXPECT_TRUE(launcher.commandLines.empty());
  EXPECT_TRUE(w.Timer1->Ticking());
}

// 30 minutes gives 1 800 000 ms. The daily entry runs at the first tick and is then dated today,
// so not again; the weekly entry with count 0 stays due once dated today, so it runs at both
// ticks.
TEST_F(SchedWindowFixture, HalfHourIntervalTicksTwiceInTheStartHour) {
  WriteSettings("30", "01");
  WriteSchedule({"daily\t/c/d.cfg\td|1|2004-03-19", "weekly 0\t/c/w.cfg\tw|0|2004-03-19"});
  TfrmSched& w = Create();
  EXPECT_EQ(w.Timer1->Interval(), 1800000);
  emit w.Timer1->Timer();  // 01:00
  emit w.Timer1->Timer();  // 01:30
  EXPECT_EQ(launcher.commandLines,
            (std::vector<std::string>{"/opt/brenvoll/Brenvoll.exe /c/d.cfg", "/opt/brenvoll/Brenvoll.exe /c/w.cfg",
                                      "/opt/brenvoll/Brenvoll.exe /c/w.cfg"}));
}

TEST_F(SchedWindowFixture, KindChoiceBuildsAndClearsTheCode) {
  WriteSchedule({"a\t/c/a.cfg\t"});
  TfrmSched& w = Create();
  SelectRow(1);
  // The count typed here, before any kind is chosen, goes into every code built below.
  w.Edit1->setText("2");
  struct Step {
    const char* label;
    int item;
    const char* code;
    bool everyShown;
    const char* unit;
  };
  // Items 0 to 3 are as needed, daily, weekly and monthly, as the codes they build show.
  const Step steps[] = {
      {"weekly on an empty code takes today", 2, "w|2|2004-03-20", true, "Week(s)"},
      {"daily keeps the date", 1, "d|2|2004-03-20", true, "Day(s)"},
      {"monthly", 3, "m|2|2004-03-20", true, "Month(s)"},
      {"as needed empties the code", 0, "", false, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    ChooseKind(s.item);
    EXPECT_EQ(Code(1), s.code);
    EXPECT_EQ(w.Edit1->isVisibleTo(&w), s.everyShown);
    EXPECT_EQ(w.Label1->isVisibleTo(&w), s.everyShown);
    if (s.unit) {
      EXPECT_EQ(w.Label2->text(), s.unit);
    }
  }
  // Once the code was emptied, choosing a kind again takes the clock's new day.
  clock.today = Day(2004, 3, 21);
  ChooseKind(1);
  EXPECT_EQ(Code(1), "d|2|2004-03-21") << "after as needed the date is today's again";
  EXPECT_TRUE(Grid().Modified()) << "a kind choice is a change closing asks about";
  EXPECT_FALSE(w.Timer1->Enabled()) << "a kind choice does not arm the timer";
}

TEST_F(SchedWindowFixture, EveryFieldCountGoesToTheRowLeftAndTheRowSelected) {
  WriteSchedule({"a\t/c/a.cfg\tw|1|2004-03-01", "b\t/c/b.cfg\tw|5|2004-03-02"});
  TfrmSched& w = Create();
  w.show();  // selects the kind of row 1
  w.Edit1->setText("3");
  // Leaving the count field writes its value into row 1; selecting row 2 then writes the same
  // count into that row and shows its kind (weekly is 2).
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(w.Edit1, &leave);
  EXPECT_EQ(Code(1), "w|3|2004-03-01");
  SelectRow(2);
  EXPECT_EQ(Code(2), "w|3|2004-03-02");
  EXPECT_EQ(w.rgSchedItems->checkedId(), 2);
  w.hide();
}

// Selecting a row rebuilds its code from kind and date: d, w and m codes come back unchanged, the
// unknown kind x empties, and Modified still stays false.
TEST_F(SchedWindowFixture, ClickingThroughRowsKeepsKindAndDate) {
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-01", "b\t/c/b.cfg\t", "c\t/c/c.cfg\tm|1|2004-02-29",
                 "x\t/c/x.cfg\tx|1|2004-03-15"});
  Create();
  for (int row : {1, 2, 3, 4, 1}) SelectRow(row);
  EXPECT_EQ(Code(1), "d|1|2004-03-01");
  EXPECT_EQ(Code(2), "");
  EXPECT_EQ(Code(3), "m|1|2004-02-29");
  EXPECT_EQ(Code(4), "") << "a kind letter other than d, w, m is lost on selection";
  EXPECT_FALSE(Grid().Modified());
}

// Showing reloads from the file, dropping the unsaved edit in row 2, writes the column titles, and
// writes the count field into row 1's code, so its count 3 becomes 1.
TEST_F(SchedWindowFixture, ShowingReloadsTheFileSetsTitlesAndGivesRowOneTheCount) {
  WriteSchedule({"a\t/c/a.cfg\tw|3|2004-03-01", "b\t/c/b.cfg\t"});
  TfrmSched& w = Create();
  Grid().SetCell(DescriptionColumn, 2, "unsaved edit");
  w.show();
  EXPECT_EQ(Grid().Cell(1, 0), "Description");
  EXPECT_EQ(Grid().Cell(2, 0), "Config File");
  EXPECT_EQ(Grid().Cell(DescriptionColumn, 2), "b");
  EXPECT_EQ(Code(1), "w|1|2004-03-01");
  EXPECT_EQ(w.rgSchedItems->checkedId(), 2);
  EXPECT_FALSE(Grid().Modified());
  w.hide();
}

// Row 2's config cell is empty, so the first file fills it and the second adds row 3 with only the
// config cell set.
TEST_F(SchedWindowFixture, DroppedFilesFillTheLastConfigCellThenAddRows) {
  WriteSchedule({"a\t/c/a.cfg\t", "b\t\t"});
  Create();
  const std::string one = dir.Write("one.cfg", ""), two = dir.Write("two.cfg", "");
  Drop({one, two});

  EXPECT_EQ(Grid().RowCount(), 4);
  EXPECT_EQ(Grid().Cell(ConfigFileColumn, 2), one);
  EXPECT_EQ(Grid().Cell(ConfigFileColumn, 3), two);
  EXPECT_EQ(Grid().Cell(DescriptionColumn, 3), "");
  EXPECT_TRUE(Grid().Modified()) << "dropped entries are a change closing asks about";
}

TEST_F(SchedWindowFixture, ClosingAsksOnlyWhenModified) {
  struct Case {
    const char* label;
    bool modify;
    bool answerYes;
    bool saved;
  };
  const Case cases[] = {
      {"unchanged: no question", false, false, false},
      {"changed, Yes saves", true, true, true},
      {"changed, No keeps the changes in the grid", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSchedule({"a\t/c/a.cfg\t"});
    dialogs.messages.clear();
    TfrmSched& w = Create();
    w.show();
    if (c.modify) w.AddRow1Click();
    // The answer is scripted before closing, because the question is asked during Close1Click.
    if (c.modify) dialogs.NextButton(c.answerYes ? DialogButton::Yes : DialogButton::No);
    w.Close1Click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(dialogs.messages.size(), c.modify ? 1u : 0u);
    if (c.modify) {
      EXPECT_EQ(dialogs.messages[0].title, "Confirm");
      EXPECT_EQ(dialogs.messages[0].text, "Save changes?");
      EXPECT_EQ(dialogs.messages[0].buttons, (std::vector{DialogButton::Yes, DialogButton::No}));
    }
    // The added empty row is saved as two tabs; with No the file is unchanged, yet the grid keeps
    // its three rows.
    EXPECT_EQ(ScheduleFile(), c.saved ? "a\t/c/a.cfg\t\r\n\t\t\r\n" : "a\t/c/a.cfg\t\r\n");
    EXPECT_EQ(Grid().RowCount(), c.modify ? 3 : 2);
  }
}

// Whether the timer is armed is decided at each save from whether any row has a code; a kind
// choice alone does not arm it.
TEST_F(SchedWindowFixture, SaveWithoutCodesDisablesTheTimerUntilTheNextSave) {
  WriteSchedule({"a\t/c/a.cfg\td|1|2004-03-15"});
  TfrmSched& w = Create();
  ASSERT_TRUE(w.Timer1->Enabled());
  SelectRow(1);
  ChooseKind(0);
  w.SaveChanges1Click();
  EXPECT_FALSE(w.Timer1->Enabled());
  EXPECT_EQ(ScheduleFile(), "a\t/c/a.cfg\t\r\n");
  ChooseKind(1);
  EXPECT_FALSE(w.Timer1->Enabled());
  w.SaveChanges1Click();
  EXPECT_TRUE(w.Timer1->Enabled());
}

TEST_F(SchedWindowFixture, CompactRunsTheSelectedEntryWhateverItsDate) {
  struct Case {
    const char* label;
    const char* code;
    bool runs;
  };
  const Case cases[] = {
      {"as needed: nothing", "", false},
      {"daily that ran today runs again", "d|1|2004-03-20", true},
      {"monthly dated in the future", "m|1|2030-01-01", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSchedule({std::string("a\t/c/a.cfg\t") + c.code, "b\t/c/b.cfg\t"});
    TfrmSched& w = Create();
    launcher.commandLines.clear();
    Grid().SetRow(1);
    Grid().SetCell(DescriptionColumn, 2, "unsaved edit");
    // Another row is edited and marked modified to show that a run saves the whole grid.
    Grid().SetModified(true);
    w.BitBtn7->click();
    EXPECT_EQ(launcher.commandLines.size(), c.runs ? 1u : 0u);
    if (c.runs) {
      // The last ten characters of the code are its date, which the run sets to today.
      EXPECT_EQ(Code(1).substr(Code(1).size() - 10), Today);
      EXPECT_EQ(ScheduleFile().find("unsaved edit\t/c/b.cfg") != std::string::npos, true)
          << "a run saves every row";
      EXPECT_FALSE(Grid().Modified());
    } else {
      // When nothing runs, nothing is saved and the flag stays set.
      EXPECT_TRUE(Grid().Modified());
    }
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SchedWindowFixture, RowCommandsSetModifiedAndHelpAsksForTopic190) {
  TfrmSched& w = Create();
  w.AddRow1->trigger();
  EXPECT_EQ(Grid().RowCount(), 3);
  EXPECT_TRUE(Grid().Modified());
  Grid().SetModified(false);
  Grid().SetRow(1);
  // BitBtn5 deletes the current row and marks the grid modified.
  w.BitBtn5->click();
  EXPECT_EQ(Grid().RowCount(), 2);
  EXPECT_TRUE(Grid().Modified());
  w.btnHelp->click();
  // The help button and the menu action must ask for the same topic.
  w.Sheduler1->trigger();
  EXPECT_EQ(help.requests, (std::vector<std::string>{"topic 190", "topic 190"}));
}

}  // namespace

namespace {

TEST_F(SchedWindowFixture, ModalShowingEndsWithCloseAndNotWithEscape) {
  TfrmSched& w = Create();
  bool escapeKeptItOpen = false;
  // The zero-delay shot runs once ShowModal's event loop is going: Escape must leave the window
  // open, and Close1 must end the loop so that ShowModal returns.
  QTimer::singleShot(0, &w, [&] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    escapeKeptItOpen = w.isVisible();
    w.Close1->trigger();
  });
  w.ShowModal();
  EXPECT_TRUE(escapeKeptItOpen);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(SchedWindowFixture, SaveThatFailsAtClosingKeepsTheWindowOpenWithItsChanges) {
  TfrmSched& w = Create();
  // A folder in place of schedfile.dat makes saving fail; the error reaches the host's handler and
  // the close is called off.
  std::filesystem::create_directory(dir.File("schedfile.dat"));  // cannot be created as a file
  w.show();
  w.AddRow1Click();
  dialogs.NextButton(DialogButton::Yes);
  // close() goes through the window's close handling, which asks, tries to save and stays open
  // when the save fails.
  w.close();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Cannot create file"), std::string::npos) << errors[0];
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(Grid().Modified());
  w.hide();
}

}  // namespace
