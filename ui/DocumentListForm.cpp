/*
 * Shows the documents stored in one folder as a sortable three-column list, filtered by a range of
 * months. `TfInvoiceList::Fill` reads the folder once into `register_`, fills both month boxes and
 * calls `ApplyFilter`. `ApplyFilter` gives the model a pointer to `register_.rows` and the indices
 * of the rows inside the chosen range. The model shows and sorts only that index vector (`shown_`)
 * and never copies or reorders the rows themselves. Opening and deleting act on the selected view
 * row, which `Row` maps back to a register row. `OpenDocumentList` either reuses the window
 * registered with `SetDocumentListWindow` or makes a modal window for the single call.
 */
#include "ui/DocumentListForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "documents/DocumentStore.h"
#include "documents/PdfConversion.h"
#include "storage/Collation.h"
#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"

namespace {

// Set by `SetDocumentListWindow`. While it is null, `OpenDocumentList` makes a temporary modal
// window for each call.
TfInvoiceList* g_window = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Numbers compare by their digit runs as numbers ("9" before "10").
int CompareNumbers(const std::string& a, const std::string& b) {
  // `i` and `j` advance separately because digit runs of different lengths are skipped whole. For
  // example, with "A9" and "A10" the 'A's match, then the runs "9" and "10" are compared, giving
  // -1.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      std::string da = a.substr(i, ie - i), db = b.substr(j, je - j);
      // Leading zeros are dropped so that "007" and "7" compare equal. `std::min` covers `npos`: a
      // run of only zeros such as "000" is erased to "", which also equals "0" after stripping.
      da.erase(0, std::min(da.find_first_not_of('0'), da.size()));
      db.erase(0, std::min(db.find_first_not_of('0'), db.size()));
      // After stripping, the longer run is the larger number. Runs of equal length compare
      // correctly by characters, so digits are never converted and no run can overflow.
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (int c = da.compare(db)) return c;
      i = ie, j = je;
    } else {
      // Outside digit runs, characters compare as unsigned bytes, so the order is case-sensitive
      // and is not Czech collation.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
      ++i, ++j;
    }
  }
  // When one string is used up, the one with less left over sorts first. Equal numbers written
  // differently, such as "x007" and "x7", return 0, so the stable sort keeps them in register
  // order.
  return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

}  // namespace

// `rows` is not owned. It must stay valid as long as the model shows it, and here it is always the
// dialog's own `register_.rows`. After the reset, the last sort the user chose is applied again,
// so a refilter keeps the clicked column order.
void TDocumentListModel::SetRows(const std::vector<TDocumentRow>* rows, std::vector<size_t> shown) {
  beginResetModel();
  rows_ = rows;
  shown_ = std::move(shown);
  endResetModel();
  if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
}

// `index` is a view position, for example from `SelectedRow`. It goes through `shown_` to the
// register. Returns null for -1, for any out-of-range index and before the first `SetRows`.
const TDocumentRow* TDocumentListModel::Row(int index) const {
  if (!rows_ || index < 0 || index >= static_cast<int>(shown_.size())) return nullptr;
  return &(*rows_)[shown_[static_cast<size_t>(index)]];
}


int TDocumentListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TDocumentListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TDocumentListModel::data(const QModelIndex& index, int role) const {
  const TDocumentRow* row = Row(index.row());
  // Tooltips carry the same text as the cell, so a cut-off description can still be read in full.
  if (!row || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  switch (index.column()) {
    case 0: return Q(row->number);
    case 1: return Q(row->dateText);
    case 2: return Q(row->label);
  }
  return {};
}

QVariant TDocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kCaptions[] = {"Číslo", "Datum", "Popis"};
  return section >= 0 && section < 3 ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

// The column and order are saved before sorting so that `SetRows` can repeat them. Descending
// order flips the comparison instead of reversing the result, so with `stable_sort` equal keys
// stay in register order in both directions.
void TDocumentListModel::sort(int column, Qt::SortOrder order) {
  if (!rows_ || column < 0 || column > 2) return;
  sortColumn_ = column;
  sortOrder_ = order;
  const std::vector<TDocumentRow>& rows = *rows_;
  auto less = [&](size_t a, size_t b) {
    const TDocumentRow &x = rows[a], &y = rows[b];
    // Column 0 compares numbers digit run by digit run, column 1 compares the date values rather
    // than `dateText`, and column 2 uses Czech collation.
    int c = column == 0 ? CompareNumbers(x.number, y.number)
            : column == 1 ? (x.date < y.date ? -1 : x.date > y.date ? 1 : 0)
                          : CzechCompare(x.label, y.label);
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
  };
  // Only the order of `shown_` changes, so a layout change is signalled rather than a model reset.
  emit layoutAboutToBeChanged();
  std::stable_sort(shown_.begin(), shown_.end(), less);
  emit layoutChanged();
}

TfInvoiceList::TfInvoiceList(QWidget* parent) : QDialog(parent), model_(this) {
  setObjectName("TfInvoiceList");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  lvInvoices_ = new QTreeView(this);
  lvInvoices_->setObjectName("lvInvoices");
  lvInvoices_->setModel(&model_);
  lvInvoices_->setRootIsDecorated(false);
  lvInvoices_->setUniformRowHeights(true);
  lvInvoices_->setSortingEnabled(true);
  lvInvoices_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvInvoices_->setContextMenuPolicy(Qt::CustomContextMenu);
  lvInvoices_->header()->setStretchLastSection(true);
  // Clears the header's sort indicator, so no column is marked as sorted when the window opens.
  lvInvoices_->header()->setSortIndicator(-1, Qt::AscendingOrder);
  lvInvoices_->setColumnWidth(0, 150);
  lvInvoices_->setColumnWidth(1, 90);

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
  // Changing either month box refilters at once. `Fill` blocks these signals while it fills the
  // boxes.
  connect(cbFrom_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  connect(cbTo_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });

  popup_ = new QMenu(this);
  miDelete_ = popup_->addAction(QString::fromUtf8("Smazat"));
  miDelete_->setObjectName("miDelete");
  miDelete_->setShortcut(QKeySequence::Delete);
  // With this shortcut context, Delete triggers only while focus is in the list or its children.
  // In the month boxes, Delete does not remove a document.
  miDelete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  lvInvoices_->addAction(miDelete_);
  connect(miDelete_, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(lvInvoices_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu item is disabled when nothing is selected. The Delete key still reaches
    // `DeleteSelected`, which does nothing without a row.
    miDelete_->setEnabled(SelectedRow() >= 0);
    popup_->popup(lvInvoices_->viewport()->mapToGlobal(at));
  });
  // `activated` comes from Enter or from the platform's activation click and opens the selected
  // document.
  connect(lvInvoices_, &QTreeView::activated, this, [this] { OpenSelected(); });

  btnClose_ = new QPushButton(QString::fromUtf8("Zavřít"), this);
  btnClose_->setObjectName("btnClose");
  // Without this, Enter could press Close instead of reaching the list.
  btnClose_->setAutoDefault(false);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(filter);
  bottom->addStretch();
  bottom->addWidget(btnClose_, 0, Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvInvoices_);
  layout->addLayout(bottom);
  resize(720, 480);
}

// The steps run in this order: read, compute the months, fill the boxes with signals blocked,
// select the range, then filter once. A read failure message appears only after the list is
// already filled.
void TfInvoiceList::Fill(const std::string& folder, const std::string& caption) {
  setWindowTitle(Q(caption));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  register_ = ReadDocumentRegister(folder);
  QApplication::restoreOverrideCursor();
  // The month list is built from today's date on every `Fill`, so a reused window follows the
  // calendar.
  months_ = RegisterMonths(Today());
  for (QComboBox* box : {cbFrom_, cbTo_}) {
    const QSignalBlocker block(box);
    box->clear();
    for (const TMonthEntry& m : months_) box->addItem(Q(m.text));
  }
  {
    // Both boxes are blocked together so that setting the first index does not filter with the old
    // value of the second.
    const QSignalBlocker blockFrom(cbFrom_), blockTo(cbTo_);
    // From the first month of this year to the current month, so the window opens showing this
    // year's documents.
    cbFrom_->setCurrentIndex(FirstMonthOfYearIndex(Today()));
    cbTo_->setCurrentIndex(CurrentMonthIndex());
  }
  ApplyFilter();
  if (!register_.failed.empty())
    ShowMessage("Chyba", RegisterFailureText(register_.failed), TMsgIcon::Warning);
}

void TfInvoiceList::ApplyFilter() {
  const int from = cbFrom_->currentIndex(), to = cbTo_->currentIndex();
  // With no month or no selection in either box, the list is empty but still points at the rows,
  // so `Row` stays valid.
  if (from < 0 || to < 0 || months_.empty()) {
    model_.SetRows(&register_.rows, {});
    return;
  }
  model_.SetRows(&register_.rows, FilterRows(register_.rows, months_[static_cast<size_t>(from)],
                                             months_[static_cast<size_t>(to)]));
}

// Returns the selected row's view position, which differs from its register index once the list is
// filtered or sorted. Returns -1 when nothing is selected.
int TfInvoiceList::SelectedRow() const {
  const QModelIndexList rows = lvInvoices_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TfInvoiceList::OpenSelected() {
  try {
    // A missing selection simply does nothing. Any exception from opening is shown as an error
    // message.
    if (const TDocumentRow* row = model_.Row(SelectedRow())) ShowDocument(VirtualFile(row->path));
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TfInvoiceList::DeleteSelected() {
  try {
    const int index = SelectedRow();
    const TDocumentRow* row = model_.Row(index);
    if (!row) return;
    if (!AskYesNo("Dotaz", "Opravdu chcete smazat dokument s číslem " + row->plainNumber + "?", false)) return;
    S_FileName file = VirtualFile(row->path);
    // If deleting the files fails, the register and the list stay unchanged.
    if (!DeleteDocumentFiles(file)) {
      ShowError("Dokument \"" + file.RealPath() + "\" se nepodařilo smazat.");
      return;
    }
    // Gone from what the filter reads too, or another month range would
    // list it again.
    const std::string path = row->path;
    std::erase_if(register_.rows, [&](const TDocumentRow& r) { return r.path == path; });
    // The erase shifts register indices, so the indices in `shown_` are stale until `ApplyFilter`
    // rebuilds them.
    ApplyFilter();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void SetDocumentListWindow(TfInvoiceList* window) { g_window = window; }

// Both ways read the folder again through `Fill`. The temporary window lives on the stack and is
// destroyed when `exec` returns. Its parent is `modalOver` if given, otherwise the active window.
void OpenDocumentList(const std::string& folder, const std::string& caption, QWidget* modalOver) {
  try {
    if (!g_window || modalOver) {
      // Over a modal window the register must be modal too, or it could not
      // be used.
      TfInvoiceList list(modalOver ? modalOver : QApplication::activeWindow());
      list.Fill(folder, caption);
      list.exec();
      return;
    }
    // The shared window is refilled, shown without blocking, and brought to the front.
    g_window->Fill(folder, caption);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}
