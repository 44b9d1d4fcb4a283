/*
 * Shows a TExchangeChanges as six check-box lists and copies the ticks back. The lists sit in
 * three group boxes, two lists each, list number 2*group+column. Each item keeps its entry index,
 * so ticks map back by entry, not by row. While Choose runs, shown_ points at the caller's changes
 * so ShowItem can fetch full captions. TExchangeApplyProgress is a step callback that opens a
 * progress dialog on the first unfinished step, updates it at most every 50 ms and destroys it at
 * the end.
 */
#include "ui/exchange/CgarvFileForm.h"

#include <QApplication>
#include <QProgressDialog>

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/ReusedDialog.h"

namespace {

// Indexed by list number 0..5, a changed list and a new list per group.
const char* const kListNames[kExchangeListCount] = {"lvChangedContacts", "lvNewContacts",    "lvChangedVehicles",
                                                    "lvNewVehicles",     "lvChangedRecords", "lvNewRecords"};
const char* const kGroupTitles[3] = {" Kontakty ", " Vozidla ", " Záznamy "};

// The full caption of an item, with the line breaks of the record texts.

}  // namespace

TfCgarvFile::TfCgarvFile(QWidget* parent) : QDialog(parent) {
  setObjectName("fCgarvFile");
  setWindowTitle(QString::fromUtf8("Zpracování datového souboru"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt =
      new QLabel(QString::fromUtf8("Vyberte změny, které chcete přenést z datového souboru do databáze:"), this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  for (int group = 0; group < 3; ++group) {
    auto* box = new QGroupBox(QString::fromUtf8(kGroupTitles[group]), this);
    auto* grid = new QGridLayout(box);
    for (int column = 0; column < 2; ++column) {
      // Example: group 1, column 1 gives list 3.
      const int list = 2 * group + column;
      auto* view = new QListWidget(box);
      view->setObjectName(kListNames[list]);
      // The filter watches focus on every list to fill or clear the details pane.
      view->installEventFilter(this);
      auto* label = new QLabel(QString::fromUtf8(kExchangeListLabels[static_cast<size_t>(list)]), box);
      label->setBuddy(view);
      grid->addWidget(label, 0, column);
      grid->addWidget(view, 1, column);
      // Clicking the current item does not change the current item, so itemClicked also refreshes
      // the pane.
      connect(view, &QListWidget::currentItemChanged, this,
              [this](QListWidgetItem* current) { ShowItem(current); });
      connect(view, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowItem(item); });
      lists_[static_cast<size_t>(list)] = view;
    }
    layout->addWidget(box, 1);
  }
  auto* details = new QGroupBox(QString::fromUtf8(" Detaily vybrané položky "), this);
  auto* detailsLayout = new QVBoxLayout(details);
  mDescription_ = new QPlainTextEdit(details);
  mDescription_->setObjectName("mDescription");
  mDescription_->setReadOnly(true);
  mDescription_->setMaximumHeight(80);
  detailsLayout->addWidget(mDescription_);
  layout->addWidget(details);
  auto* buttons = new QHBoxLayout;
  sbApply_ = new QPushButton(QString::fromUtf8("&Přenést"), this);
  sbApply_->setObjectName("sbApply");
  sbApply_->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("&Storno"), this);
  cancel->setObjectName("SpeedButton1");
  buttons->addStretch();
  buttons->addWidget(sbApply_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(sbApply_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(820, 640);
}

void TfCgarvFile::Fill(const TExchangeChanges& changes) {
  // Valid only while Choose runs; Choose resets it to null on both exits.
  shown_ = &changes;
  mDescription_->clear();
  for (int list = 0; list < kExchangeListCount; ++list) {
    QListWidget* view = lists_[static_cast<size_t>(list)];
    view->clear();
    for (size_t i = 0; i < changes.Size(list); ++i) {
      // One line per item, so that its check box stays beside it and the
      // next item is not covered; the details pane shows the breaks. The
      // full caption is made when shown: a file may bring 100 000 items.
      auto* item = new QListWidgetItem(QString::fromStdString(changes.ItemText(list, i)), view);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(changes.ticks[static_cast<size_t>(list)][i] ? Qt::Checked : Qt::Unchecked);
      // The row keeps its entry index so Choose can write the tick back to that entry.
      item->setData(Qt::UserRole, static_cast<qulonglong>(i));  // the entry of the pending list
    }
  }
}

void TfCgarvFile::ShowItem(QListWidgetItem* item) {
  QString caption;
  // A null item, a null shown_ or an entry beyond Size leaves the caption empty and clears the
  // pane. Example: an item of list 4 with entry 7 shows Caption(4, 7) with CRLF turned into single
  // newlines.
  for (int list = 0; item && shown_ && list < kExchangeListCount; ++list) {
    const size_t entry = item->data(Qt::UserRole).toULongLong();
    if (item->listWidget() == lists_[static_cast<size_t>(list)] && entry < shown_->Size(list))
      caption = QString::fromStdString(shown_->Caption(list, entry)).replace("\r\n", "\n");
  }
  mDescription_->setPlainText(caption);
}

bool TfCgarvFile::eventFilter(QObject* watched, QEvent* event) {
  auto* view = qobject_cast<QListWidget*>(watched);
  // Focus coming back shows the current item again after a FocusOut cleared it.
  if (view && event->type() == QEvent::FocusIn) ShowItem(view->currentItem());
  if (view && event->type() == QEvent::FocusOut) {
    // Only the user's leaving counts, not the window losing its activation.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // ActiveWindowFocusReason comes when the window loses activation, PopupFocusReason when a
    // popup opens.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) mDescription_->clear();
  }
  // The base result is returned, so the events still reach the lists.
  return QDialog::eventFilter(watched, event);
}

bool TfCgarvFile::Choose(TExchangeChanges& changes) {
  Fill(changes);
  // The first list with items takes the focus, so Space ticks at once.
  for (QListWidget* view : lists_)
    if (view->count() > 0) {
      view->setCurrentRow(0);
      view->setFocus();
      break;
    }
  const bool accepted = ExecReused(*this) == QDialog::Accepted;
  if (!accepted) {
    // On Storno the ticks in changes stay untouched; the lists keep their items until the next
    // Fill clears them.
    shown_ = nullptr;
    return false;
  }
  for (int list = 0; list < kExchangeListCount; ++list) {
    QListWidget* view = lists_[static_cast<size_t>(list)];
    auto& ticks = changes.ticks[static_cast<size_t>(list)];
    for (int row = 0; row < view->count(); ++row) {
      const size_t entry = view->item(row)->data(Qt::UserRole).toULongLong();
      // Entries beyond the tick vector are skipped.
      if (entry < ticks.size()) ticks[entry] = view->item(row)->checkState() == Qt::Checked;
    }
    view->clear();  // the items of a large file go before its changes are written
  }
  shown_ = nullptr;
  return true;
}

bool ChooseExchangeChanges(TExchangeChanges& changes, QWidget* parent) {
  return ReusedDialog<TfCgarvFile>(parent).Choose(changes);
}

TExchangeApplyProgress::TExchangeApplyProgress(QWidget* parent) : parent_(parent) {}

TExchangeApplyProgress::~TExchangeApplyProgress() = default;

bool TExchangeApplyProgress::Step(size_t done, size_t total) {
  // done >= total, including total 0, closes and destroys the dialog and returns true before the
  // division below can use a zero total.
  if (done >= total) {
    if (dialog_) dialog_->reset();
    dialog_.reset();
    return true;
  }
  if (!dialog_) {
    // Made only on the first unfinished step; setMinimumDuration(400) keeps it hidden until the
    // work looks set to take longer than 400 ms.
    dialog_ = std::make_unique<QProgressDialog>(QString::fromUtf8("Přenáším změny do databáze…"),
                                                QString::fromUtf8("Storno"), 0, 1000, parent_);
    dialog_->setWindowTitle(QString::fromUtf8("Zpracování datového souboru"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(400);
    // With auto reset and auto close off, reaching the maximum does not hide the dialog; only the
    // done >= total branch ends it.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
    sinceEvents_.start();
  }
  if (sinceEvents_.elapsed() >= 50) {
    // Example: done 250 of total 1000 gives 250 of the 1000 steps.
    dialog_->setValue(static_cast<int>(static_cast<double>(done) * 1000.0 / static_cast<double>(total)));
    // Processing events here is what lets a Storno click register.
    QApplication::processEvents();
    sinceEvents_.restart();
  }
  // wasCanceled stays true once pressed, so every later step also returns false.
  return !dialog_->wasCanceled();
}
