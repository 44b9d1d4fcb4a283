/*
 * Shows the register of issued documents in one folder. TDocumentListModel views rows owned by
 * TfInvoiceList (register_.rows) through `shown_`, a list of indices into that vector. Filtering
 * replaces `shown_`, and sorting reorders it while carrying selections along. TfInvoiceList reads
 * the register in Fill, then filters it by month range. It deletes one selected document, marks
 * the selection paid or unpaid, and exports documents as ISDOC. A window set with
 * SetDocumentListWindow is reused by OpenDocumentList, which otherwise opens a temporary modal
 * copy.
 */
#include "ui/documents/DocumentListForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QProgressDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "documents/DocumentInfo.h"
#include "documents/DocumentStore.h"
#include "documents/IsdocExport.h"
#include "documents/PdfConversion.h"
#include "servicebook/RecordPayment.h"
#include "servicebook/Stores.h"
#include "storage/Collation.h"
#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "ui/common/DialogParts.h"

namespace {

// Not owned here; SetDocumentListWindow sets it and clears it with nullptr.
TfInvoiceList* g_window = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Numbers compare by their digit runs as numbers ("9" before "10").
int CompareNumbers(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      std::string da = a.substr(i, ie - i), db = b.substr(j, je - j);
      // The std::min guards against npos when a run is all zeros, so "000" becomes "" and ties
      // with "0".
      da.erase(0, std::min(da.find_first_not_of('0'), da.size()));
      db.erase(0, std::min(db.find_first_not_of('0'), db.size()));
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (int c = da.compare(db)) return c;
      i = ie, j = je;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
      ++i, ++j;
    }
  }
  // When one side runs out, the one with less left sorts first: "A1" comes before "A1b".
  return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

}  // namespace

// `rows` is not owned and must outlive the model or be replaced. The user's chosen sort is applied
// again to the new rows.
void TDocumentListModel::SetRows(const std::vector<TDocumentRow>* rows, std::vector<size_t> shown) {
  beginResetModel();
  rows_ = rows;
  shown_ = std::move(shown);
  endResetModel();
  if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
}

// Gives null for an index outside the shown rows or when no rows are set, so every caller checks
// the result.
const TDocumentRow* TDocumentListModel::Row(int index) const {
  if (!rows_ || index < 0 || index >= static_cast<int>(shown_.size())) return nullptr;
  return &(*rows_)[shown_[static_cast<size_t>(index)]];
}

// Used after rows were changed in place, such as their paid state. Every cell is refreshed, then
// the list is sorted again because the sort column's values may have changed.
void TDocumentListModel::RowsChanged() {
  if (shown_.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, dlcColumnCount - 1));
  if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
}

int TDocumentListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TDocumentListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : dlcColumnCount; }

QVariant TDocumentListModel::data(const QModelIndex& index, int role) const {
  const TDocumentRow* row = Row(index.row());
  if (!row) return {};
  if (role == Qt::TextAlignmentRole && index.column() == dlcTotal)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  // Only the paid column of an unpaid document is drawn in red.
  if (role == Qt::ForegroundRole && index.column() == dlcPaid && row->paid == TPaidState::Unpaid)
    return QColor(0xC0, 0, 0);
  if (role == Qt::ToolTipRole) {
    const QVariant shown = data(index, Qt::DisplayRole);
    return shown.isValid() ? QVariant(PlainToolTip(shown.toString())) : shown;
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case dlcNumber: return Q(row->number);
    case dlcDate: return Q(row->dateText);
    case dlcCustomer: return Q(row->customer);
    case dlcPlate: return Q(row->plate);
    case dlcPayment: return Q(PaymentCaption(row->paymentMethod));
    // An unknown total leaves the cell empty rather than showing zero.
    case dlcTotal: return row->totalKnown ? Q(GroupedMoneyText(row->total)) : QString();
    case dlcPaid: return Q(PaidCaption(row->paid));
    case dlcLabel: return Q(row->label);
  }
  return {};
}

QVariant TDocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The captions must follow the order of the dlc column constants.
  static const char* const kCaptions[dlcColumnCount] = {"Číslo", "Datum", "Zákazník", "RZ",
                                                        "Platba", "Celkem s DPH", "Zaplaceno", "Popis"};
  return section >= 0 && section < dlcColumnCount ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

