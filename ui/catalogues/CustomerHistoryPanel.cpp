/*
 * Shows a customer's history in three tables fed by one generic row model: vehicles on top, and
 * jobs and documents in two tabs. SetHistory builds the vehicle rows with an all-vehicles row
 * first. FillRows then filters jobs and documents by vehicle_ (-1 for all) and recomputes the
 * totals. jobRows_ and documentRows_ map each shown row back to its index in history_. Double
 * clicks and Enter therefore emit openRequested with the right vehicle and record IDs, but only
 * while opensRecords_ is set.
 */
#include "ui/catalogues/CustomerHistoryPanel.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <vector>

#include "storage/NumberText.h"
#include "ui/common/DialogParts.h"

// Rows of texts for the three tables; texts are turned into QStrings only
// for the rows the view draws, so a customer with thousands of jobs opens
// at once.
class THistoryRowsModel : public QAbstractTableModel {
 public:
  // captions fixes the column count. rightAligned holds the numbers of the columns drawn
  // right-aligned, for example {3} for the fourth column of jobs and documents.
  THistoryRowsModel(std::vector<const char*> captions, std::set<int> rightAligned, QObject* parent)
      : QAbstractTableModel(parent), captions_(std::move(captions)), right_(std::move(rightAligned)) {}

  struct TRow {
    std::vector<std::string> cells;
    bool marked = false;  // an unpaid job: red, bold
    bool dim = false;     // an archived vehicle: grey
  };

  // The rows are replaced in one model reset, so the views redraw from scratch.
  void SetRows(std::vector<TRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(captions_.size()))
      return {};
    return QString::fromUtf8(captions_[static_cast<size_t>(section)]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const TRow& row = rows_[static_cast<size_t>(index.row())];
    const size_t column = static_cast<size_t>(index.column());
    switch (role) {
      // A row may have fewer cells than there are captions; its missing cells show as empty text.
      case Qt::DisplayRole: return column < row.cells.size() ? QString::fromStdString(row.cells[column]) : QString();
      case Qt::ToolTipRole:
        // The tooltip carries the same text, so a cut-off cell can still be read.
        return column < row.cells.size() ? PlainToolTip(QString::fromStdString(row.cells[column])) : QString();
      case Qt::TextAlignmentRole:
        if (right_.count(index.column())) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
      case Qt::ForegroundRole:
        // Marked takes precedence over dim: a row flagged both ways is red.
        if (row.marked) return QBrush(QColor(0xC0, 0, 0));
        if (row.dim) return QBrush(QColor(0x80, 0x80, 0x80));
        return {};
      case Qt::FontRole:
        if (row.marked) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      default:
        return {};
    }
  }

 private:
  // The captions are held as pointers; the constructor is given string literals, which last for
  // the whole program.
  std::vector<const char*> captions_;
  std::set<int> right_;
  std::vector<TRow> rows_;
};

namespace {

// Shared setup for the three tables: whole-row single selection, read-only, unwrapped text and no
// row numbers.
QTableView* MakeTable(THistoryRowsModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->setAlternatingRowColors(true);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(20);
  view->horizontalHeader()->setHighlightSections(false);
  return view;
}

}  // namespace

TCustomerHistoryPanel::TCustomerHistoryPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* vehiclesLabel = new QLabel(QString::fromUtf8("&Vozidla zákazníka:"), this);
  vehicleModel_ = new THistoryRowsModel({"RZ", "Vozidlo", "Poslední servis"}, {}, this);
  vehicles_ = MakeTable(vehicleModel_, this);
  vehiclesLabel->setBuddy(vehicles_);
  vehicles_->setColumnWidth(0, 100);
  vehicles_->setColumnWidth(2, 110);
  vehicles_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The vehicle table is capped in height so the tabs below keep most of the space.
  vehicles_->setMaximumHeight(170);
  layout->addWidget(vehiclesLabel);
  layout->addWidget(vehicles_);

  tabs_ = new QTabWidget(this);
  jobModel_ = new THistoryRowsModel({"Datum", "RZ", "Úkony", "Cena", "Zaplaceno"}, {3}, this);
  jobs_ = MakeTable(jobModel_, tabs_);
  jobs_->setColumnWidth(0, 90);
  jobs_->setColumnWidth(1, 90);
  jobs_->setColumnWidth(3, 90);
  jobs_->setColumnWidth(4, 80);
  jobs_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  documentModel_ = new THistoryRowsModel({"Datum", "Doklad", "Číslo", "Celkem", "RZ"}, {3}, this);
  documents_ = MakeTable(documentModel_, tabs_);
  documents_->setColumnWidth(0, 90);
  documents_->setColumnWidth(2, 110);
  documents_->setColumnWidth(3, 90);
  documents_->setColumnWidth(4, 90);
  documents_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  tabs_->addTab(jobs_, QString::fromUtf8("&Zakázky"));
  tabs_->addTab(documents_, QString::fromUtf8("&Doklady"));
  layout->addWidget(tabs_, 1);

  totals_ = new QLabel(this);
  totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(totals_);

  connect(vehicles_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TCustomerHistoryPanel::VehicleRowChanged);
  // A double click opens the vehicle's records window with recordID -1. The all-vehicles row and
  // rows out of range open nothing.
  connect(vehicles_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    const int row = index.row() - 1;  // row 0 is "all vehicles"
    if (opensRecords_ && row >= 0 && row < static_cast<int>(history_.vehicles.size()))
      emit openRequested(history_.vehicles[static_cast<size_t>(row)].ID, -1);
  });
  connect(jobs_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { OpenJobRow(i.row()); });
  connect(documents_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { OpenDocumentRow(i.row()); });
  // Enter opens the current row, as a double click does. (Not "activated":
  // a double click gives that too, and some desktops give it for one click.)
  for (QTableView* view : {jobs_, documents_}) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
      // Each shortcut belongs to its own table and fires only while that table has focus, so Enter
      // elsewhere in the window is left alone.
      auto* enter = new QShortcut(QKeySequence(key), view);
      enter->setContext(Qt::WidgetShortcut);
      connect(enter, &QShortcut::activated, this, [this, view] {
        // With no current row this is -1, which the Open methods reject.
        const int row = view->currentIndex().row();
        if (view == jobs_) OpenJobRow(row);
        else OpenDocumentRow(row);
      });
    }
  }
  // Clear passes an empty history, so a new panel already shows the single all-vehicles row and
  // empty tabs.
  Clear();
}

