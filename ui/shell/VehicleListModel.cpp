/*
 * Presents TVehicleList to Qt views as a flat table: rows, columns and values are read from the
 * list on each call, so the model holds no copy and Reset must follow any change of the list.
 */
#include "ui/shell/VehicleListModel.h"

#include <QColor>

int TVehicleListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for children, which rows of a flat table never have.
  return parent.isValid() ? 0 : static_cast<int>(list_.Rows().size());
}

int TVehicleListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Columns().size());
}

QVariant TVehicleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TVehicleRow& row = list_.Rows()[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    int tag = list_.Columns()[static_cast<size_t>(index.column())].tag;
    return QString::fromStdString(row.Value(tag));
  }
  if (role == Qt::DecorationRole && index.column() == 0 && !rowIcon_.isNull()) return rowIcon_;
  // Damaged notes take precedence over archiving: a row with both is shown red.
  if (role == Qt::ForegroundRole && row.textsDamaged) return QColor(Qt::red);
  if (role == Qt::ForegroundRole && row.archived) return QColor(Qt::darkGray);
  if (role == Qt::ToolTipRole && row.textsDamaged) return QString::fromUtf8("Poznámky vozidla nelze přečíst celé.");
  return {};
}

QVariant TVehicleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount()) return {};
  QString caption = QString::fromStdString(list_.Columns()[static_cast<size_t>(section)].caption);
  // Only the first column carries the sort arrow, pointing down while the list is descending.
  if (section == 0) caption += list_.Descending() ? QString::fromUtf8(" ▼") : QString::fromUtf8(" ▲");
  return caption;
}

void TVehicleListModel::Reset() {
  // Nothing happens between the two calls because the list has already changed; the pair makes
  // attached views drop and read everything again.
  beginResetModel();
  endResetModel();
}

void TVehicleListModel::SetRowIcon(const QIcon& icon) {
  rowIcon_ = icon;
  // Only the first column's decoration is announced; with no rows there is nothing to repaint.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int32_t TVehicleListModel::VehicleAt(int row) const {
  // -1 is returned for a row outside the list, such as one from an invalid current index.
  return row >= 0 && row < rowCount() ? list_.Rows()[static_cast<size_t>(row)].vehicleID : -1;
}

int32_t TVehicleListModel::OwnerAt(int row) const {
  return row >= 0 && row < rowCount() ? list_.Rows()[static_cast<size_t>(row)].ownerID : -1;
}
