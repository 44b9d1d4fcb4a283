/*
 * Shows the reminder rows of one view, planned services or unpaid jobs, in a table over
 * TReminderListModel, and acts on the rows the user checked. ShowPlanned and ShowUnpaid call Scan,
 * which stores the view and day range, runs ScanReminders under a wait cursor and hands the rows
 * to Fill. Present then shows the dialog, or leaves it closed when it is empty. Ignore and send
 * run inside a TActing guard, so a Rescan asked for meanwhile waits until they end. Rescan
 * restores the checked and current rows by record ID. `settingInterval_` keeps the window's own
 * changes of the interval box from starting another scan.
 */
#include "ui/servicebook/BlizkoForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <set>

#include "servicebook/ReminderActions.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "ui/common/DialogParts.h"
#include "ui/common/ProgressWindow.h"
#include "ui/common/SlotGuard.h"
#include "ui/servicebook/ReminderListModel.h"

namespace {

// The wait cursor while the stores are scanned or mail is handed over.
struct TBusy {
  // The destructor restores the cursor on any exit from the scope, including an exception.
  TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusy() { QApplication::restoreOverrideCursor(); }
};

TVatSettings VatFromSettings() {
  TVatSettings vat;
  vat.taxPaid = Config().taxpaid;
  vat.rate = Config().taxrate;
  return vat;
}

QPushButton* Button(const char* caption, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setAutoDefault(false);  // Enter opens the selected vehicle instead
  return b;
}

}  // namespace

TblizkoForm::TblizkoForm(TStoreSet& stores, QWidget* parent) : QDialog(parent), stores_(stores) {
  setWindowTitle(QString::fromUtf8("Upozornění"));
  setModal(false);
  setSizeGripEnabled(true);
  resize(1240, 600);

  model_ = new TReminderListModel(this);
  list_ = new QTableView(this);
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  // Each row is one text line plus 8 pixels.
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 8);
  list_->horizontalHeader()->setHighlightSections(false);
  // The description column takes whatever width the fixed-width columns leave.
  list_->horizontalHeader()->setSectionResizeMode(kRemColDescription, QHeaderView::Stretch);
  // Lets eventFilter catch Return and Enter on the table.
  list_->installEventFilter(this);
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { OpenSelectedVehicle(); });

  auto* marked = new QLabel(QString::fromUtf8("Operace s označenými:"), this);
  ignore_ = Button("&Ignorovat", this);
  send_ = Button("&Poslat e-mail", this);
  connect(ignore_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnIgnoreClick(); }); });
  connect(send_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSendMailClick(); }); });

  auto* all = Button("&vše", this);
  auto* none = Button("&nic", this);
  connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });

  intervalLabel_ = new QLabel(QString::fromUtf8("I&nterval:"), this);
  interval_ = new QComboBox(this);
  // Items are added in ReminderIntervals order. cbIntervalChange maps a combo index back through
  // that same list, so the two orders must match.
  for (const TReminderInterval& i : ReminderIntervals()) interval_->addItem(QString::fromUtf8(i.caption));
  intervalLabel_->setBuddy(interval_);
  connect(interval_, &QComboBox::currentIndexChanged, this,
          [this](int index) { RunGuarded([this, index] { cbIntervalChange(index); }); });

  count_ = new QLabel(this);
  auto* close = Button("&Zavřít", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(marked);
  bottom->addWidget(ignore_);
  bottom->addWidget(send_);
  bottom->addSpacing(16);
  bottom->addWidget(all);
  bottom->addWidget(none);
  bottom->addSpacing(16);
  bottom->addWidget(intervalLabel_);
  bottom->addWidget(interval_);
  bottom->addStretch(1);
  bottom->addWidget(count_);
  bottom->addSpacing(16);
  bottom->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
}

bool TblizkoForm::ShowPlanned(int daysBack, int daysAhead, bool showEmpty) {
  setWindowTitle(QString::fromUtf8("Plánovaný servis"));
  intervalLabel_->show();
  interval_->show();
  Scan(TReminderView::Planned, daysBack, daysAhead);
  return Present(showEmpty);
}

bool TblizkoForm::ShowUnpaid(bool showEmpty) {
  setWindowTitle(QString::fromUtf8("Nezaplacené zakázky"));
  // Choosing the last item here would otherwise reach cbIntervalChange. The unpaid view has no
  // interval, and the box is hidden.
  settingInterval_ = true;
  interval_->setCurrentIndex(interval_->count() - 1);
  settingInterval_ = false;
  intervalLabel_->hide();
  interval_->hide();
  // Both bounds are kUnpaidViewDays. Scan stores them, so RefreshUnpaid and Rescan reuse them.
  Scan(TReminderView::Unpaid, kUnpaidViewDays, kUnpaidViewDays);
  return Present(showEmpty);
}