// The column and order are remembered, so SetRows and RowsChanged can sort again.
void TDocumentListModel::sort(int column, Qt::SortOrder order) {
  if (!rows_ || column < 0 || column >= dlcColumnCount) return;
  sortColumn_ = column;
  sortOrder_ = order;
  const std::vector<TDocumentRow>& rows = *rows_;
  auto three = [](auto a, auto b) { return a < b ? -1 : b < a ? 1 : 0; };
  auto less = [&](size_t a, size_t b) {
    const TDocumentRow &x = rows[a], &y = rows[b];
    int c = 0;
    switch (column) {
      case dlcNumber: c = CompareNumbers(x.number, y.number); break;
      case dlcDate: c = three(x.date, y.date); break;
      case dlcCustomer: c = CzechCompare(x.customer, y.customer); break;
      case dlcPlate: c = CzechCompare(x.plate, y.plate); break;
      case dlcPayment: c = three(x.paymentMethod, y.paymentMethod); break;
      // An unknown total sorts below every known one.
      case dlcTotal: c = x.totalKnown != y.totalKnown ? (x.totalKnown ? 1 : -1) : three(x.total, y.total); break;
      case dlcPaid: c = three(static_cast<int>(x.paid), static_cast<int>(y.paid)); break;
      default: c = CzechCompare(x.label, y.label); break;
    }
    // In descending order c > 0 comes first. Since stable_sort is used below, equal rows keep
    // their previous order.
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
  };
  emit layoutAboutToBeChanged();
  // The selection and the current row follow their documents: marking
  // documents paid re-sorts the list, and the next command must act on
  // what the user chose, not on whatever moved into those rows.
  const QModelIndexList before = persistentIndexList();
  // Each persistent index is turned into its document's register index before the sort. SIZE_MAX
  // marks one that points outside the shown rows.
  std::vector<size_t> documents;
  documents.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& i : before)
    documents.push_back(i.row() >= 0 && i.row() < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(i.row())]
                                                                                   : SIZE_MAX);
  std::stable_sort(shown_.begin(), shown_.end(), less);
  // Inverse map from register index to new row. Documents that are not shown stay at -1, and their
  // persistent indexes become invalid.
  std::vector<int> rowOf(rows.size(), -1);
  for (size_t r = 0; r < shown_.size(); ++r)
    if (shown_[r] < rowOf.size()) rowOf[shown_[r]] = static_cast<int>(r);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype k = 0; k < before.size(); ++k) {
    const size_t d = documents[static_cast<size_t>(k)];
    const int row = d < rowOf.size() ? rowOf[d] : -1;
    // Each index keeps its column and moves to the row where its document now is.
    after.push_back(row >= 0 ? index(row, before[k].column()) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

TfInvoiceList::TfInvoiceList(TDocumentListContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), model_(this) {
  setObjectName("TfInvoiceList");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  lvInvoices_ = new QTreeView(this);
  lvInvoices_->setObjectName("lvInvoices");
  lvInvoices_->setModel(&model_);
  lvInvoices_->setRootIsDecorated(false);
  lvInvoices_->setUniformRowHeights(true);
  lvInvoices_->setSortingEnabled(true);
  lvInvoices_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvInvoices_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvInvoices_->setContextMenuPolicy(Qt::CustomContextMenu);
  lvInvoices_->header()->setStretchLastSection(true);
  // No sort indicator at first, so the register's own order stands until a header is clicked.
  lvInvoices_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // Sets widths for every column except the last, which stretches.
  static const int kWidths[dlcLabel] = {150, 90, 200, 90, 80, 110, 80};
  for (int c = 0; c < dlcLabel; ++c) lvInvoices_->setColumnWidth(c, kWidths[c]);

  auto* filter = new QGroupBox(QString::fromUtf8(" Filtr "), this);
  cbFrom_ = new QComboBox(filter);
  cbFrom_->setObjectName("cbFrom");
  cbTo_ = new QComboBox(filter);
  cbTo_->setObjectName("cbTo");
  auto* from = new QLabel(QString::fromUtf8("&Od:"), filter);
  from->setBuddy(cbFrom_);
  auto* to = new QLabel(QString::fromUtf8("&do:"), filter);
  to->setBuddy(cbTo_);
  auto* filterLayout = new QHBoxLayout(filter);
  filterLayout->addWidget(from);
  filterLayout->addWidget(cbFrom_);
  filterLayout->addWidget(to);
  filterLayout->addWidget(cbTo_);
  filterLayout->addStretch();
  connect(cbFrom_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  connect(cbTo_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });

  lbSum_ = new QLabel(this);
  lbSum_->setObjectName("lbSum");
  lbSum_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  popup_ = new QMenu(this);
  miPaid_ = popup_->addAction(QString::fromUtf8("Označit jako zaplacené"));
  miPaid_->setObjectName("miPaid");
  miUnpaid_ = popup_->addAction(QString::fromUtf8("Označit jako nezaplacené"));
  miUnpaid_->setObjectName("miUnpaid");
  popup_->addSeparator();
  miDelete_ = popup_->addAction(QString::fromUtf8("Smazat"));
  miDelete_->setObjectName("miDelete");
  // Added to the list view so that Delete works while the list or its children have focus, not
  // only from the menu.
  miDelete_->setShortcut(QKeySequence::Delete);
  miDelete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  lvInvoices_->addAction(miDelete_);
  connect(miDelete_, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(miPaid_, &QAction::triggered, this, [this] { MarkSelected(true); });
  connect(miUnpaid_, &QAction::triggered, this, [this] { MarkSelected(false); });
  // The commands are updated before the menu opens, so its enabled state matches the current
  // selection.
  connect(lvInvoices_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateCommands();
    popup_->popup(lvInvoices_->viewport()->mapToGlobal(at));
  });
  connect(lvInvoices_, &QTreeView::activated, this, [this] { OpenSelected(); });
  connect(lvInvoices_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateCommands(); });

  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    b->setAutoDefault(false);  // Enter opens the selected document
    return b;
  };
  btnPaid_ = button("&Zaplaceno", "btnPaid");
  btnPaid_->setToolTip(QString::fromUtf8("Označit záznamy vybraných dokladů jako zaplacené"));
  btnUnpaid_ = button("&Nezaplaceno", "btnUnpaid");
  btnUnpaid_->setToolTip(QString::fromUtf8("Označit záznamy vybraných dokladů jako nezaplacené"));
  connect(btnPaid_, &QPushButton::clicked, this, [this] { MarkSelected(true); });
  connect(btnUnpaid_, &QPushButton::clicked, this, [this] { MarkSelected(false); });
  btnIsdoc_ = button("&Exportovat ISDOC…", "btnIsdoc");
  btnIsdoc_->setToolTip(QString::fromUtf8("Uložit vybrané doklady, nebo všechny zobrazené, jako soubory ISDOC"));
  connect(btnIsdoc_, &QPushButton::clicked, this, [this] { ExportIsdocFiles(); });
  btnClose_ = button("Zavřít", "btnClose");
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(filter);
  bottom->addStretch();
  bottom->addWidget(btnPaid_, 0, Qt::AlignBottom);
  bottom->addWidget(btnUnpaid_, 0, Qt::AlignBottom);
  bottom->addWidget(btnIsdoc_, 0, Qt::AlignBottom);
  bottom->addSpacing(16);
  bottom->addWidget(btnClose_, 0, Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvInvoices_);
  layout->addWidget(lbSum_);
  layout->addLayout(bottom);
  resize(1100, 560);
  UpdateCommands();
}

