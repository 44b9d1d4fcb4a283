#pragma once
// "Kontakt": the detail window of one contact. It edits a copy of the record
// and leaves storing it to its caller; what OK stores is decided by the core
// (ContactFields.h).

#include <QDialog>
#include <array>
#include <functional>

#include "catalogues/ContactFields.h"
#include "storage/Activities.h"

class QLineEdit;
class TCustomCarDb;
class TCustomRecDb;
class TCustomerHistoryPanel;
class QPushButton;
class QRadioButton;

class TcontactDetail : public QDialog {
  Q_OBJECT

 public:
  explicit TcontactDetail(QWidget* parent = nullptr);
  void initialize(const TContactRecord& contact);
  void save(TContactRecord& contact) const;
  // Fills the fields from clipboard text (only for a new contact).
  void PasteFrom(const std::string& text);

  // The values of the boxes and the checked kind.
  TContactFields Fields() const;
  QLineEdit* Edit(TContactField field) { return edits_[static_cast<size_t>(field)]; }

  // The history of the contact shown (hidden for a contact not stored yet,
  // or without the program's stores).
  TCustomerHistoryPanel* History() { return history_; }
  // Whether a double click in the history may close the window and open a
  // records window (not while the contact list chooses an owner).
  void SetOpensRecords(bool opens);
  // The last close was to open a record from the history: the vehicle and
  // the record (-1: none) asked for. Until the window is next initialized.
  bool ClosedToOpenRecord() const { return openRequest_.first >= 0; }
  std::pair<int32_t, int32_t> OpenRequest() const { return openRequest_; }

 private:
  void ShowFields(const TContactFields& fields);
  void UpdateButtons();
  void OpenRequested(int32_t vehicleID, int32_t recordID);

  std::array<QLineEdit*, kContactFieldCount> edits_{};
  std::array<QRadioButton*, 4> kinds_{};
  uint16_t kind_ = kContactCustomer;  // kept when no choice has its code
  QPushButton* map_ = nullptr;
  QPushButton* mail_ = nullptr;
  QPushButton* attachments_ = nullptr;
  int32_t contactID_ = -1;
  TContactFields shown_;  // as initialize showed them, to tell a change
  TCustomerHistoryPanel* history_ = nullptr;
  std::pair<int32_t, int32_t> openRequest_{-1, -1};
};

// Where the history panel and the "Nezaplaceno" column of the contact list
// read from, and how a records window is opened (the program sets it once
// its stores and windows exist; without it neither is shown).
struct TContactHistoryContext {
  TCustomCarDb* cars = nullptr;
  TCustomRecDb* records = nullptr;
  std::function<TVatSettings()> vat;  // the settings may change while running
  // Opens the vehicle's records window and selects the record (-1: none).
  std::function<void(int32_t vehicleID, int32_t recordID)> openRecord;
};
void SetContactHistoryContext(TContactHistoryContext context);
const TContactHistoryContext& ContactHistoryContext();

// "Zobrazit přílohy" opens the attachments of the contact through this (the
// program sets it once the attachments window exists). Without it, and for
// a contact not stored yet, the button stays disabled.
void SetContactAttachmentsOpener(std::function<void(int32_t contactID)> opener);

// Shows the detail window on the record; OK copies the fields back and gives
// true; "Storno" and the close box give false and leave the record unchanged.
// With `paste` and text on the clipboard the fields are filled from it first.
// When the window was closed to open a record from the history, the
// context's openRecord is called once the current event is done.
bool EditContact(TContactRecord& contact, bool paste, QWidget* parent = nullptr);
// The same in a detail window kept by the caller.
bool EditContact(TcontactDetail& window, TContactRecord& contact, bool paste);
