/*
 * Presents a CellTable as a flat Qt table model. The row and column counts are cached in rows_ and
 * cols_ and change only in Sync, so when the table grows or shrinks the model can announce the old
 * and new ranges through the begin/end insert and remove calls. The table addresses cells as
 * (column, row), Qt as (row, column). Fixed rows and columns are never editable and also appear as
 * header text.
 */
#include "grid/GridModel.h"

#include "shell/TextBytes.h"

GridModel::GridModel(CellTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.RowCount()), cols_(table.ColCount()) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return BytesToQString(table_.Cell(index.column(), index.row()));
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  // An editor may commit while its row is being removed; the table has dropped it already.
  if (index.row() >= table_.RowCount() || index.column() >= table_.ColCount()) return false;
  table_.SetCell(index.column(), index.row(), QStringToBytes(value.toString()));
  return true;
}

// A header shows the fixed cells of its column (one line per fixed row) or of its row.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  QStringList parts;
  if (orientation == Qt::Horizontal) {
    // For example, with two fixed rows holding "Name" and "kg", column 0's header reads
    // "Name\nkg"; a row header instead joins its fixed cells with blanks.
    for (int row = 0; row < table_.FixedRows(); ++row) parts << BytesToQString(table_.Cell(section, row));
    return parts.join('\n');
  }
  for (int col = 0; col < table_.FixedCols(); ++col) parts << BytesToQString(table_.Cell(col, section));
  return parts.join(' ');
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  bool fixed = index.row() < table_.FixedRows() || index.column() < table_.FixedCols();
  if (editable_ && !fixed) flags |= Qt::ItemIsEditable;
  return flags;
}

void GridModel::CellChanged(int col, int row) {
  // A cell past the cached counts means the table has changed size, so a full Sync replaces the
  // single-cell update.
  if (col >= cols_ || row >= rows_) return Sync();
  QModelIndex cell = index(row, col);
  emit dataChanged(cell, cell);
  // Cells in fixed rows or columns are also header text, so their headers are refreshed too.
  if (row < table_.FixedRows()) emit headerDataChanged(Qt::Horizontal, col, col);
  if (col < table_.FixedCols()) emit headerDataChanged(Qt::Vertical, row, row);
}

void GridModel::Sync() {
  if (table_.RowCount() > rows_) {
    beginInsertRows({}, rows_, table_.RowCount() - 1);
    rows_ = table_.RowCount();
    endInsertRows();
  } else if (table_.RowCount() < rows_) {
    // For example, with 5 cached rows and a table now holding 3, rows 3 and 4 are announced as
    // removed.
    beginRemoveRows({}, table_.RowCount(), rows_ - 1);
    rows_ = table_.RowCount();
    endRemoveRows();
  }
  if (table_.ColCount() > cols_) {
    beginInsertColumns({}, cols_, table_.ColCount() - 1);
    cols_ = table_.ColCount();
    endInsertColumns();
  } else if (table_.ColCount() < cols_) {
    beginRemoveColumns({}, table_.ColCount(), cols_ - 1);
    cols_ = table_.ColCount();
    endRemoveColumns();
  }
  // Whatever the size change, all cells and both headers are then reported as changed.
  emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
  emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}