void TfInvoiceList::Fill(const std::string& folder, const std::string& caption) {
  setWindowTitle(Q(caption));
  // Money columns, sums, marking and export are offered only for the two invoice folders.
  moneyColumns_ = folder == DocumentFolder(TDocumentKind::Invoice) ||
                  folder == DocumentFolder(TDocumentKind::SimpleInvoice);
  // Every other folder is treated as Invoice. kind_ is only used by the export, which those
  // folders do not offer.
  kind_ = folder == DocumentFolder(TDocumentKind::SimpleInvoice) ? TDocumentKind::SimpleInvoice
                                                                 : TDocumentKind::Invoice;
  for (int c = dlcCustomer; c <= dlcPaid; ++c) lvInvoices_->setColumnHidden(c, !moneyColumns_);
  // The paid column says nothing without the records.
  lvInvoices_->setColumnHidden(dlcPaid, !moneyColumns_ || !context_.stores || !context_.stores->records);
  lbSum_->setVisible(moneyColumns_);
  btnPaid_->setVisible(moneyColumns_ && context_.stores && context_.stores->records);
  // isVisibleTo(this) is used because Fill may run before the window itself is shown.
  btnUnpaid_->setVisible(btnPaid_->isVisibleTo(this));
  btnIsdoc_->setVisible(btnPaid_->isVisibleTo(this));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  register_ = ReadDocumentRegister(folder);
  if (moneyColumns_ && context_.stores && context_.stores->records)
    ReadPaidStates(*context_.stores->records, register_.rows);
  QApplication::restoreOverrideCursor();
  months_ = RegisterMonths(Today());
  for (QComboBox* box : {cbFrom_, cbTo_}) {
    // Blocked so that clearing and refilling the boxes does not start ApplyFilter with half-filled
    // lists.
    const QSignalBlocker block(box);
    box->clear();
    for (const TMonthEntry& m : months_) box->addItem(Q(m.text));
  }
  {
    // Both boxes are set silently so that only the single ApplyFilter below runs: from the first
    // month of this year to the current month.
    const QSignalBlocker blockFrom(cbFrom_), blockTo(cbTo_);
    cbFrom_->setCurrentIndex(FirstMonthOfYearIndex(Today()));
    cbTo_->setCurrentIndex(CurrentMonthIndex());
  }
  ApplyFilter();
  // Documents that could not be read are reported after the list is filled.
  if (!register_.failed.empty())
    ShowMessage("Chyba", RegisterFailureText(register_.failed), TMsgIcon::Warning);
}

