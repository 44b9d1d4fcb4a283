/*
 * Builds and runs the contact detail window: a column of edit boxes, kind radio buttons and link
 * buttons, with a customer history panel beside it. Two hooks shared by every detail window, the
 * history context and the attachments opener, live in function-local statics set through free
 * functions. EditContact calls initialize, optionally pastes the clipboard, runs the dialog
 * modally and copies the fields back on OK. When the window closed to open a record, it then
 * defers the context's openRecord to the event loop. Fields() reads the boxes back at any moment,
 * so buttons and change detection always see the current text.
 */
#include "ui/catalogues/ContactDetail.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QTimer>

#include "catalogues/Contacts.h"
#include "servicebook/CustomerHistory.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "ui/catalogues/ContactLinks.h"
#include "ui/catalogues/CustomerHistoryPanel.h"
#include "ui/common/DialogParts.h"
#include "ui/common/ScreenFit.h"

namespace {

// Function-local statics make each hook exist on first use and shared by all windows. It stays
// empty until the program sets it.
std::function<void(int32_t)>& AttachmentsOpener() {
  static std::function<void(int32_t)> opener;
  return opener;
}

TContactHistoryContext& HistoryContext() {
  static TContactHistoryContext context;
  return context;
}

// The character of each label that gets the keyboard accelerator.
constexpr int kMnemonic[kContactFieldCount] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0};

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* FieldLabel(int field, QLineEdit* buddy, QWidget* parent) {
  QString text = QString::fromUtf8(ContactFieldInfo(field).label);
  // Inserts '&' before the character at index kMnemonic[field]. Qt then underlines it, and Alt
  // with that character focuses the buddy edit box.
  text.insert(kMnemonic[field], '&');
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TcontactDetail::TcontactDetail(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Kontakt"));
  // The fields on the left, the customer's history on the right.
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns, 1);
  auto* fieldsColumn = new QWidget(this);
  auto* layout = new QVBoxLayout(fieldsColumn);
  layout->setContentsMargins(0, 0, 0, 0);
  columns->addWidget(fieldsColumn);
  history_ = new TCustomerHistoryPanel(this);
  history_->setMinimumWidth(560);
  history_->hide();
  columns->addWidget(history_, 1);
  connect(history_, &TCustomerHistoryPanel::openRequested, this, &TcontactDetail::OpenRequested);

  for (int f = 0; f < kContactFieldCount; ++f) {
    auto* e = new QLineEdit(this);
    // Every box is created first, capped at its field's limit, so the group boxes below can place
    // them by field index.
    e->setMaxLength(ContactFieldInfo(f).limit);
    edits_[static_cast<size_t>(f)] = e;
  }

  auto* info = new QGroupBox(QString::fromUtf8("Kontaktní informace"), this);
  auto* grid = new QGridLayout(info);
  map_ = new QPushButton(QString::fromUtf8("Zobrazit na mapě"), info);
  mail_ = new QPushButton(QString::fromUtf8("Poslat e-mail"), info);
  // Fields from kFieldSurname to kFieldOther each sit on the grid row equal to their field number.
  // The map and mail buttons go in column 2 on the city and e-mail rows.
  for (int f = kFieldSurname; f <= kFieldOther; ++f) {
    grid->addWidget(FieldLabel(f, Edit(TContactField(f)), info), f, 0);
    grid->addWidget(Edit(TContactField(f)), f, 1);
  }
  grid->addWidget(map_, kFieldCity, 2);
  grid->addWidget(mail_, kFieldEmail, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(info);

  auto* kindBox = new QGroupBox(QString::fromUtf8("Druh kontaktu"), this);
  auto* kindRow = new QHBoxLayout(kindBox);
  for (size_t i = 0; i < kinds_.size(); ++i) {
    kinds_[i] = new QRadioButton(QString::fromUtf8(ContactKindChoices()[i].caption), kindBox);
    kindRow->addWidget(kinds_[i]);
  }
  kindRow->addStretch();
  layout->addWidget(kindBox);

  auto* more = new QGroupBox(QString::fromUtf8("Další informace"), this);
  auto* moreGrid = new QGridLayout(more);
  for (int f = kFieldIco; f <= kFieldDic; ++f) {
    // Subtracting kFieldIco makes this second grid start at row 0.
    moreGrid->addWidget(FieldLabel(f, Edit(TContactField(f)), more), f - kFieldIco, 0);
    moreGrid->addWidget(Edit(TContactField(f)), f - kFieldIco, 1);
    Edit(TContactField(f))->setMaximumWidth(160);
  }
  attachments_ = new QPushButton(QString::fromUtf8("Zobrazit přílohy"), more);
  attachments_->setEnabled(false);  // until a stored contact is shown
  moreGrid->addWidget(attachments_, 0, 3);
  moreGrid->setColumnStretch(2, 1);
  layout->addWidget(more);
  layout->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Storno");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // Without this, a focused link button would become the default and take Enter instead of OK.
  for (QPushButton* b : {map_, mail_, attachments_}) b->setAutoDefault(false);

  // Both links work on what the boxes hold now.
  connect(map_, &QPushButton::clicked, this, [this] { ShowAddressOnMap(FieldsAddressText(Fields())); });
  connect(mail_, &QPushButton::clicked, this, [this] { ComposeEmailTo(Fields()[kFieldEmail]); });
  connect(attachments_, &QPushButton::clicked, this, [this] {
    // Does nothing for a contact not stored yet (ID below 0) or when no opener is set.
    if (AttachmentsOpener() && contactID_ >= 0) AttachmentsOpener()(contactID_);
  });
  // Only the boxes that the map and mail conditions read re-evaluate the buttons.
  for (int f : {kFieldStreet, kFieldCity, kFieldEmail})
    connect(edits_[static_cast<size_t>(f)], &QLineEdit::textChanged, this, &TcontactDetail::UpdateButtons);
  fieldsColumn->setMinimumWidth(500);
  fieldsColumn->setMaximumWidth(620);
  UpdateButtons();
}

TContactFields TcontactDetail::Fields() const {
  TContactFields fields;
  for (int f = 0; f < kContactFieldCount; ++f) fields[f] = edits_[static_cast<size_t>(f)]->text().toStdString();
  // Starting from the stored kind keeps a kind that no radio button offers when none is checked.
  fields.kind = kind_;
  for (size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i]->isChecked()) fields.kind = ContactKindChoices()[i].kind;
  return fields;
}