void TblizkoForm::RefreshUnpaid() {
  // Rescans with the stored range. When the planned view is shown, or the window is hidden, this
  // does nothing.
  if (isVisible() && view_ == TReminderView::Unpaid) Scan(view_, daysBack_, daysAhead_);
}

void TblizkoForm::Rescan() {
  if (!isVisible()) return;
  // `acting_` is set by TActing while ignore or send runs. The deferred rescan runs from TActing's
  // destructor through RescanIfWanted.
  if (acting_) {
    // A command works on the rows (their events run while it does): once
    // it has finished.
    rescanWanted_ = true;
    return;
  }
  // Checks and the current row are remembered by record ID, because the scan replaces the rows and
  // positions shift. For example, record 57 checked in row 3 stays checked if it comes back in row
  // 1.
  std::set<int32_t> checked;
  for (size_t i = 0; i < Rows().size(); ++i)
    if (model_->Checked()[i]) checked.insert(Rows()[i].recordID);
  const QModelIndex current = list_->currentIndex();
  const int32_t currentRecord =
      current.isValid() && static_cast<size_t>(current.row()) < Rows().size() ? Rows()[static_cast<size_t>(current.row())].recordID : -1;
  Scan(view_, daysBack_, daysAhead_);
  for (size_t i = 0; i < Rows().size(); ++i) {
    const int row = static_cast<int>(i);
    // The check is restored through the model's setData on the date column.
    if (checked.count(Rows()[i].recordID)) model_->setData(model_->index(row, kRemColDate), Qt::Checked, Qt::CheckStateRole);
    if (Rows()[i].recordID == currentRecord && currentRecord >= 0) list_->setCurrentIndex(model_->index(row, current.column()));
  }
}

void TblizkoForm::WaitUntilClosed() {
  if (!isVisible()) return;
  // A local loop that quits on `finished`. Both accept and reject emit it, including the reject in
  // Present when a later view is empty.
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
}

const std::vector<TReminderRow>& TblizkoForm::Rows() const { return model_->Rows(); }

bool TblizkoForm::Present(bool showEmpty) {
  // An empty view without `showEmpty` returns false. A window that was already open is rejected,
  // so WaitUntilClosed returns.
  if (Rows().empty() && !showEmpty) {
    if (isVisible()) reject();  // as closed, so that whoever waits for it goes on
    return false;
  }
  show();
  raise();
  activateWindow();
  list_->setFocus();
  return true;
}

void TblizkoForm::Scan(TReminderView view, int daysBack, int daysAhead) {
  // Stored before scanning so that Rescan, RefreshUnpaid and cbIntervalChange can repeat the same
  // view and range.
  view_ = view;
  daysBack_ = daysBack;
  daysAhead_ = daysAhead;
  TReminderScanSettings settings;
  settings.view = view;
  settings.daysBack = daysBack;
  settings.daysAhead = daysAhead;
  settings.today = Today();
  settings.vat = VatFromSettings();
  // `rows` starts empty and is filled only if ScanReminders returns. Fill always runs.
  std::vector<TReminderRow> rows;
  RunGuarded([&] {
    TBusy busy;
    rows = ScanReminders(*stores_.cars, *stores_.records, stores_.customers.get(), settings);
  });
  Fill(std::move(rows));
  // Brings the combo into line with the range just scanned. The guard stops cbIntervalChange from
  // calling Scan again.
  settingInterval_ = true;
  interval_->setCurrentIndex(view == TReminderView::Unpaid ? interval_->count() - 1 : ReminderIntervalIndex(daysAhead));
  settingInterval_ = false;
}

void TblizkoForm::Fill(std::vector<TReminderRow> rows) {
  // Updates are off while columns are hidden and resized, so the table repaints once.
  list_->setUpdatesEnabled(false);
  model_->SetRows(std::move(rows));
  const std::vector<TReminderRow>& shownRows = Rows();
  const auto shown = VisibleReminderColumns(shownRows);
  for (int c = 0; c < kReminderColumnCount; ++c) {
    // With no rows every column is shown. Otherwise VisibleReminderColumns decides each column.
    const bool visible = shownRows.empty() || shown[static_cast<size_t>(c)];
    list_->setColumnHidden(c, !visible);
    if (!visible || c == kRemColDescription || c == kRemColDate) continue;
    // The fixed widths, whatever the texts: a longer text is cut and shown
    // whole in its tooltip, and the user may widen the column.
    list_->setColumnWidth(c, ReminderColumns()[static_cast<size_t>(c)].width);
  }
  // The date column is sized to contents only after SetRows, so it fits the new dates.
  list_->resizeColumnToContents(kRemColDate);
  list_->setUpdatesEnabled(true);
  count_->setText(QString::fromUtf8("Položek: %1").arg(shownRows.size()));
}

