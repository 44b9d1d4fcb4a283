/*
 * Shows vehicle statistics in a window that is not modal. Compute runs ComputeVehicleStatistics
 * under a progress window and passes the result to ShowGroups. ShowGroups moves the group list
 * into `groups_`, points the table model at it, sizes the columns and writes the summary line.
 * TVehicleStatModel only holds a pointer to `groups_` and reads each cell, tooltip and tint
 * through VehicleStatCell and VehicleStatCellColour. A header click sorts `groups_` in place, then
 * resets the model so the view reads it again.
 */
#include "ui/statistics/StatCarsForm.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "ui/common/DialogParts.h"
#include "ui/common/QtGraphCanvas.h"
#include "ui/common/SlotGuard.h"
#include "ui/statistics/StatisticsWidgets.h"

namespace {
constexpr int kGroupColumnMaxWidth = 360;
}  // namespace

// The groups as table rows, with their tints.
class TVehicleStatModel : public QAbstractTableModel {
 public:
  explicit TVehicleStatModel(QObject* parent) : QAbstractTableModel(parent) {}
  // The model does not own the list; the caller keeps it alive as long as the model may read it.
  void SetGroups(const CGroupList* groups) {
    beginResetModel();
    groups_ = groups;
    endResetModel();
  }
  // Used after the groups were reordered in place: the pointer stays the same, but every cell may
  // have changed, so the view must read everything again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: child indexes have no rows, and with no list set there are none.
    return parent.isValid() || !groups_ ? 0 : static_cast<int>(groups_->Groups().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(VehicleStatColumns().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!groups_ || !index.isValid()) return {};
    const size_t row = static_cast<size_t>(index.row()), column = static_cast<size_t>(index.column());
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(VehicleStatCell(groups_->Groups()[row], column));
      case Qt::ToolTipRole:  // the group's whole name where the column cuts it
        return column == 0 ? QVariant(PlainToolTip(QString::fromStdString(VehicleStatCell(groups_->Groups()[row], column))))
                           : QVariant();
      // The tint depends on both the column and the row.
      case Qt::BackgroundRole: return GraphColour(VehicleStatCellColour(column, row));
      case Qt::ForegroundRole: return QColor(Qt::black);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only horizontal display headers get text; rows have no header labels.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(VehicleStatColumns().size()))
      return {};
    return QString::fromStdString(VehicleStatColumns()[static_cast<size_t>(section)]);
  }

 private:
  const CGroupList* groups_ = nullptr;
};

TfStatCars::TfStatCars(TCustomCarDb& cars, TCustomRecDb& records, TCatalogue catalogue, QWidget* parent)
    : QWidget(parent, Qt::Window), cars_(cars), records_(records), catalogue_(catalogue) {
  setObjectName("TfStatCars");
  setWindowTitle(QString::fromUtf8("Statistiky vozidel"));
  resize(1200, 600);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  layout->addWidget(summary_);
  list_ = new QTableView(this);
  model_ = new TVehicleStatModel(this);
  list_->setModel(model_);
  SetUpResultList(list_);
  list_->horizontalHeader()->setSectionsClickable(true);
  list_->horizontalHeader()->setSortIndicatorShown(true);
  list_->setColumnWidth(0, 220);
  layout->addWidget(list_);
  connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunGuarded([&] { SortByColumn(column); }); });
  auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

bool TfStatCars::Compute(int grouping, int percentage, int minimumCount) {
  // The progress window belongs to the parent when there is one, else to this window.
  TProgressWindow progress(parentWidget() ? parentWidget() : this, QString::fromUtf8("Statistiky vozidel"),
                               QString::fromUtf8("Počítám statistiky vozidel…"));
  CGroupList groups(grouping);
  std::vector<TDamagedRecord> damaged;
  const bool done = ComputeVehicleStatistics(cars_, records_, catalogue_, grouping, percentage, minimumCount, Today(),
                                             groups, progress.Callback(), &damaged);
  // When the user stopped the computation, the window keeps its old result and no warning about
  // damaged records is shown.
  if (!done) return false;
  ShowGroups(std::move(groups), grouping, minimumCount);
  // The warning comes after the window is filled and shown.
  if (!damaged.empty()) ShowMessage("Upozornění", DamagedRecordsText(damaged), TMsgIcon::Warning);
  return true;
}

void TfStatCars::ShowGroups(CGroupList groups, int grouping, int minimumCount) {
  static const char* const kGroupings[] = {"podle koncernu", "podle výrobce", "podle modelu",
                                           "podle varianty modelu", "podle modelu a motoru"};
  // The model is detached before `groups_` is replaced, so it never reads the list while it is
  // being moved into.
  model_->SetGroups(nullptr);
  groups_ = std::move(groups);
  model_->SetGroups(&groups_);
  list_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  list_->resizeColumnsToContents();
  // A long model or engine name is drawn cut rather than pushing the
  // numbers out of the window; a new result starts at its top left.
  list_->setColumnWidth(0, std::clamp(list_->columnWidth(0), 180, kGroupColumnMaxWidth));
  list_->scrollToTop();
  list_->horizontalScrollBar()->setValue(0);
  const size_t count = groups_.Groups().size();
  // A grouping outside 0 to 4 leaves the summary without a grouping name.
  std::string text = grouping >= 0 && grouping < 5 ? kGroupings[grouping] : "";
  text += ", nejméně " + DotInteger(minimumCount) + " " + PluralWord(minimumCount, "vozidlo", "vozidla", "vozidel") +
          " ve skupině: " + DotInteger(count) + " " + PluralWord(static_cast<long long>(count), "skupina", "skupiny", "skupin");
  summary_->setText(QString::fromStdString(text));
  show();
  raise();
  activateWindow();
}

void TfStatCars::SortByColumn(int column) {
  // Columns outside the table are ignored.
  if (column < 0 || column >= static_cast<int>(VehicleStatColumns().size())) return;
  // The names column sorts ascending and every number column descending.
  const bool descending = column != 0;
  groups_.Sort(static_cast<size_t>(column), descending);
  model_->Reset();
  list_->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}