void TCustomerHistoryPanel::SetHistory(TCustomerHistory history) {
  history_ = std::move(history);
  std::vector<THistoryRowsModel::TRow> rows;
  // One extra slot is reserved for the all-vehicles row, which comes first; vehicle i is therefore
  // at row i + 1.
  rows.reserve(history_.vehicles.size() + 1);
  rows.push_back({{"", "Všechna vozidla (" + DotInteger(history_.vehicles.size()) + ")", ""}, false, false});
  for (const THistoryVehicle& v : history_.vehicles) {
    std::string name = v.makeModel;
    if (v.archived) name += " (archivováno)";
    if (v.incomplete) name += " – některé záznamy nelze přečíst";
    rows.push_back({{v.plate, name, v.lastServiceText}, false, v.archived});
  }
  vehicleModel_->SetRows(std::move(rows));
  // vehicle_ is set to -1 before the current row moves to the all-vehicles row. VehicleRowChanged
  // then finds nothing changed and returns, and the FillRows call below fills the tables once.
  vehicle_ = -1;
  vehicles_->setCurrentIndex(vehicleModel_->index(0, 0));
  FillRows();
}

void TCustomerHistoryPanel::SelectVehicle(int32_t vehicleID) {
  // An ID that matches no vehicle falls back to row 0, all vehicles; when IDs repeat, the last
  // match wins.
  int row = 0;
  for (size_t i = 0; i < history_.vehicles.size(); ++i)
    if (history_.vehicles[i].ID == vehicleID) row = static_cast<int>(i) + 1;
  vehicles_->setCurrentIndex(vehicleModel_->index(row, 0));
  // VehicleRowChanged is also called directly, because setCurrentIndex emits nothing when the row
  // is already current. Its equality check prevents a second fill.
  VehicleRowChanged();
}

void TCustomerHistoryPanel::VehicleRowChanged() {
  const int row = vehicles_->currentIndex().row() - 1;
  const int32_t id = row >= 0 && row < static_cast<int>(history_.vehicles.size())
                         ? history_.vehicles[static_cast<size_t>(row)].ID
                         : -1;
  // The tables are not rebuilt when the vehicle has not changed, as in the direct call after a
  // setCurrentIndex that already handled it.
  if (id == vehicle_) return;
  vehicle_ = id;
  FillRows();
}

void TCustomerHistoryPanel::FillRows() {
  // jobRows_[k] is the history index of shown job row k. For example, with jobs for vehicles 5, 7
  // and 5 and vehicle 5 selected, jobRows_ is {0, 2}.
  jobRows_.clear();
  std::vector<THistoryRowsModel::TRow> rows;
  for (size_t i = 0; i < history_.jobs.size(); ++i) {
    const THistoryJob& j = history_.jobs[i];
    if (vehicle_ >= 0 && j.vehicleID != vehicle_) continue;
    jobRows_.push_back(i);
    // Unpaid jobs are marked red and bold, and their last cell reads "ne" instead of "ano".
    rows.push_back({{j.dateText, j.vehicle, j.text, j.priceText, j.unpaid ? "ne" : "ano"}, j.unpaid, false});
  }
  jobModel_->SetRows(std::move(rows));
  documentRows_.clear();
  // The vector is reused after the move, and clear puts it back into a known empty state.
  rows.clear();
  for (size_t i = 0; i < history_.documents.size(); ++i) {
    const THistoryDocument& d = history_.documents[i];
    if (vehicle_ >= 0 && d.vehicleID != vehicle_) continue;
    documentRows_.push_back(i);
    // Documents are marked by their own unpaid flag and are never dimmed.
    rows.push_back({{d.dateText, d.kind, d.number, d.totalText, d.vehicle}, d.unpaid, false});
  }
  documentModel_->SetRows(std::move(rows));
  // The totals follow the same vehicle filter as the rows.
  totals_->setText(QString::fromStdString(HistoryTotalsText(HistoryTotals(history_, vehicle_))));
}

int TCustomerHistoryPanel::JobRowCount() const { return static_cast<int>(jobRows_.size()); }
int TCustomerHistoryPanel::DocumentRowCount() const { return static_cast<int>(documentRows_.size()); }

void TCustomerHistoryPanel::OpenJobRow(int row) {
  // Rows outside the shown range, including -1, are rejected, and nothing happens while opening is
  // turned off.
  if (!opensRecords_ || row < 0 || row >= JobRowCount()) return;
  const THistoryJob& j = history_.jobs[jobRows_[static_cast<size_t>(row)]];
  emit openRequested(j.vehicleID, j.recordID);
}

void TCustomerHistoryPanel::OpenDocumentRow(int row) {
  if (!opensRecords_ || row < 0 || row >= DocumentRowCount()) return;
  const THistoryDocument& d = history_.documents[documentRows_[static_cast<size_t>(row)]];
  emit openRequested(d.vehicleID, d.recordID);
}
