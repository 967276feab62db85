/*
 * Shows a CellTable as a QTableView through a GridModel, and registers itself as the table's
 * observer so that cell and shape changes reach the model. While an UpdateLock holds, those
 * changes are dropped until the final ShapeChanged. Fixed rows and columns are hidden in the body
 * and drawn by the headers. Their sizes come from colWidths_ and rowHeight_, which keep widths the
 * header itself cannot hold for hidden sections. Key presses reach KeyDown before the view handles
 * them. Mouse presses on the body, the headers and the corner reach MouseDown after the view or
 * header has handled them, in widget coordinates that MouseCoord understands.
 */
#include "grid/StringGrid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "grid/GridModel.h"
#include "shell/TextBytes.h"

namespace {

// Width given to every column new to colWidths_, both in the constructor and when ShapeChanged
// grows the vector.
constexpr int kDefaultColWidth = 64;

}  // namespace

// Makes the in-place editor: a line edit that reports every change of its text to the
// grid's edit-text hook and keeps its own modified state when the cell is updated under it.
class TStringGrid::InplaceDelegate : public QStyledItemDelegate {
public:
  // The grid is the delegate's QObject parent, so the delegate is deleted with the grid and grid_
  // stays valid for its whole life.
  explicit InplaceDelegate(TStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A persistent index follows the cell if rows move while the editor is open, and turns invalid
    // if the cell is removed, which makes the hook skip the change.
    QPersistentModelIndex cell(index);
    // textEdited fires only for the user's edits, not for setText, so refreshing the editor in
    // setEditorData never calls SetEditText back. The editor is the context object, so the
    // connection ends when the editor is destroyed.
    connect(editor, &QLineEdit::textEdited, editor, [this, cell](const QString& text) {
      if (cell.isValid()) grid_.SetEditText(cell.column(), cell.row(), QStringToBytes(text));
    });
    // editor_ is a QPointer, so it becomes null once Qt deletes the closed editor; InplaceEditor
    // and EditorModified rely on that.
    grid_.editor_ = editor;
    return editor;
  }

  void setEditorData(QWidget* widget, const QModelIndex& index) const override {
    auto* editor = static_cast<QLineEdit*>(widget);
    QString text = index.data(Qt::EditRole).toString();
    // Equal text returns early and leaves the cursor and undo history alone. Otherwise setText
    // would reset the modified flag, so the flag is saved first and restored afterwards.
    if (editor->text() == text) return;
    bool modified = editor->isModified();
    editor->setText(text);
    editor->setModified(modified);
  }

  void setModelData(QWidget* widget, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QLineEdit*>(widget)->text(), Qt::EditRole);
  }

  // The editor keeps its released keys; the grid's owner hears of them all the same.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      emit grid_.KeyUp(key->key(), key->modifiers());
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }

private:
  TStringGrid& grid_;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), model_(new GridModel(table_, this)), colWidths_(table_.ColCount(), kDefaultColWidth) {
  setModel(model_);
  setItemDelegate(new InplaceDelegate(*this));
  setVerticalScrollMode(ScrollPerItem);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // These filters route presses on the titles to eventFilter. The corner is taken as the first
  // button child found.
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  // Hiding a fixed column resizes its section to 0; that is not a width the user chose.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    // Fixed columns are hidden in the body; their widths live only in colWidths_ and are summed
    // into the vertical header's width.
    if (col >= FixedCols() && size > 0) colWidths_[size_t(col)] = size;
  });
  // Registration comes after setModel so that every notification finds a model; the destructor
  // removes it again.
  table_.SetObserver(this);
  SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  ShapeChanged();
  SetDefaultRowHeight(rowHeight_);
  // Makes the first body cell current. For example, with one fixed row and one fixed column the
  // current cell is (1, 1); note that index takes the row first.
  setCurrentIndex(model_->index(FixedRows(), FixedCols()));
}

TStringGrid::~TStringGrid() { table_.SetObserver(nullptr); }

void TStringGrid::SetOptions(TGridOptions options) {
  options_ = options;
  ApplyOptions();
}