void TblizkoForm::cbIntervalChange(int index) {
  // Ignores changes the window makes itself, a cleared box (index -1) and the unpaid view.
  // `daysBack_` is kept; only the forward range changes.
  if (settingInterval_ || index < 0 || view_ != TReminderView::Planned) return;
  Scan(TReminderView::Planned, daysBack_, ReminderIntervals()[static_cast<size_t>(index)].days);
}

std::vector<size_t> TblizkoForm::MarkedRows() const {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  // The first selected index gives the selected row, or -1 when nothing is selected.
  return MarkedReminderRows(model_->Checked(), selected.isEmpty() ? -1 : selected.first().row());
}

void TblizkoForm::RemoveRows(const std::vector<size_t>& rows) {
  model_->RemoveRows(rows);
  // The count label is refreshed because rows are removed without a rescan.
  count_->setText(QString::fromUtf8("Položek: %1").arg(Rows().size()));
}

void TblizkoForm::RescanIfWanted() {
  if (!rescanWanted_) return;
  // Cleared before Rescan, so a request made during Rescan is not lost and Rescan does not run
  // twice for one request.
  rescanWanted_ = false;
  Rescan();
}

void TblizkoForm::btnIgnoreClick() {
  const std::vector<size_t> marked = MarkedRows();
  if (marked.empty()) return;
  // While this guard lives, Rescan only sets `rescanWanted_`. Its destructor runs the deferred
  // rescan after the rows below are removed.
  TActing acting(*this);
  TIgnoreReport report;
  {
    // The rows are copied: the window's events run while the bar is drawn.
    const std::vector<TReminderRow> rows = Rows();
    TProgressWindow progress(this, QString::fromUtf8("Ignorovat"), QString::fromUtf8("Ignoruji upozornění…"));
    const std::function<bool(int, int)> step = progress.Callback();
    // The progress callback takes int, so both counts are clamped to INT_MAX. Its boolean result
    // is handed back to IgnoreReminders unchanged.
    report = IgnoreReminders(*stores_.records, rows, marked, services_, [&step](size_t done, size_t total) {
      return step(static_cast<int>(std::min<size_t>(done, INT_MAX)), static_cast<int>(std::min<size_t>(total, INT_MAX)));
    });
  }
  // Only the row indices the report lists as removed are dropped. They refer to `rows`, which
  // matched the model when it was copied. This runs after the progress window has been destroyed.
  RemoveRows(report.removed);
  ReportIgnoreProblems(report);
}

void TblizkoForm::btnSendMailClick() {
  const std::vector<size_t> marked = MarkedRows();
  if (marked.empty()) return;
  TActing acting(*this);
  const TConfig& c = Config();
  // Subject, text and VAT are read from the settings at each click.
  const TReminderMailSettings mail{c.usersubj, c.custmailtext, VatFromSettings()};
  TSendReport report;
  {
    TBusy busy;
    // Rows() is passed without a copy; only the wait cursor is shown while mail is handed over.
    report = SendReminders(TReminderStores{*stores_.cars, *stores_.records, stores_.customers.get()}, Rows(), marked,
                           mail, services_);
  }
  // Rows are removed only as far as sending also ignored them. Other marked rows stay listed.
  RemoveRows(report.ignored.removed);
  ReportSendProblems(report);
}

void TblizkoForm::CheckAll(bool checked) { model_->CheckAll(checked); }

void TblizkoForm::OpenSelectedVehicle() {
  const int row = list_->currentIndex().row();
  // Does nothing with no current row, a row past the end, or no openVehicle service.
  if (row < 0 || static_cast<size_t>(row) >= Rows().size() || !services_.openVehicle) return;
  // The id is read before the call and captured by value, so the call does not depend on the rows
  // staying unchanged.
  const int32_t vehicleID = Rows()[static_cast<size_t>(row)].vehicleID;
  RunGuarded([this, vehicleID] { services_.openVehicle(vehicleID); });
}

bool TblizkoForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter open the vehicle. The event is consumed so it
    // goes no further.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenSelectedVehicle();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