void TfInvoiceList::ApplyFilter() {
  const int from = cbFrom_->currentIndex(), to = cbTo_->currentIndex();
  // Empty month boxes give an empty list instead of indexing `months_`.
  if (from < 0 || to < 0 || months_.empty()) {
    model_.SetRows(&register_.rows, {});
  } else {
    model_.SetRows(&register_.rows, FilterRows(register_.rows, months_[static_cast<size_t>(from)],
                                               months_[static_cast<size_t>(to)]));
  }
  ShowSum();
  UpdateCommands();
}

void TfInvoiceList::ShowSum() {
  if (!moneyColumns_) return;
  // Sums only the rows shown, so the total follows the month filter.
  lbSum_->setText(Q(RegisterSumText(SumRows(register_.rows, model_.Shown()), CurrencyText())));
}

void TfInvoiceList::UpdateCommands() {
  const size_t selected = SelectedRows().size();
  // Deletion handles exactly one document at a time.
  miDelete_->setEnabled(selected == 1);
  const bool canMark = moneyColumns_ && selected > 0 && context_.stores && context_.stores->records;
  for (QAction* a : {miPaid_, miUnpaid_}) {
    a->setVisible(moneyColumns_);
    a->setEnabled(canMark);
  }
  btnPaid_->setEnabled(canMark);
  btnUnpaid_->setEnabled(canMark);
  // Export needs no selection; with none it takes every shown row.
  btnIsdoc_->setEnabled(moneyColumns_ && context_.stores && model_.rowCount() > 0);
}

