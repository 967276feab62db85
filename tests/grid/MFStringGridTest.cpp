/*
 * Tests the string grid widget while it is shown on screen. GridTest shows a 500 by 300 grid
 * before each test; cases drive it with Qt test clicks and keys on the header, the viewport and
 * the in-place editor, then read cells, row count, current row and the Modified flag. Title
 * presses sort a column and flip the direction; removing, inserting and moving rows set Modified,
 * and the down arrow on the last row adds a row by the chosen rule. Table-driven tests rebuild the
 * grid's state at the start of each case, since the cases share one widget.
 */
#include "grid/MFStringGrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "TableRows.h"
#include "shell/TextBytes.h"
#include "support/TempDir.h"
#include "support/TypeText.h"

namespace {

// A shown grid shaped like the schedule grid: a fixed column and row, three data columns,
// each data row named in its fixed cell ("r1" ...).
class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    grid.resize(500, 300);
    grid.show();
    // visualRect and the simulated clicks need a laid-out, exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  // Collects a column's cells from the first row below the fixed rows to the last row.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> cells;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) cells.push_back(grid.Cell(col, row));
    return cells;
  }
  void PressCell(int col, int row) {
    // Clicks go to the viewport at the centre of the cell's visual rect, in viewport coordinates.
    QPoint at = grid.visualRect(grid.model()->index(row, col)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
  }

  TMFStringGrid grid;
};

TEST_F(GridTest, ConstructorSetsTheComponentsDefaults) {
  EXPECT_EQ(grid.About(), "TMFStringGrid v1.01");
  // The option set is compared as one raw value.
  EXPECT_EQ(grid.Options().Value(), 11487u);
  EXPECT_EQ(grid.NewRowOnKeyDown(), kdAlways);
  EXPECT_EQ(grid.SortOnTitleClick(), tcAscending);
  EXPECT_TRUE(grid.EOLToSpace());
  EXPECT_TRUE(grid.SortAscendingNext());
  EXPECT_FALSE(grid.Modified());
  EXPECT_NE(grid.InplaceEditor(), nullptr) << "the editor is always shown";
}

