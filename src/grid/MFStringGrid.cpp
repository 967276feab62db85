/*
 * Adds editing conveniences to TStringGrid. Every row operation, sort and successful load marks
 * the grid modified, and a press on the first fixed row sorts by that column, alternating the
 * direction each time. Sorts and loads run inside an UpdateLock (sorts also under BusySort), and
 * that scope ends before SetModified is called. Typed text can have its line breaks and tabs
 * turned into blanks after the base grid has taken it.
 */
#include "grid/MFStringGrid.h"

#include <QApplication>

#include "grid/DelimitedRows.h"
#include "grid/RowSort.h"

namespace {

// Line breaks and tabs in a cell would split its row in the delimited files, where they
// end lines and fields: each CR LF pair, lone CR, lone LF and tab becomes one blank.
std::string LineBreaksAndTabsToBlanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // A CR followed by an LF skips the LF, so the pair yields one blank: "a\r\nb\tc" becomes "a b
    // c".
    if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    result += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  }
  return result;
}

// Painting off and the busy cursor for the time of a sort, restored on every way out.
class BusySort {
public:
  explicit BusySort(QWidget& widget) : widget_(widget) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    widget_.setUpdatesEnabled(false);
  }
  ~BusySort() {
    // Painting is switched back on before a repaint of the sorted rows is requested.
    widget_.setUpdatesEnabled(true);
    widget_.update();
    QApplication::restoreOverrideCursor();
  }
  BusySort(const BusySort&) = delete;
  BusySort& operator=(const BusySort&) = delete;

private:
  QWidget& widget_;
};

}  // namespace

TMFStringGrid::TMFStringGrid(QWidget* parent) : TStringGrid(parent) {
  SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goRowSizing,
              goColSizing, goEditing, goTabs, goAlwaysShowEditor});
}

void TMFStringGrid::RemoveRow(int row) {
  // Refused while the cursor sits in a fixed row, and for fixed or out-of-range rows.
  if (Row() < FixedRows() || row < FixedRows() || row >= RowCount()) return;
  int topRow = TopRow();
  Cells().ClearRow(row);
  TGridRect selection = Selection();
  // The last row is only cleared, never deleted; the selection and scroll position are saved
  // around DeleteRow and put back afterwards.
  if (row != RowCount() - 1) DeleteRow(row);
  SetSelection(selection);
  SetTopRow(topRow);
  viewport()->update();
  SetModified(true);
}

void TMFStringGrid::SortByColumn(int col, bool ascending) {
  {
    BusySort busy(*this);
    UpdateLock lock(*this);
    SortRowsByColumn(Cells(), col, ascending);
  }
  SetModified(true);
}

void TMFStringGrid::InsertRowAt(int index) {
  SetRowCount(RowCount() + 1);
  // Grows by one row at the end and moves that row up to index, shifting the rows below it down;
  // ClearRow then empties it.
  MoveRow(RowCount() - 1, index);
  Cells().ClearRow(index);
  viewport()->update();
  SetModified(true);
}

void TMFStringGrid::MoveRowTo(int from, int to) {
  MoveRow(from, to);
  viewport()->update();
  SetModified(true);
}

void TMFStringGrid::AppendRow() {
  SetRowCount(RowCount() + 1);
  viewport()->update();
  SetModified(true);
}

void TMFStringGrid::SaveToCommaFile(const std::string& fileName) { SaveToDelimitedFile(fileName, ',', true); }

void TMFStringGrid::LoadFromCommaFile(const std::string& fileName, bool append) {
  LoadFromDelimitedFile(fileName, ',', append, true);
}

void TMFStringGrid::SaveToDelimitedFile(const std::string& fileName, char delimiter, bool withTitles) {
  SaveRowsToDelimitedFile(Cells(), fileName, delimiter, withTitles);
}

void TMFStringGrid::LoadFromDelimitedFile(const std::string& fileName, char delimiter, bool append,
                                          bool withTitles) {
  bool loaded;
  {
    UpdateLock lock(*this);
    loaded = LoadRowsFromDelimitedFile(Cells(), fileName, delimiter, withTitles);
  }
  // Modified is set only when the load reports success, and only after the lock has been released.
  if (loaded) SetModified(true);
}

void TMFStringGrid::KeyDown(int& key, Qt::KeyboardModifiers shift) {
  if (key != Qt::Key_Down || Row() != RowCount() - 1) return;
  // With kdLastRowNotEmpty, pressing down on a last row whose cells are all empty does nothing. If
  // the row has text, a row is added, the cursor moves onto it, and key is set to 0 to consume the
  // press.
  bool add = newRowOnKeyDown_ == kdAlways || (newRowOnKeyDown_ == kdLastRowNotEmpty && LastRowHasText());
  if (!add) return;
  SetRowCount(RowCount() + 1);
  SetRow(RowCount() - 1);
  key = 0;
}

void TMFStringGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (sortOnTitleClick_ == tcNone) return;
  TGridCoord cell = MouseCoord(x, y);
  // Only presses on the first row sort, and only when that row is fixed.
  if (cell.Y != 0 || FixedRows() == 0) return;
  SortByColumn(cell.X, sortAscendingNext_);
  // The direction flips after every sort, whichever column was pressed.
  sortAscendingNext_ = !sortAscendingNext_;
  emit Sorted();
}

void TMFStringGrid::SetEditText(int col, int row, const std::string& text) {
  TStringGrid::SetEditText(col, row, text);
  if (!eolToSpace_) return;
  const std::string& current = Cell(Col(), Row());
  std::string replaced = LineBreaksAndTabsToBlanks(current);
  if (replaced != current) SetCell(Col(), Row(), replaced);
  if (!modified_) modified_ = EditorModified();
}

bool TMFStringGrid::LastRowHasText() const {
  for (const std::string& cell : Cells().RowCells(RowCount() - 1))
    if (!cell.empty()) return true;
  return false;
}
