/*
 * Shows a vector of TRecordRow as a flat table of five text columns: the kilometre and both price
 * columns are right-aligned, and each row's background comes from KindRowColour of its kind.
 * SetRows replaces all rows at once, and RecordAt and RowOfRecord translate between view rows and
 * the record index stored in each row.
 */
#include "ui/servicebook/RecordListModel.h"

#include <QColor>

namespace {

const char* const kCaptions[] = {"Datum", "Stav km", "Úkony", "Cena p.", "Cena m."};

}  // namespace

int TRecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TRecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant TRecordListModel::data(const QModelIndex& index, int role) const {
  // Checking the row against rowCount() makes an index left over from before a SetRows return
  // nothing instead of reading past the vector.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TRecordRow& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case 0: return QString::fromStdString(row.date);
        case 1: return QString::fromStdString(row.km);
        case 2: return QString::fromStdString(row.activities);
        case 3: return QString::fromStdString(row.labour);
        case 4: return QString::fromStdString(row.material);
      }
      return {};
    case Qt::TextAlignmentRole:
      // Columns 1, 3 and 4 (km and the two prices) hold numbers and are right-aligned; 0 and 2
      // stay left.
      if (index.column() == 1 || index.column() >= 3) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
      const int32_t colour = KindRowColour(row.kind);
      if (colour < 0) return {};  // performed services show the background
      return QColor::fromRgb(static_cast<QRgb>(colour));
    }
    case Qt::ForegroundRole:
      // Dark text on the light kind colours; white on the red of an unknown kind.
      if (KindRowColour(row.kind) == 0xFF0000) return QColor(Qt::white);
      return {};
  }
  return {};
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= 5) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kCaptions[section]);
  // Matches the cell alignment so each numeric header sits over its right-aligned values.
  if (role == Qt::TextAlignmentRole && (section == 1 || section >= 3)) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

void TRecordListModel::SetRows(std::vector<TRecordRow> rows) {
  // The reset tells attached views to drop their selection and query every row again, because the
  // whole vector is swapped.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TRecordListModel::RecordAt(int row) const {
  return row >= 0 && row < rowCount() ? static_cast<int>(rows_[static_cast<size_t>(row)].index) : -1;
}

int TRecordListModel::RowOfRecord(size_t index) const {
  // A linear scan that returns the first row holding the record index, or -1 when no row does.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].index == index) return static_cast<int>(i);
  return -1;
}