TEST_F(GridTest, TitlePressesSortAndFlipTheDirection) {
  enum Press { Title1, Title2, FixedTitle, DataCell, DoubleTitle1 };
  struct Case {
    const char* label;
    TOnTitleClick mode;
    std::vector<Press> presses;
    std::vector<std::string> expected;  // column 1, data rows in order
    bool modified;
  };
  // Fixed cells hold 4r, 3r, 2r, 1r against keys b, A, a, C, so an ascending sort by the fixed
  // column gives C, a, A, b. Pressing column 2 first sorts 1, 2, 3, 4 (also C, a, A, b), and the
  // next press on column 1 then sorts descending: the direction flips with each press whatever
  // column was pressed.
  const Case cases[] = {
      {"one press sorts ascending", tcAscending, {Title1}, {"a", "A", "b", "C"}, true},
      // Descending reverses the ascending sort of the rows as they stand: from a, A, b, C
      // that sort gives A, a, b, C.
      {"second press sorts descending", tcAscending, {Title1, Title1}, {"C", "b", "a", "A"}, true},
      {"third press ascending again", tcAscending, {Title1, Title1, Title1}, {"a", "A", "b", "C"}, true},
      {"another column's title sorts descending", tcAscending, {Title2, Title1}, {"C", "b", "a", "A"}, true},
      {"a double click sorts twice", tcAscending, {DoubleTitle1}, {"C", "b", "a", "A"}, true},
      {"tcDescending sorts ascending first", tcDescending, {Title1}, {"a", "A", "b", "C"}, true},
      {"the fixed column's title sorts too", tcAscending, {FixedTitle}, {"C", "a", "A", "b"}, true},
      {"a data cell never sorts", tcAscending, {DataCell}, {"b", "A", "a", "C"}, false},
      {"tcNone never sorts", tcNone, {Title1}, {"b", "A", "a", "C"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh grid for each case, so the sort direction always starts from its default.
    TMFStringGrid fresh;
    fresh.resize(500, 300);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    fresh.SetColCount(3);
    fresh.SetRowCount(5);
    // Column 2 holds keys in the reverse of column 1's order; the fixed column names rows.
    const char* keys[] = {"b", "A", "a", "C"};
    const char* others[] = {"4", "3", "2", "1"};
    for (int k = 0; k < 4; ++k) {
      fresh.SetCell(0, k + 1, others[k] + std::string("r"));
      fresh.SetCell(1, k + 1, keys[k]);
      fresh.SetCell(2, k + 1, others[k]);
    }
    fresh.SetSortOnTitleClick(c.mode);
    QHeaderView* header = fresh.horizontalHeader();
    for (Press press : c.presses) {
      if (press == DataCell) {
        QTest::mouseClick(fresh.viewport(), Qt::LeftButton, {}, fresh.visualRect(fresh.model()->index(2, 1)).center());
      } else if (press == FixedTitle) {
        // The corner button over the fixed column stands for that column's title; the first button
        // child found is taken as it.
        auto* corner = fresh.findChild<QAbstractButton*>();
        ASSERT_NE(corner, nullptr);
        QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(2, 2));
      } else {
        int col = press == Title2 ? 2 : 1;
        QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // A double click's second press comes as a double-click event.
        if (press == DoubleTitle1) QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
      }
    }
    std::vector<std::string> column;
    for (int row = 1; row < fresh.RowCount(); ++row) column.push_back(fresh.Cell(1, row));
    EXPECT_EQ(column, c.expected) << c.label;
    EXPECT_EQ(fresh.Modified(), c.modified) << c.label;
  }
}

// With no fixed rows, row 0 is data, and a press on it must neither sort nor set Modified.
TEST_F(GridTest, WithoutFixedRowsNoPressSorts) {
  grid.SetColCount(2);
  grid.SetRowCount(3);
  grid.SetFixedRows(0);
  grid.SetCell(1, 0, "b");
  grid.SetCell(1, 1, "a");
  PressCell(1, 0);
  EXPECT_EQ(grid.Cell(1, 0), "b");
  EXPECT_FALSE(grid.Modified());
}

TEST_F(GridTest, SortShowsTheSortedRows) {
  grid.SetColCount(2);
  grid.SetRowCount(3);
  grid.SetCell(1, 1, "b");
  grid.SetCell(1, 2, "a");
  grid.SortByColumn(1, true);
  // The model reports the sorted text, so the view shows the new order and not the old one.
  EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "a");
  EXPECT_TRUE(grid.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
}

TEST_F(GridTest, FailedSortRestoresTheCursorAndLeavesModifiedAlone) {
  // Column 9 does not exist; the throw must still restore the busy cursor and re-enable updates.
  EXPECT_THROW(grid.SortByColumn(9, true), std::out_of_range);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(grid.updatesEnabled());
  EXPECT_FALSE(grid.Modified());
}

TEST_F(GridTest, RemoveRowEmptiesTheLastRowAndRemovesOthers) {
  struct Case {
    const char* label;
    int currentRow;
    int removed;
    std::vector<std::string> expected;  // column 1
    bool modified;
  };
  // The last data row is emptied rather than removed. A fixed current row, a fixed row given, or a
  // row past the end all change nothing.
  const Case cases[] = {
      {"first of three removed", 1, 1, {"b", "c"}, true},
      {"middle of three removed", 2, 2, {"a", "c"}, true},
      {"last of three emptied", 3, 3, {"a", "b", ""}, true},
      {"current row fixed: nothing", 0, 1, {"a", "b", "c"}, false},
      {"fixed row given: nothing", 1, 0, {"a", "b", "c"}, false},
      {"row beyond the table: nothing", 1, 4, {"a", "b", "c"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Restoring four rows undoes the previous case's removal before the cells are refilled.
    grid.SetRowCount(4);
    for (int row = 1; row <= 3; ++row) grid.SetCell(1, row, std::string(1, char('a' + row - 1)));
    grid.SetModified(false);
    grid.SetRow(c.currentRow);
    ASSERT_EQ(grid.Row(), c.currentRow);
    grid.RemoveRow(c.removed);
    EXPECT_EQ(Column(1), c.expected) << c.label;
    EXPECT_EQ(grid.Modified(), c.modified) << c.label;
  }
}

TEST_F(GridTest, RemoveRowKeepsTheScrollPositionAndSelection) {
  grid.SetRowCount(41);
  grid.SetTopRow(10);
  grid.SetRow(12);
  grid.SetSelection({1, 12, 2, 14});
  ASSERT_EQ(grid.TopRow(), 10);
  // Removing a row inside the selection leaves the top row and the selection rectangle as they
  // were.
  grid.RemoveRow(12);
  EXPECT_EQ(grid.RowCount(), 40);
  EXPECT_EQ(grid.TopRow(), 10);
  EXPECT_EQ(grid.Selection(), (TGridRect{1, 12, 2, 14}));
}

TEST_F(GridTest, RemoveRowKeepsALastRowWithoutFixedRowsToo) {
  grid.SetRowCount(1);
  grid.SetFixedRows(0);
  grid.SetCell(1, 0, "only");
  grid.SetRow(0);
  // A lone row without fixed rows is emptied, so the grid never ends with zero rows.
  grid.RemoveRow(0);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Cell(1, 0), "");
}

TEST_F(GridTest, RowOperationsSetModified) {
  struct Case {
    const char* label;
    void (*operation)(TMFStringGrid&);
    std::vector<std::string> expected;  // column 1 of the data rows a, b
  };
  const Case cases[] = {
      {"insert at 1", [](TMFStringGrid& g) { g.InsertRowAt(1); }, {"", "a", "b"}},
      {"insert at 2", [](TMFStringGrid& g) { g.InsertRowAt(2); }, {"a", "", "b"}},
      {"append", [](TMFStringGrid& g) { g.AppendRow(); }, {"a", "b", ""}},
      {"move", [](TMFStringGrid& g) { g.MoveRowTo(2, 1); }, {"b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    grid.SetRowCount(3);
    grid.SetCell(1, 1, "a");
    grid.SetCell(1, 2, "b");
    grid.SetModified(false);
    c.operation(grid);
    EXPECT_EQ(Column(1), c.expected) << c.label;
    EXPECT_TRUE(grid.Modified()) << c.label;
  }
}

// Row 2 is the last of three rows, and the rule looks at column 3 of that row. Adding a row by key
// must not set Modified.
TEST_F(GridTest, DownArrowOnTheLastRowAddsARowByTheRule) {
  struct Case {
    const char* label;
    TOnKeyDown mode;
    int currentRow;
    std::string lastRowText;
    bool toEditor;  // the key reaches the in-place editor first
    int rowCount;   // after the key
    int row;        // current row after the key
  };
  const Case cases[] = {
      {"kdAlways adds a row", kdAlways, 2, "", false, 4, 3},
      {"kdAlways from the editor", kdAlways, 2, "", true, 4, 3},
      {"not on the last row: moves down", kdAlways, 1, "", false, 3, 2},
      {"kdLastRowNotEmpty, empty last row", kdLastRowNotEmpty, 2, "", false, 3, 2},
      {"kdLastRowNotEmpty, text in the last row", kdLastRowNotEmpty, 2, "x", false, 4, 3},
      {"kdNever", kdNever, 2, "x", false, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    grid.SetRowCount(3);
    // Clears the previous case's text before this case's text is set.
    grid.Cells().ClearRow(2);
    grid.SetCell(3, 2, c.lastRowText);
    grid.SetNewRowOnKeyDown(c.mode);
    grid.SetModified(false);
    grid.SetRow(c.currentRow);
    QWidget* target = c.toEditor ? static_cast<QWidget*>(grid.InplaceEditor()) : &grid;
    ASSERT_NE(target, nullptr);
    // Shift+Down is sent, to the editor when toEditor is set so the key reaches it first.
    QTest::keyClick(target, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.RowCount(), c.rowCount) << c.label;
    EXPECT_EQ(grid.Row(), c.row) << c.label;
    EXPECT_FALSE(grid.Modified()) << c.label;
  }
}

TEST_F(GridTest, TypedTextReachesTheCellAndSetsModified) {
  struct Case {
    const char* label;
    bool eolToSpace;
    bool modified;
  };
  const Case cases[] = {
      {"EOLToSpace on", true, true},
      {"EOLToSpace off: Modified untouched", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    grid.SetEOLToSpace(c.eolToSpace);
    grid.SetModified(false);
    grid.SetRow(1);
    grid.SetCol(2);
    QLineEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // Clears the editor first so the typed "ab" becomes the cell's whole text.
    editor->clear();
    QTest::keyClicks(editor, "ab");
    EXPECT_EQ(grid.Cell(2, 1), "ab") << c.label;
    EXPECT_EQ(grid.Modified(), c.modified) << c.label;
  }
}

// Reaches the edit-text hook the way the editor does, with text no key can type.
class HookedGrid : public TMFStringGrid {
public:
  using TMFStringGrid::SetEditText;
};

// Each CR, LF or tab becomes one blank, but a CR LF pair becomes a single blank. For example
// "a\rb\nc\td\n\r" gives "a b c d  ", since LF then CR is no pair and yields two blanks.
TEST(GridEditHook, LineBreaksAndTabsBecomeBlanks) {
  struct Case {
    const char* label;
    std::string typed;
    bool eolToSpace;
    std::string stored;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb", true, "a b"},
      {"two pairs", "\r\na\r\n", true, " a "},
      {"lone CR, lone LF and tabs become blanks too", "a\rb\nc\td\n\r", true, "a b c d  "},
      {"EOLToSpace off", "a\r\nb", false, "a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HookedGrid grid;
    grid.SetEOLToSpace(c.eolToSpace);
    grid.SetEditText(grid.Col(), grid.Row(), c.typed);
    EXPECT_EQ(grid.Cell(grid.Col(), grid.Row()), c.stored) << c.label;
    EXPECT_FALSE(grid.Modified()) << c.label << ": the editor itself was not changed by the user";
  }
}

TEST_F(GridTest, TypedAndPastedTextKeepsItsBytesWithoutTabsOrLineBreaks) {
  struct Case {
    const char* label;
    std::string before;  // the cell's bytes when the editor opens
    QString typed;       // typed at the end of the editor's text
    QString pasted;      // then pasted from the clipboard
    std::string after;
  };
  // Cells hold bytes and the editor shows them decoded. Valid UTF-8 such as the euro sign
  // round-trips, and a byte that is not UTF-8 (caf\xE9) stays as it was after typing.
  const Case cases[] = {
      {"euro sign", "", QString::fromUtf8("5 \u20ac"), "", "5 \xE2\x82\xAC"},
      {"umlauts", "", QString::fromUtf8("\u00dcberpr\u00fcfung.cfg"), "", "\xC3\x9C" "berpr\xC3\xBC" "fung.cfg"},
      {"bytes that are not UTF-8 stay", "caf\xE9", "!", "", "caf\xE9!"},
      {"pasted tab", "", "", "a\tb", "a b"},
      {"pasted CR LF", "", "", "a\r\nb", "a b"},
      {"pasted LF and CR", "", "x", "a\nb\rc", "xa b c"},
  };
  QClipboard* clipboard = QApplication::clipboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.SetCell(2, 1, c.before);
    // Moving to row 2 and back makes the editor open again on row 1 with the text just set.
    grid.SetRow(2);
    grid.SetRow(1);
    grid.SetCol(2);
    QLineEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), BytesToQString(c.before));
    // Moves the cursor to the end without selecting, so typed text is appended.
    editor->end(false);
    TypeText(editor, c.typed);
    if (!c.pasted.isEmpty()) {
      clipboard->setText(c.pasted);
      QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(grid.Cell(2, 1), c.after);
    EXPECT_EQ(QStringToBytes(editor->text()), c.after) << "the editor shows what the cell holds";
  }
}

TEST_F(GridTest, EditorStaysShownAfterASortAndAnAppendedRow) {
  grid.SetColCount(3);
  grid.SetRowCount(3);
  grid.SetCell(1, 1, "b");
  grid.SetCell(1, 2, "a");
  grid.SetRow(1);
  grid.SetCol(1);
  QHeaderView* header = grid.horizontalHeader();
  // A press five pixels into column 1's title sorts it, so "a" moves to row 1 while that cell is
  // current.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  ASSERT_EQ(grid.Cell(1, 1), "a");
  ASSERT_NE(grid.InplaceEditor(), nullptr);
  EXPECT_TRUE(grid.InplaceEditor()->isVisible()) << "after a sort";
  EXPECT_EQ(grid.InplaceEditor()->text(), "a");
  grid.AppendRow();
  ASSERT_NE(grid.InplaceEditor(), nullptr);
  EXPECT_TRUE(grid.InplaceEditor()->isVisible()) << "after an appended row";
}

TEST_F(GridTest, LoadFromAnExistingFileSetsModifiedAndShowsTheRows) {
  TempDir dir;
  grid.SetColCount(4);
  grid.SetCell(1, 1, "before");
  // A missing file leaves the cells and Modified unchanged.
  grid.LoadFromDelimitedFile(dir.File("missing.dat"), '\t', false, false);
  EXPECT_FALSE(grid.Modified());
  EXPECT_EQ(grid.Cell(1, 1), "before");

  // Two lines fill columns 1 to 3 of two data rows below the fixed row, giving three rows in all.
  grid.LoadFromDelimitedFile(dir.Write("schedfile.dat", "a\tb\tc\r\nd\te\tf\r\n"), '\t', false, false);
  EXPECT_TRUE(grid.Modified());
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.model()->rowCount(), 3);
  EXPECT_EQ(grid.model()->index(2, 3).data().toString(), "f");

  grid.SetModified(false);
  grid.SaveToCommaFile(dir.File("rows.csv"));
  EXPECT_FALSE(grid.Modified());
  // The saved file starts with the fixed row as ",," and holds columns 1 to 3 only, and saving
  // leaves Modified false.
  EXPECT_EQ(TempDir::Read(dir.File("rows.csv")), ",,\r\na,b,c\r\nd,e,f\r\n");
}

TEST_F(GridTest, MouseCoordFindsTitleAndDataCells) {
  grid.SetColCount(4);
  grid.SetRowCount(3);
  QHeaderView* header = grid.horizontalHeader();
  // MouseCoord takes grid coordinates, so header points are mapped into the grid first; a title
  // cell gives row 0.
  QPoint title = header->mapTo(&grid, QPoint(header->sectionViewportPosition(2) + 3, 3));
  EXPECT_EQ(grid.MouseCoord(title.x(), title.y()), (TGridCoord{2, 0}));
  QPoint fixed = grid.verticalHeader()->mapTo(&grid, QPoint(2, 2));
  EXPECT_EQ(grid.MouseCoord(fixed.x(), fixed.y()).X, 0);
  QPoint cell = grid.viewport()->mapTo(&grid, grid.visualRect(grid.model()->index(2, 3)).center());
  EXPECT_EQ(grid.MouseCoord(cell.x(), cell.y()), (TGridCoord{3, 2}));
  // A point outside every cell gives {-1, -1}.
  EXPECT_EQ(grid.MouseCoord(-5, -5), (TGridCoord{-1, -1}));
}

}  // namespace

namespace {

TEST_F(GridTest, CellMovesAndReleasedKeysReachTheOwner) {
  int clicks = 0;
  std::vector<int> released;
  QObject::connect(&grid, &TStringGrid::Click, [&] { ++clicks; });
  QObject::connect(&grid, &TStringGrid::KeyUp, [&](int key, Qt::KeyboardModifiers) { released.push_back(key); });
  grid.SetRow(2);
  // Moving the current cell from code also emits Click.
  EXPECT_EQ(clicks, 1) << "a move of the current cell";
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(3, 2)).center());
  EXPECT_EQ(clicks, 2) << "a click on another cell";
  ASSERT_NE(grid.InplaceEditor(), nullptr);
  // KeyUp reaches the owner both from the in-place editor and from the grid itself.
  QTest::keyRelease(grid.InplaceEditor(), Qt::Key_A);
  QTest::keyRelease(&grid, Qt::Key_B);
  EXPECT_EQ(released, (std::vector<int>{Qt::Key_A, Qt::Key_B})) << "also while a cell is edited in place";
}

}  // namespace
