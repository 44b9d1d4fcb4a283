/*
 * Serves a list of reminder rows to Qt views, with one check mark per row held in checked_.
 * checked_ is kept the same length as rows_ by SetRows, which leaves every row unchecked, and by
 * RemoveRows, which removes from both vectors together. Cell texts and column captions come from
 * the core's ReminderCell and ReminderColumns. On top of that, data adds the tip, the overdue
 * background, a right-aligned price and the check box in the date column. Only setData and
 * CheckAll change the marks, and each signals the cells it changed so that views redraw them.
 */
#include "ui/servicebook/ReminderListModel.h"

#include <QColor>
#include <algorithm>

#include "ui/common/DialogParts.h"

namespace {

const QColor kOverdueColour(0xFF, 0x90, 0x90);

QString CellText(const TReminderRow& row, int column) { return QString::fromStdString(ReminderCell(row, column)); }

}  // namespace

int TReminderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TReminderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kReminderColumnCount;
}

QVariant TReminderListModel::data(const QModelIndex& index, int role) const {
  // Rows and columns past the end get an empty value instead of reading past rows_.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kReminderColumnCount) return {};
  const size_t r = static_cast<size_t>(index.row());
  const TReminderRow& row = rows_[r];
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return CellText(row, column);
    // The narrow columns cut long texts; the tip shows them whole.
    case Qt::ToolTipRole: return PlainToolTip(CellText(row, column));
    case Qt::BackgroundRole: return row.overdue ? kOverdueColour : QColor(Qt::white);
    // Text is always black, so it stays readable on both the white and the overdue background
    // whatever the style's own text colour.
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::TextAlignmentRole:
      return column == kRemColPrice ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::CheckStateRole:
      if (column == kRemColDate) return checked_[r] ? Qt::Checked : Qt::Unchecked;
      return {};
  }
  return {};
}

bool TReminderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only the date column's check mark can be changed; any other role or column returns false and
  // leaves the row as it was.
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != kRemColDate || index.row() >= rowCount())
    return false;
  checked_[static_cast<size_t>(index.row())] = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TReminderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kRemColDate) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TReminderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kReminderColumnCount)
    return {};
  return QString::fromUtf8(ReminderColumns()[static_cast<size_t>(section)].caption);
}

void TReminderListModel::SetRows(std::vector<TReminderRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  checked_.assign(rows_.size(), false);
  endResetModel();
}

void TReminderListModel::CheckAll(bool checked) {
  if (rows_.empty()) return;
  std::fill(checked_.begin(), checked_.end(), checked);
  // One signal covers the whole date column from row 0 to the last, instead of one signal per row.
  emit dataChanged(index(0, kRemColDate), index(rowCount() - 1, kRemColDate), {Qt::CheckStateRole});
}

void TReminderListModel::RemoveRows(std::vector<size_t> rows) {
  // Once the indices are sorted and without repeats, every unknown index sits at the back, where
  // the next loop pops it off.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  while (!rows.empty() && rows.back() >= rows_.size()) rows.pop_back();
  if (rows.empty()) return;
  // Runs of neighbouring rows, last first, so that the earlier indices hold.
  std::vector<std::pair<size_t, size_t>> runs;  // first, last
  for (size_t r : rows) {
    // For rows {5, 3, 4, 3, 99} in a list of 10, sorting and unique give {3, 4, 5, 99}; 99 is
    // dropped, and this loop makes the single run (3, 5).
    if (!runs.empty() && runs.back().second + 1 == r) runs.back().second = r;
    else runs.emplace_back(r, r);
  }
  // A few runs keep the view where it was; many (all checked rows of a long
  // list) would move the rest of the list once per run, so the list is
  // compacted once instead.
  constexpr size_t kRunsRemovedOneByOne = 32;
  if (runs.size() <= kRunsRemovedOneByOne) {
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
      beginRemoveRows({}, static_cast<int>(run->first), static_cast<int>(run->second));
      const auto first = static_cast<std::ptrdiff_t>(run->first), end = static_cast<std::ptrdiff_t>(run->second + 1);
      rows_.erase(rows_.begin() + first, rows_.begin() + end);
      checked_.erase(checked_.begin() + first, checked_.begin() + end);
      endRemoveRows();
    }
    return;
  }
  beginResetModel();
  size_t kept = 0, next = 0;
  // Keeps each row that is not listed and moves it down over the gaps; with 5 rows and rows {1,
  // 3}, rows 2 and 4 move to 1 and 2, and kept ends at 3.
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (next < rows.size() && rows[next] == r) {
      ++next;
      continue;
    }
    if (kept != r) {
      rows_[kept] = std::move(rows_[r]);
      checked_[kept] = checked_[r];
    }
    ++kept;
  }
  rows_.resize(kept);
  checked_.resize(kept);
  endResetModel();
}
