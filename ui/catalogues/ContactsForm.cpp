/*
 * Builds the contact list dialog and drives it: a search box, a table over TContactList through
 * TContactListModel, and command buttons. Choose sets manage or choose mode, reloads the list from
 * the customer store with its unpaid sums, runs the dialog modally and returns the selected row's
 * ID. Each command reads the selected row and calls the core on the stores. It then brings the
 * model back in step (Reset, RowChanged or RemoveRow), refreshes the buttons and calls
 * onContactChanged.
 */
#include "ui/catalogues/ContactsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogues/ContactFields.h"
#include "catalogues/Contacts.h"
#include "documents/ContactListPrint.h"
#include "servicebook/CustomerHistory.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "ui/catalogues/ContactDetail.h"
#include "ui/catalogues/ContactLinks.h"
#include "ui/catalogues/ContactListModel.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/common/QtPrintCanvas.h"

TcontactsForm::TcontactsForm(TCustomDb& customers, TCustomCarDb& cars, QWidget* parent)
    : QDialog(parent), customers_(customers), cars_(cars) {
  setWindowTitle(QString::fromUtf8("Seznam kontaktů"));
  // The model holds list_ by reference. list_ is declared before model_, so the model is destroyed
  // first.
  model_ = std::make_unique<TContactListModel>(list_);

  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  auto* label = new QLabel(QString::fromUtf8("&Vyhledat (Jméno/adresa/e-mail/telefon):"), this);
  search_ = new QLineEdit(this);
  search_->setClearButtonEnabled(true);
  label->setBuddy(search_);
  searchRow->addWidget(label);
  searchRow->addWidget(search_, 1);
  layout->addLayout(searchRow);

  view_ = new TBackgroundTableView(this);
  view_->setModel(model_.get());
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(22);
  QHeaderView* header = view_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  // Name and address share the spare width, and the other columns keep fixed widths.
  header->setSectionResizeMode(kContactColName, QHeaderView::Stretch);
  header->setSectionResizeMode(kContactColAddress, QHeaderView::Stretch);
  view_->setColumnWidth(kContactColPhone, 150);
  view_->setColumnWidth(kContactColEmail, 200);
  view_->setColumnWidth(kContactColUnpaid, 110);
  layout->addWidget(view_, 1);

  auto* buttons = new QHBoxLayout;
  add_ = new QPushButton(QString::fromUtf8("Přidat kontakt"), this);
  show_ = new QPushButton(QString::fromUtf8("Zobrazit kontakt"), this);
  delete_ = new QPushButton(QString::fromUtf8("Odstranit kontakt"), this);
  mail_ = new QPushButton(QString::fromUtf8("Poslat e-mail"), this);
  map_ = new QPushButton(QString::fromUtf8("Zobrazit na mapě"), this);
  print_ = new QPushButton(QString::fromUtf8("Tisknout"), this);
  close_ = new QPushButton(QString::fromUtf8("Zavřít"), this);
  for (QPushButton* b : {add_, show_, delete_}) buttons->addWidget(b);
  buttons->addSpacing(16);
  for (QPushButton* b : {mail_, map_, print_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  // Only the close button is the default, so Enter presses it rather than whichever command button
  // has focus.
  for (QPushButton* b : {add_, show_, delete_, mail_, map_, print_}) b->setAutoDefault(false);
  close_->setDefault(true);
  resize(960, 600);

  detail_ = new TcontactDetail(this);
  connect(search_, &QLineEdit::textChanged, this, &TcontactsForm::SearchChanged);
  connect(header, &QHeaderView::sectionClicked, this, &TcontactsForm::HeaderClicked);
  // Both signals are connected because SelectedRow needs a current row that is also selected, and
  // either signal alone can change that.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TcontactsForm::UpdateButtons);
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TcontactsForm::UpdateButtons);
  connect(view_, &QAbstractItemView::doubleClicked, this, &TcontactsForm::EditSelected);
  connect(add_, &QPushButton::clicked, this, &TcontactsForm::AddContactCommand);
  connect(show_, &QPushButton::clicked, this, &TcontactsForm::EditSelected);
  connect(delete_, &QPushButton::clicked, this, &TcontactsForm::DeleteSelected);
  connect(mail_, &QPushButton::clicked, this, &TcontactsForm::SendEmail);
  connect(map_, &QPushButton::clicked, this, &TcontactsForm::ShowOnMap);
  connect(print_, &QPushButton::clicked, this, &TcontactsForm::PrintList);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

TcontactsForm::~TcontactsForm() = default;

void TcontactsForm::SetBackground(const QImage& picture) { view_->SetBackground(picture); }

void TcontactsForm::SetPrintPictures(const QImage& printLogo, const QImage& pagePicture) {
  printLogo_ = printLogo;
  pagePicture_ = pagePicture;
}

int32_t TcontactsForm::Choose(int32_t id) {
  // Only -2 turns on manage mode; any other value, including -1, chooses.
  manage_ = id == -2;
  close_->setText(QString::fromUtf8(manage_ ? "Zavřít" : "Vybrat"));
  // Signals are blocked so that clearing the box does not run SearchChanged before the list is
  // loaded below.
  search_->blockSignals(true);
  search_->clear();
  search_->blockSignals(false);
  list_.SetSearch("");
  list_.Load(customers_);
  LoadUnpaid();
  model_->Reset();
  // Both the current index and the selection are cleared, so SelectedRow gives -1 until a row is
  // picked. For example, Choose(-1) returns -1 when the user closes at once.
  view_->clearSelection();
  view_->setCurrentIndex(QModelIndex());
  int row = list_.RowOfID(id);
  // A negative ID, or one that is not in the list, leaves nothing selected.
  if (id >= 0 && row >= 0) SelectRow(row);
  // Closing the chooser chooses: it must not close to open a records window.
  detail_->SetOpensRecords(manage_);
  UpdateButtons();
  view_->setFocus();
  // exec blocks until the dialog closes, and the result is read from whatever row is selected at
  // that moment.
  exec();
  return SelectedID();
}

void TcontactsForm::LoadUnpaid() {
  const TContactHistoryContext& context = ContactHistoryContext();
  // Without a record store the unpaid column stays as the list holds it. A failed sum is logged,
  // and the list still opens.
  if (!context.records) return;
  try {
    // A missing VAT getter falls back to default-constructed TVatSettings.
    list_.SetUnpaid(UnpaidByCustomer(cars_, *context.records, context.vat ? context.vat() : TVatSettings{}));
  } catch (const std::exception& e) {
    LogError(std::string("Nezaplacené zakázky zákazníků se nepodařilo sečíst (") + e.what() + ").", false);
  }
}

void TcontactsForm::SearchChanged() {
  list_.SetSearch(search_->text().toStdString());
  model_->Reset();  // no row stays selected
  UpdateButtons();
}

void TcontactsForm::HeaderClicked(int column) {
  // The selection is remembered by the contact's index in the list's data, not by its row, because
  // sorting moves rows. The contact is selected again wherever it lands.
  const int row = SelectedRow();
  const int index = row >= 0 ? list_.IndexOfRow(row) : -1;
  list_.SortBy(column);
  model_->Reset();
  const int newRow = index >= 0 ? list_.RowOfIndex(index) : -1;
  if (newRow >= 0) SelectRow(newRow);
  UpdateButtons();
}

void TcontactsForm::SelectRow(int row) {
  if (row < 0 || row >= list_.RowCount()) return;
  view_->selectRow(row);
  view_->scrollTo(model_->index(row, 0));
}

int TcontactsForm::SelectedRow() const {
  QModelIndex current = view_->currentIndex();
  // A current index alone is not enough, because the current index may survive after the selection
  // is cleared.
  if (!current.isValid() || !view_->selectionModel()->isRowSelected(current.row(), QModelIndex())) return -1;
  return current.row();
}

int32_t TcontactsForm::SelectedID() const { return list_.IDOfRow(SelectedRow()); }

void TcontactsForm::UpdateButtons() {
  const int row = SelectedRow();
  // Every button needs a selected row. Deleting also needs manage mode, and mail and map need the
  // contact's e-mail, or street and city, to pass the core's checks.
  const TContactRecord* c = row >= 0 ? &list_.Row(row).record : nullptr;
  show_->setEnabled(c != nullptr);
  delete_->setEnabled(manage_ && c != nullptr);
  mail_->setEnabled(c && CanSendEmail(c->email));
  map_->setEnabled(c && CanShowOnMap(c->street, c->city));
}

void TcontactsForm::AddContactCommand() {
  TContactRecord c;
  InitContact(c);
  // true marks a new contact; cancelling the editor adds nothing.
  if (!EditContact(*detail_, c, true)) return;
  AddContact(customers_, c);  // the list shows it even when the store refused it
  // The new row comes from Append and is selected after the model reset, because the reset alone
  // leaves no selection.
  const int row = list_.Append(c);
  model_->Reset();
  SelectRow(row);
  UpdateButtons();
  if (onContactChanged) onContactChanged(c.ID);
}

void TcontactsForm::EditSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The row is copied, so a cancelled edit leaves it untouched.
  TContactRecord c = list_.Row(row).record;
  // The list was read when it opened; a received file may have changed the
  // contact since.
  LoadContact(&customers_, c.ID, c);
  // Changed elsewhere meanwhile: the editor comes back with the user's
  // changes on the stored contact; afterwards `c` is what the row shows.
  const TContactEdit edited =
      EditAndSaveContact(customers_, c, [this](TContactRecord& x) { return EditContact(*detail_, x, false); });
  if (edited != TContactEdit::Cancelled) {
    list_.Replace(row, c);  // the row stays where it is, selected
    model_->RowChanged(row);
    UpdateButtons();
    if (onContactChanged) onContactChanged(c.ID);
  }
  // A record of the history is being opened: its records window can only
  // be used once this modal list is closed too.
  if (detail_->ClosedToOpenRecord()) accept();
}

void TcontactsForm::DeleteSelected() {
  const int row = SelectedRow();
  // Manage mode is checked again because the method is public and can be called while the button
  // is disabled.
  if (row < 0 || !manage_) return;
  TContactRecord c = list_.Row(row).record;
  // On any result other than Cancelled, the contact's row is dropped from the list.
  if (DeleteContact(customers_, cars_, c) == TContactDelete::Cancelled) return;
  // RemoveRow both removes the row from list_ and notifies the view, so no Reset is needed.
  model_->RemoveRow(row);
  UpdateButtons();
  if (onContactChanged) onContactChanged(c.ID);
}

void TcontactsForm::SendEmail() {
  const int row = SelectedRow();
  if (row >= 0) ComposeEmailTo(list_.Row(row).record.email);
}

void TcontactsForm::ShowOnMap() {
  const int row = SelectedRow();
  if (row >= 0) ShowAddressOnMap(ContactAddressText(list_.Row(row).record));
}

void TcontactsForm::PrintList() {
  // The user may decline here. After that a printer is asked for, a canvas is set up with the logo
  // and page picture, and only the chosen page range is printed.
  if (!ConfirmContactListPrint(list_)) return;
  QPrinter& printer = ProgramPrinter();
  if (!AskPrinter(printer, this)) return;
  printer.setDocName(QString::fromUtf8("Seznam zákazníků"));  // the job's name in the print queue
  TQtPrintCanvas canvas(printer, printLogo_, pagePicture_);
  if (!PrintStarted(canvas)) return;
  int first, last;
  ChosenPages(printer, first, last);
  PrintContactList(list_, canvas, first, last);
}

// A fresh form is made for this one call and is destroyed on return, together with its detail
// window and list.
int32_t ChooseContact(TCustomDb& customers, TCustomCarDb& cars, int32_t id, QWidget* parent, const QImage& background) {
  TcontactsForm form(customers, cars, parent);
  form.SetBackground(background);
  return form.Choose(id);
}
