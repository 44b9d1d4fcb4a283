#pragma once
// The reminders window's rows as a Qt table model. The rows are shown as
// they are (no per-cell items), so a list of tens of thousands of reminders
// costs its rows alone; each row carries the check mark the commands act on.

#include <QAbstractTableModel>
#include <vector>

#include "servicebook/Reminders.h"

class TReminderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // New rows, none checked.
  void SetRows(std::vector<TReminderRow> rows);
  const std::vector<TReminderRow>& Rows() const { return rows_; }
  // Per row, whether it is checked.
  const std::vector<bool>& Checked() const { return checked_; }
  void CheckAll(bool checked);
  // Takes the rows out (indices into Rows(); repeated or unknown ones are
  // passed over).
  void RemoveRows(std::vector<size_t> rows);

 private:
  std::vector<TReminderRow> rows_;
  std::vector<bool> checked_;
};
