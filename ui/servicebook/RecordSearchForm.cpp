/*
 * Runs a non-modal search window over the records of every vehicle. Open builds a
 * TRecordSearchIndex once and registers it as a record listener. After that, each filter is handed
 * to a single worker thread. StartSearch stores the filter under jobMutex_, raises jobNumber_,
 * sets the running search's cancel flag and wakes the worker. The worker posts batches of hits and
 * a final count back to the GUI thread through queued calls, which drop anything whose job number
 * is no longer the latest. The destructor stops and joins the worker before removing the listener.
 */
#include "ui/servicebook/RecordSearchForm.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "servicebook/RecordList.h"
#include "servicebook/Stores.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "ui/common/DialogParts.h"
#include "ui/common/QtDates.h"
#include "ui/common/ScreenFit.h"

namespace {
// How long the user pauses typing before the search starts.
constexpr int kTypingPauseMs = 150;
}  // namespace

// Rows arrive in batches through Append while a search runs, and Clear empties them when a new
// search starts.
class TRecordSearchModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kCaptions[] = {"Datum", "Vozidlo", "Majitel", "Úkony", "Cena", "Doklady"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6) return {};
    return QString::fromUtf8(kCaptions[section]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size()) return {};
    const TRecordSearchHit& h = rows_[static_cast<size_t>(index.row())];
    // The tooltip carries the same text as the cell, passed through PlainToolTip, so text cut off
    // in a narrow column can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      // The field order matches kCaptions, and columnCount of 6 keeps the column inside this
      // array.
      const std::string* fields[] = {&h.dateText, &h.vehicle, &h.owner, &h.text, &h.price, &h.documents};
      const QString text = QString::fromStdString(*fields[index.column()]);
      return role == Qt::ToolTipRole ? PlainToolTip(text) : text;
    }
    if (role == Qt::TextAlignmentRole && index.column() == 4) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole) {
      // The colours of the records window, so a plan looks like a plan.
      const int32_t colour = KindRowColour(h.kind);
      // The colour is packed as 0xRRGGBB, so 0xFF0000 splits into (255, 0, 0); a negative value
      // leaves the default background.
      if (colour >= 0) return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    }
    return {};
  }
  void Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
  }
  void Append(std::vector<TRecordSearchHit>&& hits) {
    // An empty batch must return here, because the last row passed to beginInsertRows would fall
    // below the first; with 10 rows and 3 hits the new rows are 10 to 12.
    if (hits.empty()) return;
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + hits.size() - 1));
    for (TRecordSearchHit& h : hits) rows_.push_back(std::move(h));
    endInsertRows();
  }
  const TRecordSearchHit* At(int row) const {
    // Returns null for a row outside the hits, which OpenCurrent treats as nothing to open.
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
  }

 private:
  std::vector<TRecordSearchHit> rows_;
};

