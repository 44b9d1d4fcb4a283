/*
 * Adapts TContactList to Qt's table model. Row and column counts, cell texts and header captions
 * are read from the list whenever the view asks for them. The list is held by reference, so every
 * change to it must go through Reset, RowChanged or RemoveRow, or the attached views fall out of
 * step.
 */
#include "ui/catalogues/ContactListModel.h"

int TContactListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.RowCount(); }

int TContactListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kContactColumnCount;
}

QVariant TContactListModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole && index.column() == kContactColUnpaid)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.RowCount()) return {};
  return QString::fromStdString(list_.Row(index.row()).columns[static_cast<size_t>(index.column())]);
}

QVariant TContactListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= kContactColumnCount) return {};
  QString caption = QString::fromUtf8(ContactColumnCaption(section));
  // The caption of the sort column gets a down arrow when the sort is descending and an up arrow
  // when it is ascending.
  if (section == list_.SortColumn()) caption += list_.Descending() ? QString::fromUtf8(" ▼") : QString::fromUtf8(" ▲");
  return caption;
}

void TContactListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TContactListModel::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kContactColumnCount - 1));
}

void TContactListModel::RemoveRow(int row) {
  if (row < 0 || row >= list_.RowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  list_.RemoveRow(row);
  endRemoveRows();
}