void TStringGrid::ApplyOptions() {
  // A QTableView draws either all of its grid lines or none, so either option turns them all on.
  setShowGrid(options_.Contains(goVertLine) || options_.Contains(goHorzLine));
  setSelectionBehavior(options_.Contains(goRowSelect) ? SelectRows : SelectItems);
  setSelectionMode(options_.Contains(goRangeSelect) ? ContiguousSelection : SingleSelection);
  horizontalHeader()->setSectionResizeMode(options_.Contains(goColSizing) ? QHeaderView::Interactive
                                                                          : QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(options_.Contains(goRowSizing) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
  horizontalHeader()->setSectionsMovable(options_.Contains(goColMoving));
  verticalHeader()->setSectionsMovable(options_.Contains(goRowMoving));
  bool editing = options_.Contains(goEditing);
  model_->SetEditable(editing);
  setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(options_.Contains(goTabs));
  // Changing the options can make the editor always shown, so it is opened here if needed.
  ShowEditorIfAlways();
}

int TStringGrid::ColWidth(int col) const {
  // An out-of-range column gives 0 instead of failing.
  return col >= 0 && col < ColCount() ? colWidths_[size_t(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= ColCount()) return;
  colWidths_[size_t(col)] = width;
  // A fixed column's width changes the vertical header's width, which is the sum of all fixed
  // widths. For example, fixed widths 30 and 40 give 70.
  if (col < FixedCols())
    verticalHeader()->setFixedWidth(FixedColsWidth());
  else
    setColumnWidth(col, width);
}

void TStringGrid::SetDefaultRowHeight(int height) {
  rowHeight_ = height;
  verticalHeader()->setDefaultSectionSize(height);
  // The header holds every fixed row at the same height, but at least one. For example, 2 fixed
  // rows at 24 give 48.
  horizontalHeader()->setFixedHeight(std::max(FixedRows(), 1) * height);
}

// Without a valid current index, the first non-fixed cell stands in.
int TStringGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : FixedCols(); }

int TStringGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : FixedRows(); }

void TStringGrid::SetCol(int col) {
  if (col >= 0 && col < ColCount()) setCurrentIndex(model_->index(Row(), col));
}

void TStringGrid::SetRow(int row) {
  if (row >= 0 && row < RowCount()) setCurrentIndex(model_->index(row, Col()));
}

int TStringGrid::TopRow() const {
  // rowAt(0) is the row at the top edge of the viewport. Hidden fixed rows never appear there, and
  // -1 (nothing shown) falls back to the first body row.
  int row = rowAt(0);
  return row < 0 ? FixedRows() : row;
}

void TStringGrid::SetTopRow(int row) {
  if (row < FixedRows() || row >= RowCount()) return;
  // The column is raised to a body column because fixed columns are hidden and cannot be scrolled
  // to.
  scrollTo(model_->index(row, std::max(Col(), FixedCols())), PositionAtTop);
}

TGridRect TStringGrid::Selection() const {
  const QItemSelection ranges = selectionModel()->selection();
  // With no selection, the current cell is reported as a one-cell rectangle; otherwise only the
  // first range is reported.
  if (ranges.isEmpty()) return {Col(), Row(), Col(), Row()};
  const QItemSelectionRange& range = ranges.first();
  return {range.left(), range.top(), range.right(), range.bottom()};
}

void TStringGrid::SetSelection(const TGridRect& rect) {
  // Right and Bottom are clamped to the table. Left and Top are not clamped, and the call does
  // nothing when they fall outside it.
  int right = std::min(rect.Right, ColCount() - 1);
  int bottom = std::min(rect.Bottom, RowCount() - 1);
  if (rect.Left < 0 || rect.Top < 0 || rect.Left > right || rect.Top > bottom) return;
  QItemSelection range(model_->index(rect.Top, rect.Left), model_->index(bottom, right));
  selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

TGridCoord TStringGrid::MouseCoord(int x, int y) const {
  // Points above or left of the body map to negative coordinates, which means the header area.
  // There a column is found by walking the fixed widths: with widths 30 and 40 and x 45 past the
  // header's left edge, 45 is not below 30 but is below 70, so col is 1.
  QPoint inBody = viewport()->mapFrom(this, QPoint(x, y));
  int col = -1;
  int row = -1;
  if (inBody.x() >= 0) {
    col = columnAt(inBody.x());
  } else if (x >= verticalHeader()->x()) {
    int left = verticalHeader()->x();
    for (int fixed = 0; fixed < FixedCols() && col < 0; ++fixed) {
      left += colWidths_[size_t(fixed)];
      if (x < left) col = fixed;
    }
  }
  if (inBody.y() >= 0) {
    row = rowAt(inBody.y());
  } else if (y >= horizontalHeader()->y() && FixedRows() > 0) {
    // Title rows all have rowHeight_. For example, with 24 and an offset of 50, 50 / 24 is 2,
    // which is clamped to the last fixed row.
    row = std::min((y - horizontalHeader()->y()) / rowHeight_, FixedRows() - 1);
  }
  // A miss on either axis reports no cell at all.
  if (col < 0 || row < 0) return {-1, -1};
  return {col, row};
}

bool TStringGrid::EditorModified() const { return editor_ && editor_->isModified(); }

// The second press of a double click arrives as a double-click event; it is a press all
// the same.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // The event's position is relative to the viewport, so it is mapped to widget coordinates, as
  // MouseCoord expects.
  QPoint inGrid = viewport()->mapTo(this, event->position().toPoint());
  MouseDown(event->button(), event->modifiers(), inGrid.x(), inGrid.y());
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  // KeyDown may rewrite key, but only 0 has an effect: any other value is not passed on, and the
  // view still handles the event's own key.
  KeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
  // Releases seen by the grid itself come here; releases in the open editor reach KeyUp through
  // the delegate's event filter.
  QTableView::keyReleaseEvent(event);
  emit KeyUp(event->key(), event->modifiers());
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  QPoint at = event->position().toPoint();
  QPoint inGrid = viewport()->mapTo(this, at);
  MouseDown(event->button(), event->modifiers(), inGrid.x(), inGrid.y());
}

// Presses on the title cells (the headers and their corner) reach MouseDown after the
// header has handled them, as presses on the body do, the second press of a double click
// included. The corner only reports the press.
bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  bool header = widget == horizontalHeader()->viewport() || widget == verticalHeader()->viewport();
  bool corner = widget && widget->parent() == this && qobject_cast<QAbstractButton*>(widget);
  bool pressed = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  // inTitlePress_ lets the event resent below pass straight to the base filter instead of being
  // handled here twice.
  if (!pressed || !(header || corner) || inTitlePress_)
    return QTableView::eventFilter(watched, event);
  auto* press = static_cast<QMouseEvent*>(event);
  // The point is mapped before the header handles the event.
  QPoint inGrid = widget->mapTo(this, press->position().toPoint());
  if (header) {
    inTitlePress_ = true;
    // The header handles the press first and MouseDown follows; returning true stops the original
    // delivery so the header does not get the press twice.
    QCoreApplication::sendEvent(widget, event);
    inTitlePress_ = false;
  }
  MouseDown(press->button(), press->modifiers(), inGrid.x(), inGrid.y());
  return true;
}