TRecordSearchForm::TRecordSearchForm(TStoreSet& stores, TVatSettings vat, QWidget* parent)
    : QDialog(parent), stores_(stores), index_(std::make_unique<TRecordSearchIndex>(vat)) {
  setObjectName("TRecordSearchForm");
  setWindowTitle(QString::fromUtf8("Hledat v záznamech"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  // Non-modal, so the window can stay open beside the records window while the user works there.
  setModal(false);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QString::fromUtf8("Slova z popisu nebo materiálu, v libovolném pořadí"));
  search_->setClearButtonEnabled(true);
  auto* searchLabel = new QLabel(QString::fromUtf8("&Hledat:"), this);
  searchLabel->setBuddy(search_);

  kind_ = new QComboBox(this);
  for (const char* k : {"Všechny", "Provedené", "Plány", "Objednávky"}) kind_->addItem(QString::fromUtf8(k));
  auto* kindLabel = new QLabel(QString::fromUtf8("&Druh:"), this);
  kindLabel->setBuddy(kind_);
  period_ = new QCheckBox(QString::fromUtf8("&Období od"), this);
  from_ = new QDateEdit(this);
  to_ = new QDateEdit(this);
  for (QDateEdit* d : {from_, to_}) {
    d->setDisplayFormat("d.M.yyyy");
    d->setCalendarPopup(true);
    d->setEnabled(false);
  }
  const QDate today = QDate::currentDate();
  // The default period is the last year up to today; the date boxes stay disabled until the period
  // box is checked.
  from_->setDate(today.addYears(-1));
  to_->setDate(today);
  archived_ = new QCheckBox(QString::fromUtf8("Zobrazit i archivované"), this);

  table_ = new QTableView(this);
  model_ = new TRecordSearchModel(table_);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  const int w = fontMetrics().averageCharWidth();
  // Widths are given in average characters, and column 3 stretches to take the rest of the width.
  for (auto [column, chars] : {std::pair{1, 30}, std::pair{2, 20}, std::pair{4, 9}, std::pair{5, 16}})
    table_->setColumnWidth(column, chars * w);
  // Digits are wider than the average character: the date column is measured
  // on the widest date, with room for the cell's margins.
  table_->setColumnWidth(0, table_->fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888")) + 2 * w);
  // The filter lets eventFilter take Enter and Down in the box and the table before the widgets
  // handle them.
  table_->installEventFilter(this);
  search_->installEventFilter(this);

  status_ = new QLabel(this);
  auto* open = new QPushButton(QString::fromUtf8("&Otevřít"), this);
  auto* close = new QPushButton(QString::fromUtf8("&Zavřít"), this);
  // With auto-default off, no button becomes the default one, so Enter reaches eventFilter instead
  // of pressing a button.
  open->setAutoDefault(false);
  close->setAutoDefault(false);

  auto* filters = new QHBoxLayout;
  filters->addWidget(kindLabel);
  filters->addWidget(kind_);
  filters->addSpacing(12);
  filters->addWidget(period_);
  filters->addWidget(from_);
  filters->addWidget(new QLabel(QString::fromUtf8("do"), this));
  filters->addWidget(to_);
  filters->addSpacing(12);
  filters->addWidget(archived_);
  filters->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(searchLabel);
  top->addWidget(search_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(open);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(filters);
  layout->addWidget(table_, 1);
  layout->addLayout(bottom);
  ResizeWithinScreen(this, 1100, 620);

  typingPause_ = new QTimer(this);
  typingPause_->setSingleShot(true);
  typingPause_->setInterval(kTypingPauseMs);
  connect(typingPause_, &QTimer::timeout, this, &TRecordSearchForm::StartSearch);
  // Typing cancels the running search at once, but a new one starts only when the pause timer
  // fires; the cancel flag is read under jobMutex_ because the worker replaces it under that lock.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    // The running search is already out of date.
    std::lock_guard lock(jobMutex_);
    if (cancelRunning_) cancelRunning_->store(true);
    typingPause_->start();
  });
  // A change of kind searches at once, without the typing pause.
  connect(kind_, &QComboBox::currentIndexChanged, this, &TRecordSearchForm::StartSearch);
  connect(period_, &QCheckBox::toggled, this, [this](bool on) {
    from_->setEnabled(on);
    to_->setEnabled(on);
    StartSearch();
  });
  // The dates only take part in the filter while the period box is checked, so changing them
  // otherwise starts no search.
  connect(from_, &QDateEdit::dateChanged, this, [this] { if (period_->isChecked()) StartSearch(); });
  connect(to_, &QDateEdit::dateChanged, this, [this] { if (period_->isChecked()) StartSearch(); });
  connect(archived_, &QCheckBox::toggled, this, &TRecordSearchForm::StartSearch);
  connect(table_, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });
  connect(open, &QPushButton::clicked, this, [this] { OpenCurrent(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  // The thread starts after every member it touches has been constructed, and it waits for the
  // first job.
  worker_ = std::thread([this] { WorkerLoop(); });
}

TRecordSearchForm::~TRecordSearchForm() {
  {
    // Setting quit_ and cancelling under the lock, then notifying, makes the worker leave either
    // its wait or its current search. The join must finish before the index is unregistered.
    std::lock_guard lock(jobMutex_);
    quit_ = true;
    if (cancelRunning_) cancelRunning_->store(true);
  }
  jobReady_.notify_all();
  worker_.join();
  // listening_ is set only after AddRecordListener succeeded, so the listener is removed only when
  // it was added.
  if (listening_ && stores_.records) RemoveRecordListener(stores_.records.get(), index_.get());
}

bool TRecordSearchForm::Open() {
  if (!stores_.records || !stores_.cars) return false;
  if (!listening_) {
    // The bar runs from 0 to 1000. The callback scales done/total onto it, so 1000 done of 4000
    // gives 250, and returning false after Storno stops Build. The 300 ms minimum duration keeps a
    // quick build from flashing the dialog.
    QProgressDialog progress(QString::fromUtf8("Načítám záznamy všech vozidel…"), QString::fromUtf8("Storno"), 0, 1000,
                             parentWidget());
    progress.setWindowTitle(QString::fromUtf8("Hledat v záznamech"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    const bool built = index_->Build(stores_, [&](size_t done, size_t total) {
      progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
      return !progress.wasCanceled();
    });
    // A cancelled build leaves listening_ false, so the next Open builds again.
    if (!built) return false;
    AddRecordListener(stores_.records.get(), index_.get());
    listening_ = true;
  } else {
    // Later opens only reread the vehicles and customers, since the record listener already keeps
    // the records current.
    index_->RefreshVehicles(*stores_.cars, stores_.customers.get());
  }
  show();
  raise();
  activateWindow();
  search_->setFocus();
  search_->selectAll();
  StartSearch();
  return true;
}

// True from the first keystroke, while the pause timer is pending, until the queued final count of
// the latest job arrives.
bool TRecordSearchForm::Searching() const { return searching_ || typingPause_->isActive(); }

void TRecordSearchForm::StartSearch() {
  // Stopping the timer keeps a pause that is still pending from running the same search a second
  // time.
  typingPause_->stop();
  if (!listening_) return;
  TRecordSearchFilter filter;
  filter.text = search_->text().toStdString();
  // The combo order (all, done, plans, orders) is cast straight to TRecordSearchKind; max turns -1
  // for no selection into 0.
  filter.kind = static_cast<TRecordSearchKind>(std::max(0, kind_->currentIndex()));
  if (period_->isChecked()) {
    filter.from = FromQDate(from_->date());
    filter.to = FromQDate(to_->date());
  }
  filter.archived = archived_->isChecked();
  {
    std::lock_guard lock(jobMutex_);
    if (cancelRunning_) cancelRunning_->store(true);
    // A job the worker has not picked up yet is simply overwritten, so only the newest filter ever
    // runs.
    job_ = filter;
    hasJob_ = true;
    ++jobNumber_;
  }
  jobReady_.notify_all();
  // Rows are cleared at once; batches still queued from the older job are dropped by the job
  // number check.
  model_->Clear();
  searching_ = true;
  status_->setText(QString::fromUtf8("Hledám…"));
}

void TRecordSearchForm::WorkerLoop() {
  for (;;) {
    TRecordSearchFilter filter;
    long number = 0;
    // Each search gets its own cancel flag, stored as cancelRunning_ under the lock, so a later
    // StartSearch cancels exactly this search.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    {
      std::unique_lock lock(jobMutex_);
      jobReady_.wait(lock, [this] { return quit_ || hasJob_; });
      // quit_ is checked before the job, so a pending job is abandoned when the window closes.
      if (quit_) return;
      filter = job_;
      number = jobNumber_;
      hasJob_ = false;
      cancelRunning_ = cancel;
    }
    long found = -1;
    try {
      found = index_->Search(filter, cancel.get(), [&](std::vector<TRecordSearchHit>&& hits) {
        // Each batch is moved into a call that runs on the GUI thread, the only place that writes
        // jobNumber_. A batch whose number is older than jobNumber_ is discarded there.
        QMetaObject::invokeMethod(this, [this, number, rows = std::move(hits)]() mutable {
          if (number == jobNumber_) model_->Append(std::move(rows));
        }, Qt::QueuedConnection);
      }, kShownRows);
    } catch (const std::exception& e) {
      LogError(std::string("Record search: ") + e.what(), false);
    }
    // A cancelled search posts no status, because the newer job will post its own.
    if (found < 0 && cancel->load()) continue;  // a newer search follows
    QMetaObject::invokeMethod(this, [this, number, found] {
      if (number != jobNumber_) return;
      searching_ = false;
      if (found < 0) {
        status_->setText(QString::fromUtf8("Hledání se nepodařilo."));
      } else if (static_cast<size_t>(found) > kShownRows) {
        status_->setText(QString::fromUtf8("Nalezeno %1 záznamů, zobrazeno prvních %2. Upřesněte hledání dalším slovem.")
                             .arg(found).arg(kShownRows));
      } else {
        status_->setText(QString::fromStdString("Nalezeno: " + DotInteger(found) + " " +
                                                PluralWord(found, "záznam", "záznamy", "záznamů")));
      }
      // The first row is selected only when nothing is current, so a row the user already chose
      // stays selected.
      if (found > 0 && !table_->currentIndex().isValid()) table_->selectRow(0);
      emit searchFinished();
    }, Qt::QueuedConnection);
  }
}

void TRecordSearchForm::OpenCurrent() {
  const QModelIndex current = table_->currentIndex();
  // Without a current row, the first row is opened. Nothing happens when there are no rows or
  // openRecord is not set.
  const TRecordSearchHit* hit = model_->At(current.isValid() ? current.row() : 0);
  if (!hit || !openRecord) return;
  const int32_t car = hit->carID, record = hit->recordID;
  openRecord(car, record);
}

bool TRecordSearchForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == table_ || watched == search_)) {
      // Enter while the pause is pending runs the typed search instead of opening a row from the
      // previous results.
      if (watched == search_ && typingPause_->isActive()) StartSearch();  // the search first, as typed
      else OpenCurrent();
      return true;
    }
    // Down from the box goes into the rows.
    if (watched == search_ && key->key() == Qt::Key_Down && model_->rowCount() > 0) {
      table_->setFocus();
      if (!table_->currentIndex().isValid()) table_->selectRow(0);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