std::vector<int> TfInvoiceList::SelectedRows() const {
  std::vector<int> rows;
  if (!lvInvoices_->selectionModel()) return rows;
  // selectedRows() gives one index per fully selected row. Sorting puts the rows in ascending
  // order.
  for (const QModelIndex& i : lvInvoices_->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TfInvoiceList::OpenSelected() {
  try {
    const QModelIndex current = lvInvoices_->currentIndex();
    // Opens the current row rather than the selection, which is also what activation by Enter or a
    // double-click points at.
    if (const TDocumentRow* row = model_.Row(current.isValid() ? current.row() : -1))
      ShowDocument(VirtualFile(row->path));
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TfInvoiceList::DeleteSelected() {
  try {
    const std::vector<int> selected = SelectedRows();
    if (selected.size() != 1) return;
    const TDocumentRow* row = model_.Row(selected.front());
    if (!row) return;
    // The final false presumably makes "No" the default answer, so a careless Enter does not
    // delete.
    if (!AskYesNo("Dotaz", "Opravdu chcete smazat dokument s číslem " + row->plainNumber + "?", false)) return;
    S_FileName file = VirtualFile(row->path);
    if (!DeleteDocumentFiles(file)) {
      ShowError("Dokument \"" + file.RealPath() + "\" se nepodařilo smazat.");
      return;
    }
    // Gone from what the filter reads too, or another month range would
    // list it again.
    const std::string path = row->path;
    std::erase_if(register_.rows, [&](const TDocumentRow& r) { return r.path == path; });
    ApplyFilter();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TfInvoiceList::MarkSelected(bool paid) {
  try {
    TStoreSet* stores = context_.stores;
    if (!moneyColumns_ || !stores || !stores->records) return;
    const std::vector<int> selected = SelectedRows();
    if (selected.empty()) return;
    // A non-empty refusal means the stores refuse writes. The refusal is shown and nothing is
    // changed.
    if (!stores->writeRefusal.empty()) {
      ShowError(stores->writeRefusal);
      return;
    }
    std::vector<size_t> indices;
    for (int r : selected)
      if (r >= 0 && static_cast<size_t>(r) < model_.Shown().size()) indices.push_back(model_.Shown()[static_cast<size_t>(r)]);
    std::string problems;
    bool changed = false;
    {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The destructor restores the cursor even when SetRecordPaid throws.
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      for (size_t i : indices) {
        TDocumentRow& row = register_.rows[i];
        const TPaidChangeResult result =
            SetRecordPaid(*stores->records, row.vehicleId, row.recordId, paid, context_.services);
        if (result == TPaidChangeResult::Done) {
          // A record changed in its open window is in the store only once
          // the window saves it; the register shows what was asked.
          row.paid = paid ? TPaidState::Paid : TPaidState::Unpaid;
          changed = true;
        } else {
          // Gathers one line per document that failed, shown together after the loop.
          problems += row.plainNumber + ": " + PaidChangeProblemText(result) + "\n";
        }
      }
    }
    // One refresh and one sort for all changed rows.
    model_.RowsChanged();
    ShowSum();
    // The callback runs only when at least one document's record was really changed.
    if (changed && context_.paidChanged) context_.paidChanged();
    if (!problems.empty())
      ShowMessage("Upozornění",
                  std::string(paid ? "Tyto doklady nebylo možné označit jako zaplacené:\n\n"
                                   : "Tyto doklady nebylo možné označit jako nezaplacené:\n\n") +
                      problems,
                  TMsgIcon::Warning);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TfInvoiceList::ExportIsdocFiles() {
  try {
    if (!moneyColumns_ || !context_.stores) return;
    std::vector<TDocumentRow> rows;
    std::vector<int> chosen = SelectedRows();
    // With no selection every shown row is exported, in display order.
    if (chosen.empty())
      for (int r = 0; r < model_.rowCount(); ++r) chosen.push_back(r);
    for (int r : chosen)
      if (const TDocumentRow* row = model_.Row(r)) rows.push_back(*row);
    if (rows.empty()) {
      ShowMessage("Informace", "V seznamu není žádný doklad k exportu.", TMsgIcon::Information);
      return;
    }
    std::string dir;
    // A chooseFolder hook in the context replaces the folder dialog.
    if (context_.chooseFolder) {
      dir = context_.chooseFolder(this, isdocFolder_);
    } else {
      dir = QFileDialog::getExistingDirectory(this, QString::fromUtf8("Složka pro soubory ISDOC"), Q(isdocFolder_))
                .toStdString();
    }
    if (dir.empty()) return;
    // Remembered as the starting folder of the next export.
    isdocFolder_ = dir;
    QProgressDialog progress(QString::fromUtf8("Ukládám doklady ISDOC…"), QString::fromUtf8("Storno"), 0,
                             static_cast<int>(rows.size()), this);
    progress.setWindowTitle(QString::fromUtf8("Export ISDOC"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export takes longer than 300 ms.
    progress.setMinimumDuration(300);
    const std::vector<TIsdocResult> results =
        ExportIsdoc(*context_.stores, kind_, rows, dir, [&progress](size_t done, size_t) {
          progress.setValue(static_cast<int>(done));
          QApplication::processEvents();
          return !progress.wasCanceled();
        });
    progress.reset();
    const TIsdocReport report = IsdocExportReport(results, rows.size(), dir);
    // A complete export is shown as information, a report captioned "Chyba" as an error, and
    // anything else as a warning.
    ShowMessage(report.caption, report.text,
                report.complete               ? TMsgIcon::Information
                : report.caption == "Chyba" ? TMsgIcon::Error
                                              : TMsgIcon::Warning);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void SetDocumentListWindow(TfInvoiceList* window) { g_window = window; }

void OpenDocumentList(const std::string& folder, const std::string& caption, QWidget* modalOver) {
  try {
    if (!g_window || modalOver) {
      // Over a modal window the register must be modal too, or it could not
      // be used. It serves the program as its own window does.
      TfInvoiceList list(g_window ? g_window->Context() : TDocumentListContext{},
                         modalOver ? modalOver : QApplication::activeWindow());
      list.Fill(folder, caption);
      list.exec();
      return;
    }
    // The registered window is refilled with the requested folder, shown without being modal, and
    // brought to the front.
    g_window->Fill(folder, caption);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}