// A press on a title gives the grid the focus and so closes the editor: with the editor
// always shown, it opens again as soon as the grid has the focus.
void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  ShowEditorIfAlways();
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Click is emitted even when the new current index is invalid.
  if (current.isValid()) ShowEditorIfAlways();
  emit Click();
}

void TStringGrid::ShowEditorIfAlways() {
  if (!options_.Contains(goEditing) || !options_.Contains(goAlwaysShowEditor)) return;
  if (editor_ && editor_->isVisible()) return;  // already open on the current cell
  QModelIndex current = currentIndex();
  // Cells the model marks as not editable are skipped. The state check prevents starting a second
  // edit while one is running.
  if (current.isValid() && (model_->flags(current) & Qt::ItemIsEditable) && state() != EditingState)
    edit(current);
}

void TStringGrid::CellChanged(int col, int row) {
  // Changes during a lock are dropped; the last lock's ShapeChanged calls Sync, which brings the
  // model up to date.
  if (updateLock_ == 0) model_->CellChanged(col, row);
}

void TStringGrid::ShapeChanged() {
  if (updateLock_ > 0) return;
  // Resizing keeps the widths already stored, gives new columns the default and drops the widths
  // of removed ones.
  colWidths_.resize(size_t(ColCount()), kDefaultColWidth);
  model_->Sync();
  ApplyFixedCells();
}

// Hides the fixed cells in the body (the headers show them) and sizes the headers to them.
void TStringGrid::ApplyFixedCells() {
  // The loop runs to the larger of the old and new fixed counts so that rows which were fixed are
  // shown again. For example, going from 2 fixed rows to 1 visits rows 0 and 1 and unhides row 1;
  // columns work the same way.
  for (int row = 0; row < std::max(hiddenRows_, FixedRows()); ++row) setRowHidden(row, row < FixedRows());
  for (int col = 0; col < std::max(hiddenCols_, FixedCols()); ++col) setColumnHidden(col, col < FixedCols());
  hiddenRows_ = FixedRows();
  hiddenCols_ = FixedCols();
  // Body widths are set again from colWidths_, the store that the sectionResized handler keeps up
  // to date.
  for (int col = FixedCols(); col < ColCount(); ++col) setColumnWidth(col, colWidths_[size_t(col)]);
  horizontalHeader()->setVisible(FixedRows() > 0);
  verticalHeader()->setVisible(FixedCols() > 0);
  horizontalHeader()->setFixedHeight(std::max(FixedRows(), 1) * rowHeight_);
  verticalHeader()->setFixedWidth(FixedColsWidth());
}

int TStringGrid::FixedColsWidth() const {
  int width = 0;
  for (int col = 0; col < FixedCols(); ++col) width += colWidths_[size_t(col)];
  return width;
}