void TcontactDetail::ShowFields(const TContactFields& fields) {
  for (int f = 0; f < kContactFieldCount; ++f) ShowFromStart(edits_[static_cast<size_t>(f)], Q(fields[f]));
  kind_ = fields.kind;
  // When choice matches no button's index, every button ends up unchecked.
  const int choice = ContactKindChoiceIndex(fields.kind);
  for (size_t i = 0; i < kinds_.size(); ++i) {
    // Unchecking needs the group's exclusivity off for a moment.
    kinds_[i]->setAutoExclusive(false);
    kinds_[i]->setChecked(static_cast<int>(i) == choice);
    kinds_[i]->setAutoExclusive(true);
  }
}

void TcontactDetail::UpdateButtons() {
  const TContactFields f = Fields();
  map_->setEnabled(CanShowOnMap(f[kFieldStreet], f[kFieldCity]));
  mail_->setEnabled(CanSendEmail(f[kFieldEmail]));
}

void TcontactDetail::initialize(const TContactRecord& contact) {
  ShowFields(ContactFieldsOf(contact));
  // The snapshot is taken from the boxes, not the record, so OpenRequested later compares text in
  // the same form the boxes give it.
  shown_ = Fields();
  contactID_ = contact.ID;
  // Clears an earlier request, so ClosedToOpenRecord reflects only this showing.
  openRequest_ = {-1, -1};
  attachments_->setEnabled(AttachmentsOpener() && contactID_ >= 0);
  const TContactHistoryContext& context = HistoryContext();
  // History needs a stored contact and both stores; otherwise the panel is hidden.
  const bool withHistory = contactID_ >= 0 && context.cars && context.records;
  bool shown = false;
  if (withHistory) {
    try {
      // VAT is read on each initialize because the callback may return changed settings. Without a
      // callback, default settings are used.
      const TVatSettings vat = context.vat ? context.vat() : TVatSettings{};
      history_->SetHistory(LoadCustomerHistory(*context.cars, *context.records, contactID_, vat));
      shown = true;
    } catch (const std::exception& e) {
      // A damaged store: the contact itself can still be edited.
      LogError(std::string("Historii zákazníka se nepodařilo načíst (") + e.what() + ").", false);
    }
  }
  // A missing context or a load failure clears the panel, so rows from a previous contact never
  // remain.
  if (!shown) history_->Clear();
  history_->setVisible(shown);
  // The larger size is used only with history. Without it, the window shrinks back to fit the
  // fields.
  if (shown) ResizeWithinScreen(this, 1180, 660);  // room for the history's rows
  else adjustSize();
}

