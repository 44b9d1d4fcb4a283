/*
 * Tests the contacts list window and the contact detail dialog over stores opened on the virtual
 * file system. The fixture adds three contacts in an order different from their surname order and
 * keeps their ids in ids, in the order they were added. Choose shows the list modally, so each
 * test queues its actions with WhenModal first, and nested WhenModal calls drive the detail dialog
 * opened from within the list. The recording notifier answers confirmation questions from its
 * script, and THistoryContextScope installs the context that the detail dialog's history panel
 * reads vehicles and records from.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QBrush>
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/DateText.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/catalogues/ContactDetail.h"
#include "ui/catalogues/ContactsForm.h"
#include "ui/catalogues/CustomerHistoryPanel.h"
#include "ui/common/BackgroundTableView.h"

namespace {

// Runs `action` on the next modal window once the event loop shows it.
void WhenModal(std::function<void(QWidget*)> action) {
  // The lambda keeps its own copy of action. When no modal window is active by the time the event
  // loop turns, nothing runs.
  QTimer::singleShot(0, [action] {
    if (QWidget* w = QApplication::activeModalWidget()) action(w);
  });
}

// Compares against a QString, so callers decode captions with Czech letters themselves with
// fromUtf8. Returns null when no caption matches.
QPushButton* Button(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

class ContactsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    // The phone numbers end in the current size of ids, 0 to 2, so no two contacts are alike. The
    // id is read only after AddContact succeeds, because that call is what fills c.ID.
    for (const char* name : {"Novák", "Černý", "Hájek"}) {
      TContactRecord c;
      InitContact(c);
      c.surname = name;
      c.phones = "602 000 00" + std::to_string(ids.size());
      ASSERT_TRUE(AddContact(*stores.customers, c));
      ids.push_back(c.ID);
    }
  }
  // Column 0 of the view's model, which holds the text the list shows for a contact.
  std::string ShownName(TcontactsForm& form, int row) {
    return form.View()->model()->index(row, 0).data().toString().toStdString();
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  std::vector<int32_t> ids;
};

}  // namespace

// Choose with an id opens the list as a chooser with that contact preselected, and returns the id
// selected when the window closes.
TEST_F(ContactsWindowTest, ChooserSearchAndManagement) {
  TcontactsForm form(*stores.customers, *stores.cars);
  int rows = -1, afterSearch = -1;
  int32_t selectedAtOpen = -2, selectedAfterSearch = -2;
  bool deleteEnabled = true;
  QString closeText;
  WhenModal([&](QWidget* w) {
    rows = form.RowCount();
    selectedAtOpen = form.SelectedID();
    deleteEnabled = Button(w, QString::fromUtf8("Odstranit kontakt"))->isEnabled();
    closeText = Button(w, "Vybrat") ? "Vybrat" : "?";
    // The lower-case search without diacritics still finds the third contact. A new search drops
    // the preselection, so SelectRow(0) is what selects the single remaining row.
    form.SearchBox()->setText("hajek");
    afterSearch = form.RowCount();
    selectedAfterSearch = form.SelectedID();
    form.SelectRow(0);
    static_cast<QDialog*>(w)->accept();
  });
  EXPECT_EQ(form.Choose(ids[0]), ids[2]);  // the row selected when the window closes
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(selectedAtOpen, ids[0]);
  EXPECT_FALSE(deleteEnabled);
  EXPECT_EQ(closeText, "Vybrat");
  EXPECT_EQ(afterSearch, 1);
  EXPECT_EQ(selectedAfterSearch, -1);  // a new search keeps no selection

  // Management: the search box starts empty again; the close box still
  // returns the selected row.
  WhenModal([&](QWidget* w) {
    // Choose(-2) opens the list for management: the search box is empty again, nothing is
    // preselected, and the closing button is Zavřít.
    rows = form.RowCount();
    deleteEnabled = Button(w, QString::fromUtf8("Odstranit kontakt"))->isEnabled();
    closeText = Button(w, QString::fromUtf8("Zavřít")) ? "Zavřít" : "?";
    // Rows sort by surname, so row 1 is ids[2]. Even a reject returns that selected row.
    form.SelectRow(1);
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(form.Choose(-2), ids[2]);  // Černý, Hájek, Novák
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(deleteEnabled);  // nothing selected yet
  EXPECT_EQ(closeText, QString::fromUtf8("Zavřít"));

  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(form.Choose(-2), -1);  // no row selected
}

// Rows start in ascending surname order, so row 0 is ids[1]. A click on the name header reverses
// the order, and the selection follows its contact to the last row.
TEST_F(ContactsWindowTest, HeaderClickSortsAndKeepsTheSelectedContact) {
  TcontactsForm form(*stores.customers, *stores.cars);
  std::vector<std::string> order;
  int32_t selected = -1;
  WhenModal([&](QWidget* w) {
    form.SelectRow(0);  // Černý
    // Emitting sectionClicked imitates a click without needing the header's screen position.
    emit form.View()->horizontalHeader()->sectionClicked(0);
    for (int r = 0; r < form.RowCount(); ++r) order.push_back(ShownName(form, r));
    selected = form.SelectedID();
    static_cast<QDialog*>(w)->accept();
  });
  form.Choose(-2);
  EXPECT_EQ(order, (std::vector<std::string>{"Novák", "Hájek", "Černý"}));
  EXPECT_EQ(selected, ids[1]);
}

// The new contact's fields come from the text on the clipboard. The postal code and city lines are
// joined into the city field: "602 00" and "Brno" become "602 00 Brno".
TEST_F(ContactsWindowTest, AddEditAndDeleteThroughTheWindow) {
  TcontactsForm form(*stores.customers, *stores.cars);
  std::vector<int32_t> changes;
  form.onContactChanged = [&](int32_t id) { changes.push_back(id); };
  QApplication::clipboard()->setText(QString::fromUtf8("Jméno: ACME s.r.o.\nPSČ: 602 00\nMěsto: Brno"));
  std::string pastedCompany, pastedCity;
  int32_t added = -1;
  std::string rowAfterEdit;
  int rowsAfterDelete = -1;
  // The single scripted Yes answers the delete question asked later.
  notifier.Script({TMsgAnswer::Yes});
  WhenModal([&](QWidget* list) {
    // Add: the detail window opens filled from the clipboard.
    WhenModal([&](QWidget* w) {
      auto* d = static_cast<TcontactDetail*>(w);
      pastedCompany = d->Edit(kFieldCompany)->text().toStdString();
      pastedCity = d->Edit(kFieldCity)->text().toStdString();
      d->Edit(kFieldSurname)->setText(QString::fromUtf8("Adámek"));
      d->accept();
    });
    form.AddContactCommand();
    // After the fixture's three contacts, the new one is expected to get id 4, and it is left
    // selected.
    added = form.SelectedID();

    // Edit the selected row: it keeps its place and shows the new text.
    const int row = form.List().RowOfID(added);
    WhenModal([&](QWidget* w) {
      auto* d = static_cast<TcontactDetail*>(w);
      d->Edit(kFieldSurname)->setText("Zikmund");
      d->accept();
    });
    form.EditSelected();
    // The list row joins the surname and the company with " - ", and the edited contact stays in
    // the row it had before the edit.
    rowAfterEdit = ShownName(form, row);

    // Delete it again.
    form.DeleteSelected();
    rowsAfterDelete = form.RowCount();
    static_cast<QDialog*>(list)->accept();
  });
  form.Choose(-2);
  EXPECT_EQ(pastedCompany, "ACME s.r.o.");
  EXPECT_EQ(pastedCity, "602 00 Brno");
  EXPECT_EQ(added, 4);
  EXPECT_EQ(rowAfterEdit, "Zikmund - ACME s.r.o.");
  EXPECT_EQ(rowsAfterDelete, 3);
  EXPECT_EQ(changes, (std::vector<int32_t>{4, 4, 4}));  // each change names the contact
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete tento kontakt smazat?");
  auto stored = LoadContacts(*stores.customers);
  EXPECT_EQ(stored.size(), 3u);  // added, changed and deleted in the store too
}

// Each edit is expected to keep its cursor at position 0 once shown, so the start of a long name
// is visible. processEvents lets the show finish first.
TEST_F(ContactsWindowTest, DetailShowsTheBeginningOfLongNames) {
  TContactRecord c;
  InitContact(c);
  c.surname = "Vlčková-Nepomucká-Hradečná-Šťastná-Přemyslovská";
  c.firstName = "Josefína Marie Anastázie Bohumila Kateřina";
  TcontactDetail detail;
  detail.initialize(c);
  detail.show();
  QApplication::processEvents();
  for (TContactField field : {kFieldSurname, kFieldFirstName}) {
    QLineEdit* edit = detail.Edit(field);
    EXPECT_EQ(edit->cursorPosition(), 0) << field;
    EXPECT_EQ(edit->text(), QString::fromStdString(field == kFieldSurname ? c.surname : c.firstName));
  }
}

// The field limits are read from the line edits. save copies the dialog's values into a separate
// record, the kind from the radio group included.
TEST_F(ContactsWindowTest, DetailOkCopiesBackAndStornoKeeps) {
  TContactRecord c;
  InitContact(c);
  c.surname = "Novák";
  c.kind = kContactSupplier;
  TcontactDetail detail;
  detail.initialize(c);
  EXPECT_EQ(detail.Edit(kFieldSurname)->maxLength(), 50);
  EXPECT_EQ(detail.Edit(kFieldIco)->maxLength(), 15);
  TContactRecord out;
  InitContact(out);
  detail.save(out);
  EXPECT_EQ(out.surname, "Novák");
  EXPECT_EQ(out.kind, kContactSupplier);

  // EditContact shows the dialog modally. Storno makes it return false and leave the record as it
  // was, even though every edit had been changed.
  WhenModal([](QWidget* w) {
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) e->setText(e->text() + "x");
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_FALSE(EditContact(c, false));
  EXPECT_EQ(c.surname, "Novák");
  EXPECT_EQ(c.firstName, "");
  WhenModal([](QWidget* w) {
    auto* d = static_cast<TcontactDetail*>(w);
    d->Edit(kFieldSurname)->setText("Svoboda");
    d->Edit(kFieldCompany)->setText("Firma");
    d->Edit(kFieldDic)->setText("CZ123");
    // Only the radio button captioned "Opravna" is checked. Afterwards the record has kind
    // kContactRepairShop and type 1.
    for (QRadioButton* r : w->findChildren<QRadioButton*>())
      if (r->text() == "Opravna") r->setChecked(true);
    d->accept();
  });
  EXPECT_TRUE(EditContact(c, false));
  EXPECT_EQ(c.surname, "Svoboda");
  EXPECT_EQ(c.company, "Firma");
  EXPECT_EQ(c.dic, "CZ123");
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.kind, kContactRepairShop);

  // A kind none of the choices has: no choice checked, the code kept.
  c.kind = 9;
  WhenModal([](QWidget* w) {
    for (QRadioButton* r : w->findChildren<QRadioButton*>()) EXPECT_FALSE(r->isChecked());
    static_cast<QDialog*>(w)->accept();
  });
  EXPECT_TRUE(EditContact(c, false));
  EXPECT_EQ(c.kind, 9);
}

namespace {

// The program's history context over the test's stores, recording what it
// is asked to open.
struct THistoryContextScope {
  // Each (car, record) pair that the history panel asked to open, in the order the requests
  // arrived.
  std::vector<std::pair<int32_t, int32_t>> opened;
  // The context reads vehicles and records from the test stores and uses fixed VAT settings.
  // openRecord is recorded instead of opening anything.
  explicit THistoryContextScope(TStoreSet& stores) {
    TContactHistoryContext c;
    c.cars = stores.cars.get();
    c.records = stores.records.get();
    c.vat = [] { return TVatSettings{false, 21}; };
    c.openRecord = [this](int32_t car, int32_t record) { opened.emplace_back(car, record); };
    SetContactHistoryContext(std::move(c));
  }
  // Installs an empty context, so later tests start without one.
  ~THistoryContextScope() { SetContactHistoryContext({}); }
};

}  // namespace

// Each record is loaded and saved again to set work 400 and material 100. Only the record flagged
// unpaid counts, so the unpaid column shows 400 + 100 as "500,00", with a decimal comma.
TEST_F(ContactsWindowTest, UnpaidColumnAndHistoryOpenTheChosenRecord) {
  THistoryContextScope context(stores);
  // Both contacts get a car, but only this one gets records, so the second contact owes nothing
  // and its column stays empty.
  const int32_t car = AddTestVehicle(stores, "1A2 3456", ids[0]);  // Novák
  AddTestVehicle(stores, "5B5 5555", ids[1]);
  const int32_t owed = AddTestRecord(stores, car, kKindDone, EncodeDate(2025, 3, 1), "Brzdy", kFlagUnpaid);
  const int32_t paid = AddTestRecord(stores, car, kKindDone, EncodeDate(2024, 3, 1), "Olej");
  for (int32_t id : {owed, paid}) {
    Tzaznam r;
    ASSERT_TRUE(stores.records->LoadCarRecord(id, r));
    r.db.priceWrk = 400;
    r.db.priceMat = 100;
    ASSERT_TRUE(stores.records->SaveCarRecord(r));
  }

  TcontactsForm form(*stores.customers, *stores.cars);
  std::string novakOwes, cernyOwes, header;
  int jobRows = -1, vehicleRows = -1;
  bool historyShown = false, markedRed = false;
  std::string totals;
  WhenModal([&](QWidget*) {
    const int row = form.List().RowOfID(ids[0]);
    novakOwes = form.View()->model()->index(row, kContactColUnpaid).data().toString().toStdString();
    cernyOwes = form.View()->model()->index(form.List().RowOfID(ids[1]), kContactColUnpaid).data().toString().toStdString();
    header = form.View()->model()->headerData(kContactColUnpaid, Qt::Horizontal).toString().toStdString();
    form.SelectRow(row);
    WhenModal([&](QWidget* w) {
      auto* d = static_cast<TcontactDetail*>(w);
      historyShown = d->History()->isVisible();
      jobRows = d->History()->JobRowCount();
      vehicleRows = d->History()->Vehicles()->model()->rowCount();
      const QVariant colour = d->History()->Jobs()->model()->index(0, 2).data(Qt::ForegroundRole);
      // The unpaid job's column 2 is painted in the red QColor(0xC0, 0, 0).
      markedRed = colour.value<QBrush>().color() == QColor(0xC0, 0, 0);
      totals = d->History()->TotalsLabel()->text().toStdString();
      d->History()->OpenJobRow(0);  // the newest: the unpaid one
    });
    // EditSelected opens the detail dialog for the selected contact. Opening a job from its
    // history closes the dialog and the list, while the open request itself waits in the event
    // queue.
    form.EditSelected();
  });
  form.Choose(-2);  // the list closes with the contact window
  EXPECT_EQ(header, "Nezaplaceno");
  EXPECT_EQ(novakOwes, "500,00");
  EXPECT_EQ(cernyOwes, "");  // owes nothing
  EXPECT_TRUE(historyShown);
  EXPECT_EQ(jobRows, 2);
  EXPECT_EQ(vehicleRows, 2);  // "all vehicles" and the one car
  EXPECT_TRUE(markedRed);
  EXPECT_NE(totals.find("nezaplaceno: 1 zakázka, 500,00"), std::string::npos) << totals;
  EXPECT_TRUE(context.opened.empty());  // only once the windows are closed
  QApplication::processEvents();
  EXPECT_EQ(context.opened, (std::vector<std::pair<int32_t, int32_t>>{{car, owed}}));
}

// When the list is a chooser, opening a job from the history leaves the dialog open and requests
// nothing.
TEST_F(ContactsWindowTest, HistoryAsksBeforeDroppingChangesAndNeverOpensFromTheChooser) {
  THistoryContextScope context(stores);
  const int32_t car = AddTestVehicle(stores, "1A2 3456", ids[0]);
  const int32_t job = AddTestRecord(stores, car, kKindDone, EncodeDate(2025, 3, 1), "Brzdy");
  TcontactsForm form(*stores.customers, *stores.cars);

  // The chooser: a double click in the history does not close anything.
  bool stillOpen = false;
  // The list opens with the first contact preselected, so EditSelected shows that contact.
  WhenModal([&](QWidget* list) {
    WhenModal([&](QWidget* w) {
      auto* d = static_cast<TcontactDetail*>(w);
      d->History()->OpenJobRow(0);
      stillOpen = d->isVisible();
      d->reject();
    });
    form.EditSelected();
    static_cast<QDialog*>(list)->reject();
  });
  form.Choose(ids[0]);
  EXPECT_TRUE(stillOpen);
  QApplication::processEvents();
  EXPECT_TRUE(context.opened.empty());

  // A changed contact: "Storno" stays, "Ano" stores the change and opens.
  TContactRecord c;
  ASSERT_TRUE(LoadContact(stores.customers.get(), ids[0], c));
  // Two scripted answers. Cancel to the first open keeps the dialog and the edit. Yes to the
  // second stores the changed surname in c and then requests the job.
  notifier.Script({TMsgAnswer::Cancel, TMsgAnswer::Yes});
  bool afterCancel = false;
  WhenModal([&](QWidget* w) {
    auto* d = static_cast<TcontactDetail*>(w);
    d->Edit(kFieldSurname)->setText("Nováková");
    d->History()->OpenJobRow(0);
    afterCancel = d->isVisible();
    d->History()->OpenJobRow(0);
  });
  EXPECT_TRUE(EditContact(c, false));
  EXPECT_TRUE(afterCancel);
  EXPECT_EQ(c.surname, "Nováková");
  EXPECT_EQ(notifier.shown.back().text, "Údaje kontaktu byly změněny. Chcete je uložit?");
  QApplication::processEvents();
  EXPECT_EQ(context.opened, (std::vector<std::pair<int32_t, int32_t>>{{car, job}}));

  // A contact not stored yet has no history.
  TContactRecord fresh;
  InitContact(fresh);
  bool freshHistory = true;
  // A record that only went through InitContact has not been stored yet.
  WhenModal([&](QWidget* w) {
    freshHistory = static_cast<TcontactDetail*>(w)->History()->isVisible();
    static_cast<QDialog*>(w)->reject();
  });
  EditContact(fresh, false);
  EXPECT_FALSE(freshHistory);
}