void TcontactDetail::SetOpensRecords(bool opens) { history_->SetOpensRecords(opens); }

void TcontactDetail::OpenRequested(int32_t vehicleID, int32_t recordID) {
  // Once asked, the window is closing: a second request is not asked again.
  if (!HistoryContext().openRecord || openRequest_.first >= 0) return;
  // The window is modal: the records window can only be used once it is
  // closed, so what was typed here is saved or dropped as the user says.
  bool keep = false;
  const TContactFields now = Fields();
  // Only a difference in text or kind from the initialize snapshot triggers the question.
  if (now.text != shown_.text || now.kind != shown_.kind) {
    const TMsgAnswer answer = ShowMessage("Dotaz", "Údaje kontaktu byly změněny. Chcete je uložit?",
                                          TMsgIcon::Question, mbYesNoCancel, TMsgAnswer::Yes);
    // Cancel or a dismissed box leaves the window open with nothing requested.
    if (answer == TMsgAnswer::Cancel || answer == TMsgAnswer::None) return;
    keep = answer == TMsgAnswer::Yes;
  }
  // Set before done(), so ClosedToOpenRecord is already true when exec returns.
  openRequest_ = {vehicleID, recordID};
  // Yes closes with Accepted, so EditContact saves the fields; No or an unchanged contact closes
  // with Rejected and stores nothing.
  done(keep ? QDialog::Accepted : QDialog::Rejected);
}

void SetContactHistoryContext(TContactHistoryContext context) { HistoryContext() = std::move(context); }
const TContactHistoryContext& ContactHistoryContext() { return HistoryContext(); }

void SetContactAttachmentsOpener(std::function<void(int32_t)> opener) { AttachmentsOpener() = std::move(opener); }

void TcontactDetail::save(TContactRecord& contact) const { ApplyContactFields(Fields(), contact); }

void TcontactDetail::PasteFrom(const std::string& text) {
  // Parsing starts from the current fields, which FillContactFromText updates in place before they
  // are shown again.
  TContactFields fields = Fields();
  FillContactFromText(text, fields);
  ShowFields(fields);
}

bool EditContact(TContactRecord& contact, bool paste, QWidget* parent) {
  TcontactDetail dialog(parent);
  return EditContact(dialog, contact, paste);
}

bool EditContact(TcontactDetail& dialog, TContactRecord& contact, bool paste) {
  dialog.initialize(contact);
  if (paste) {
    QString text = QApplication::clipboard()->text();
    // An empty clipboard leaves the fields as initialize showed them.
    if (!text.isEmpty()) dialog.PasteFrom(text.toStdString());
  }
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted) dialog.save(contact);
  // Checked whether or not OK was chosen, since a No answer still closes the window to open the
  // record.
  if (dialog.ClosedToOpenRecord()) {
    // Once the caller has stored the contact and closed what it has open.
    const auto [vehicleID, recordID] = dialog.OpenRequest();
    // A zero-delay timer runs after exec has returned and the caller's current event is finished,
    // so the caller can store the contact first. The IDs are captured by value, and the hook is
    // looked up again at that time.
    QTimer::singleShot(0, qApp, [vehicleID, recordID] {
      if (HistoryContext().openRecord) HistoryContext().openRecord(vehicleID, recordID);
    });
  }
  return accepted;
}
