/*
 * Drives the document windows (invoice, simplified tax document, job sheet, receipt) and the
 * document register through their real dialogs, on the fixture's data folder with shipped data
 * installed. Each modal dialog is reached by queuing a callback with WhenModal before the blocking
 * call (EditInvoice, EditContract, EditReceipt). The callback then runs inside the dialog's own
 * event loop, checks named child widgets and closes the dialog with a button. When a refused input
 * keeps a dialog open, the same step function queues itself again before clicking, so its second
 * pass runs in the still-open dialog. The fixture's recording notifier and desktop capture
 * messages and opened files, which the assertions read once the dialog has returned.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "documents/DocumentBuilder.h"
#include "documents/DocumentStore.h"
#include "servicebook/Stores.h"
#include "storage/FileSystemSetup.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/StoreFixtures.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/DialogParts.h"
#include "ui/common/ExecAndWaitForm.h"
#include "ui/common/QtDates.h"
#include "ui/common/TimeLineEdit.h"
#include "ui/documents/ContractForm.h"
#include "ui/documents/DocumentListForm.h"
#include "ui/documents/InvoiceForm.h"

namespace {

// With GARVEL_SCREENSHOTS set, the window is saved there as a picture.
void Screenshot(QWidget* w, const char* name) {
  // When the variable is unset nothing happens, so ordinary runs write no pictures.
  if (const char* dir = std::getenv("GARVEL_SCREENSHOTS")) {
    // Pending layout and paint events are handled first, so the grab shows the window as laid out
    // rather than as first created.
    QApplication::processEvents();
    w->grab().save(QString(dir) + "/" + name + ".png");
  }
}

// Runs `action` on the modal window once the event loop shows it.
void WhenModal(std::function<void(QWidget*)> action) {
  // A zero-delay timer fires only when control reaches an event loop, which here is the loop of
  // the modal dialog the caller opens next. If no modal widget is active at that moment, the
  // action is skipped silently; the tests' flags and counters catch that.
  QTimer::singleShot(0, [action] {
    if (QWidget* w = QApplication::activeModalWidget()) action(w);
  });
}

template <typename T>
T* Child(QWidget* w, const char* name) {
  // A missing widget is recorded as a non-fatal failure naming it, and the null result is handed
  // back to the caller.
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

class TDocumentWindowsTest : public TDocumentTest {
 protected:
  // TestApplication comes first so a QApplication exists before the fixture or any window needs
  // one.
  void SetUp() override {
    TestApplication();
    TDocumentTest::SetUp();
    InstallShippedData();
    InitVehicle(vehicle);
    vehicle.manufacturer = "Škoda";
    vehicle.tag = "1A1 1111";
    InitContact(customer);
    customer.surname = "Veselý";
    // The record carries two items, an activity and a material, so the documents built from it
    // have lines to show and total.
    record = RecordWithItems({Item(kItemActivity, 200, 1.5, "Seřízení"), Item(kItemMaterial, 250, 4, "Svíčka")});
  }
  // Passed to every Edit* call in the tests; record also receives the issued document numbers.
  Tautomobil vehicle;
  TContactRecord customer;
  Tzaznam record;
};

TEST_F(TDocumentWindowsTest, InvoiceWindowFollowsThePaymentMethodAndIssues) {
  bool checked = false;
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Vytvořit fakturu"));
    EXPECT_TRUE(Child<QLabel>(w, "lbNoInvoice")->isVisibleTo(w));
    EXPECT_FALSE(Child<QPushButton>(w, "sbShow")->isVisibleTo(w));
    // The number offered for the first invoice, with its length limit of 31 characters.
    EXPECT_EQ(Child<QLineEdit>(w, "edNumber")->text(), "20260001");
    EXPECT_EQ(Child<QLineEdit>(w, "edNumber")->maxLength(), 31);
    EXPECT_TRUE(Child<QCheckBox>(w, "chbProform")->isVisibleTo(w));
    EXPECT_FALSE(Child<QCheckBox>(w, "chbIncludeSignature")->isEnabled());
    QDateEdit* created = Child<QDateEdit>(w, "dateCreated");
    QDateEdit* maturity = Child<QDateEdit>(w, "dateMaturity");
    QWidget* bank = Child<QLineEdit>(w, "edBank");
    EXPECT_FALSE(bank->isVisibleTo(w));
    // Events are processed so the layout settles before the height is measured; cashHeight is the
    // baseline with the bank fields hidden.
    QApplication::processEvents();
    const int cashHeight = w->height();
    Child<QRadioButton>(w, "rbTransaction")->click();
    QApplication::processEvents();
    EXPECT_GT(w->height(), cashHeight + 60);  // the bank fields
    // Switching to transfer sets maturity 14 days after the creation date.
    EXPECT_EQ(maturity->date(), created->date().addDays(14));
    EXPECT_TRUE(bank->isVisibleTo(w));
    // Moving the creation date back 3 days moves maturity back with it, keeping the 14-day term.
    created->setDate(created->date().addDays(-3));  // the term stays 14 days
    EXPECT_EQ(maturity->date(), created->date().addDays(14));
    Child<QPushButton>(w, "sbUseAccount1")->click();
    EXPECT_EQ(Child<QLineEdit>(w, "edAccountNr")->text(), "987654321/0300");
    Screenshot(w, "invoice");
    Child<QRadioButton>(w, "rbCash")->click();
    // Cash has no term: maturity equals the creation date.
    EXPECT_EQ(maturity->date(), created->date());
    EXPECT_FALSE(bank->isVisibleTo(w));
    QApplication::processEvents();
    // A 2-pixel tolerance over the cash baseline allows for rounding in the layout.
    EXPECT_LE(w->height(), cashHeight + 2);  // no blank space where they were
    Child<QRadioButton>(w, "rbTransaction")->click();
    // Typed as "155"; the reopened window shows it as "155,00".
    Child<QLineEdit>(w, "edTransactionFee")->setText("155");
    checked = true;
    // BitBtn1 accepts and BitBtn2 cancels; EditInvoice returns true only on acceptance.
    Child<QPushButton>(w, "BitBtn1")->click();
  });
  // The last argument chooses the document: 0 gives the invoice window, 1 the simplified tax
  // document window.
  EXPECT_TRUE(EditInvoice(nullptr, vehicle, customer, record, 0));
  EXPECT_TRUE(checked);
  EXPECT_EQ(record.db.invoiceNrText, "20260001");
  EXPECT_TRUE(Exists("invoice/20260001.html"));
  // After issuing, the PDF next to the stored HTML is opened through the desktop.
  EXPECT_EQ(desktop.documents.back(), Dir() + "invoice/20260001.PDF");

  // Reopened: the issued number, the transfer and the exact fee.
  WhenModal([&](QWidget* w) {
    EXPECT_TRUE(Child<QLabel>(w, "lbInvoiceCreated")->isVisibleTo(w));
    EXPECT_EQ(Child<QLabel>(w, "lbInvoiceNumber")->text(), "20260001");
    EXPECT_TRUE(Child<QRadioButton>(w, "rbTransaction")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(w, "edTransactionFee")->text(), "155,00");
    Child<QPushButton>(w, "BitBtn2")->click();
  });
  // Cancelling a reopened invoice returns false.
  EXPECT_FALSE(EditInvoice(nullptr, vehicle, customer, record, 0));

  // A simplified tax document has no proforma.
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Vytvořit zjednodušený daňový doklad"));
    EXPECT_FALSE(Child<QCheckBox>(w, "chbProform")->isVisibleTo(w));
    Child<QPushButton>(w, "BitBtn2")->click();
  });
  // Type 1 is the simplified tax document, whose window hides the proforma box.
  EXPECT_FALSE(EditInvoice(nullptr, vehicle, customer, record, 1));
}

// A non-number in "items per page" is refused with a message and the window stays open; cancelling
// on the second showing leaves no number issued.
TEST_F(TDocumentWindowsTest, WrongInputKeepsTheWindowOpen) {
  int shown = 0;
  std::function<void(QWidget*)> step = [&](QWidget* w) {
    ++shown;
    if (shown == 1) {
      Child<QLineEdit>(w, "edItemsPerPage")->setText("mnoho");
      // Queued before the click, because the refusal keeps the dialog's loop running and the next
      // showing must be handled inside it.
      WhenModal(step);
      Child<QPushButton>(w, "BitBtn1")->click();
    } else {
      Child<QPushButton>(w, "BitBtn2")->click();
    }
  };
  WhenModal(step);
  EXPECT_FALSE(EditInvoice(nullptr, vehicle, customer, record, 0));
  // Two showings: the refused one and the one cancelled.
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Nesprávná hodnota \"Položek na stránku\"");
  // Cancelling after a refusal issues no number.
  EXPECT_EQ(record.db.invoiceNrText, "");
}

// Typing into a time field replaces the time shown.
void TypeTime(QWidget* w, const char* name, const char* text) {
  TTimeLineEdit* time = Child<TTimeLineEdit>(w, name);
  // Waiting for the window to be active makes the focus and the typed keys go to it.
  EXPECT_TRUE(QTest::qWaitForWindowActive(w));
  time->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(time, text);
}

TEST(TimeLineEdit, ReadsWhatAWorkshopTypes) {
  const std::pair<const char*, QTime> cases[] = {
      {"8:30", QTime(8, 30)}, {"8.30", QTime(8, 30)}, {"830", QTime(8, 30)}, {"1645", QTime(16, 45)},
      {"16", QTime(16, 0)},   {"8:5", QTime(8, 5)},   {"", QTime(0, 0)},      {"24:00", QTime()},
      {"8:60", QTime()},      {"x", QTime()}};
  // Traced cases: "830" reads as 8:30 and "1645" as 16:45, "16" is a whole hour, "" is midnight,
  // and "24:00", "8:60" and "x" give an invalid QTime.
  for (const auto& [text, time] : cases) EXPECT_EQ(TTimeLineEdit::ParseTime(text), time) << text;
}

TEST_F(TDocumentWindowsTest, JobSheetTotalHidesThePrices) {
  int shown = 0;
  std::function<void(QWidget*)> step = [&](QWidget* w) {
    ++shown;
    if (shown == 1) {
      EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Vytvořit zakázkový list"));
      QLineEdit* work = Child<QLineEdit>(w, "edExpectedWorkPrice");
      EXPECT_TRUE(work->isVisibleTo(w));
      // An expected total price hides the separate expected work price field.
      Child<QLineEdit>(w, "edExpectedPrice")->setText("4500");
      EXPECT_FALSE(work->isVisibleTo(w));
      TypeTime(w, "timeOvertaken", "8:30");
      TypeTime(w, "timeExpectedFinish", "25");  // no hour of a day: refused, the window stays
      Screenshot(w, "contract");
      // Queued before the OK click below, which is refused because of "25" and so leaves the
      // dialog open for the second pass.
      WhenModal(step);
    } else {
      TypeTime(w, "timeExpectedFinish", "1600");
    }
    // Clicked in both passes: the first is refused, the second accepted.
    Child<QPushButton>(w, "btnOK")->click();
  };
  WhenModal(step);
  EXPECT_TRUE(EditContract(nullptr, vehicle, customer, record));
  EXPECT_EQ(shown, 2);
  ASSERT_FALSE(notifier.shown.empty());
  EXPECT_EQ(notifier.shown[0].text, "Nesprávná hodnota \"Předpokládané ukončení opravy\"");
  // The first job sheet gets number "1".
  EXPECT_EQ(record.db.contractNrText, "1");
  const std::string stored = ReadData("contracts/1.html");
  // Values are stored between PARAM_BEGIN and PARAM_END markers in the saved HTML; the times
  // appear with seconds, as " 8:30:00" and " 16:00:00".
  EXPECT_NE(stored.find("<!--PARAM_BEGIN(%EXPECTED_PRICE%)-->4500<!--PARAM_END-->"), std::string::npos);
  EXPECT_NE(stored.find(" 8:30:00<!--PARAM_END-->"), std::string::npos);
  EXPECT_NE(stored.find(" 16:00:00<!--PARAM_END-->"), std::string::npos);

  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Vytvořit příjmový doklad"));
    EXPECT_EQ(Child<QLineEdit>(w, "edNumber")->text(), "1");
    Child<QPushButton>(w, "btnOK")->click();
  });
  // The receipt window offers number "1" and stores receipts/1.html.
  EXPECT_TRUE(EditReceipt(nullptr, vehicle, customer, record));
  EXPECT_TRUE(Exists("receipts/1.html"));
}

TEST_F(TDocumentWindowsTest, RegisterFiltersAndDeletes) {
  // Three invoices dated 02.03.2026, 15.11.2025 and 10.01.2026; only the first has a PDF beside
  // it.
  WriteData("invoice/20260001.html", "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->02.03.2026<!--PARAM_END-->"
                                     "<!--PARAM_BEGIN(%LABEL%)-->Oprava<!--PARAM_END-->");
  WriteFileBytes(Dir() + "invoice/20260001.PDF", "%PDF");
  WriteData("invoice/20250040.html", "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->15.11.2025<!--PARAM_END-->");
  WriteData("invoice/20260009.html", "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->10.01.2026<!--PARAM_END-->");
  TfInvoiceList list;
  list.Fill("invoice", "Seznam faktur");
  EXPECT_EQ(list.windowTitle(), "Seznam faktur");
  // The default range 1/2026 to 3/2026 holds two of them; widening the start to 11/2025 brings in
  // the third.
  EXPECT_EQ(list.FromBox()->currentText(), "1/2026");
  EXPECT_EQ(list.ToBox()->currentText(), "3/2026");
  ASSERT_EQ(list.Model().rowCount(), 2);
  list.FromBox()->setCurrentText("11/2025");
  EXPECT_EQ(list.Model().rowCount(), 3);
  list.Model().sort(0, Qt::AscendingOrder);
  // In ascending number order the 2025 invoice comes first.
  EXPECT_EQ(list.Model().Row(0)->number, "20250040");
  Screenshot(&list, "register");

  QTreeView* view = Child<QTreeView>(&list, "lvInvoices");
  // Descending puts 20260009 at row 0, which is then selected and deleted after a scripted Yes.
  list.Model().sort(0, Qt::DescendingOrder);
  view->setCurrentIndex(list.Model().index(0, 0));
  notifier.Script({TMsgAnswer::Yes});
  list.DeleteSelected();
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete smazat dokument s číslem 20260009?");
  EXPECT_EQ(list.Model().rowCount(), 2);
  EXPECT_FALSE(Exists("invoice/20260009.html"));
  // Another month range does not bring the deleted document back.
  list.FromBox()->setCurrentText("12/2025");
  list.FromBox()->setCurrentText("11/2025");
  ASSERT_EQ(list.Model().rowCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(list.Model().Row(i)->number, "20260009");

  // Row 0 is now 20260001, the only invoice with a PDF, which OpenSelected opens.
  view->setCurrentIndex(list.Model().index(0, 0));
  list.OpenSelected();
  EXPECT_EQ(desktop.documents.back(), Dir() + "invoice/20260001.PDF");
}

// What a tool tip shows: Qt renders one that looks like markup.
QString TipAsShown(const QString& tip) {
  // Text that Qt would not take for markup is shown as is; otherwise it is rendered through
  // QTextDocument to get the visible text.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// Names and labels with markup characters are shown in tool tips as typed.
TEST(PlainToolTip, ShowsTheTextAsItIs) {
  // Cases include a bare ampersand, tags, an entity, an address in angle brackets and leading
  // spaces before a tag.
  for (const char* text : {"Novák & spol.", "<b>Novák</b>", "  <i>Auto servis", "Firma &lt;ABC&gt;",
                           "Jan Novák <jan@firma.cz>", "<table><tr><td>x", "Škoda Octavia 1.9 TDI"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TipAsShown(PlainToolTip(QString::fromUtf8(text))), QString::fromUtf8(text));
  }
}

// The invoice register with its money: columns, sorting, the sum of what is
// listed, and the records marked paid or unpaid from it.
TEST_F(TDocumentWindowsTest, RegisterShowsMoneyAndMarksRecordsPaid) {
  TStoreSet stores;
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  const int32_t car = AddTestVehicle(stores, "1A2 3456");
  // Three records for one car: a done service marked unpaid, a done service and a plan.
  const int32_t unpaid = AddTestRecord(stores, car, kKindDone, EncodeDate(2026, 3, 1), "a", kFlagUnpaid);
  const int32_t paid = AddTestRecord(stores, car, kKindDone, EncodeDate(2026, 3, 2), "b");
  const int32_t plan = AddTestRecord(stores, car, kKindPlan, EncodeDate(2026, 4, 2), "c");
  vehicle.ID = car;
  vehicle.tag = "1A2 3456";
  std::filesystem::create_directories(Dir() + "invoice");
  // Writes one invoice for a single-item record at the given price and payment method into the
  // invoice folder.
  auto issue = [&](const char* number, int32_t recordId, double price, uint8_t payment) {
    TDocumentInfo info;
    LoadDocumentInfo(info, "");
    info.DocumentNumber = number;
    info.PaymentMethod = payment;
    Tzaznam r = RecordWithItems({Item(kItemActivity, price, 1, "Práce")}, recordId);
    r.db.carID = car;
    ASSERT_TRUE(WriteDocument(BuildDocumentText(InvoiceTemplates(), r, customer, vehicle, info),
                              VirtualFile(std::string("invoice\\") + number + ".html")));
  };
  issue("20260001", unpaid, 1000, pmTransfer);  // 1210,00
  issue("20260002", paid, 100, pmCash);         // 121,00
  issue("20260003", plan, 40, pmCard);          // 48,40 -> 48,00
  const std::string typedName = customer.surname;
  // Swapped in only for the fourth invoice and restored after it.
  customer.surname = "<b>Veselý</b> & syn";  // markup typed as a name
  issue("20260004", 9999, 10, pmCash);          // its record is gone: 12,00
  customer.surname = typedName;

  int paidChanged = 0;
  // paidChanged counts how often the list reports a change of paid marks.
  TfInvoiceList list(TDocumentListContext{.stores = &stores, .paidChanged = [&] { ++paidChanged; }}, nullptr);
  list.Fill("invoice", "Seznam faktur");
  TDocumentListModel& m = list.Model();
  ASSERT_EQ(m.rowCount(), 4);
  // Descending total order: 1 210,00, 121,00, 48,00, 12,00.
  m.sort(dlcTotal, Qt::DescendingOrder);
  auto cell = [&](int row, int column) { return m.data(m.index(row, column), Qt::DisplayRole).toString(); };
  EXPECT_EQ(cell(0, dlcNumber), "20260001");
  EXPECT_EQ(cell(0, dlcCustomer), QString::fromUtf8("Veselý"));
  EXPECT_EQ(cell(0, dlcPlate), "1A2 3456");
  EXPECT_EQ(cell(0, dlcPayment), QString::fromUtf8("převodem"));
  // The thousands separator is a no-break space.
  EXPECT_EQ(cell(0, dlcTotal), QString::fromUtf8("1\u00A0210,00"));
  EXPECT_EQ(cell(0, dlcPaid), "ne");
  EXPECT_EQ(cell(1, dlcPaid), "ano");
  EXPECT_EQ(cell(2, dlcNumber), "20260003");
  EXPECT_EQ(cell(2, dlcPaid), "");  // a plan is neither
  EXPECT_EQ(cell(3, dlcTotal), "12,00");
  ASSERT_NE(cell(3, dlcCustomer).indexOf("<b>"), -1);
  EXPECT_EQ(TipAsShown(m.data(m.index(3, dlcCustomer), Qt::ToolTipRole).toString()), cell(3, dlcCustomer));
  // 1210 + 121 + 48 + 12 = 1391 in all, of which 1210 is unpaid.
  EXPECT_EQ(list.SumLabel()->text(),
            QString::fromUtf8("Dokladů: 4   Celkem: 1\u00A0391,00 Kč   z toho nezaplaceno: 1\u00A0210,00 Kč"));
  m.sort(dlcPaid, Qt::AscendingOrder);
  EXPECT_EQ(cell(3, dlcNumber), "20260001");  // unpaid last
  Screenshot(&list, "register-money");

  // Every document selected: what has a performed service is marked, the
  // rest is named with the reason; the unpaid view is told once.
  list.List()->selectAll();
  // One call marks two documents and refuses two, yet paidChanged rises by one and a single
  // message lists the refusals.
  list.MarkSelected(true);
  EXPECT_EQ(paidChanged, 1);
  EXPECT_EQ(PaidStateOf(*stores.records, car, unpaid), TPaidState::Paid);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text,
            "Tyto doklady nebylo možné označit jako zaplacené:\n\n"
            "20260003: zaplacení se eviduje jen u provedeného servisu\n"
            "20260004: záznam, pro který byl doklad vystaven, už neexistuje\n");
  // With nothing unpaid left, the unpaid part drops out of the sum label.
  EXPECT_EQ(list.SumLabel()->text(), QString::fromUtf8("Dokladů: 4   Celkem: 1\u00A0391,00 Kč"));

  // One selected, marked unpaid again; the list follows its sort.
  m.sort(dlcNumber, Qt::AscendingOrder);
  list.List()->clearSelection();
  list.List()->setCurrentIndex(m.index(1, 0));
  // Row 1 in number order is 20260002, now marked unpaid, so the unpaid part reads 121,00.
  list.MarkSelected(false);
  EXPECT_EQ(paidChanged, 2);
  EXPECT_EQ(PaidStateOf(*stores.records, car, paid), TPaidState::Unpaid);
  EXPECT_EQ(PaidStateOf(*stores.records, car, unpaid), TPaidState::Paid);
  EXPECT_EQ(cell(1, dlcPaid), "ne");
  EXPECT_NE(list.SumLabel()->text().indexOf(QString::fromUtf8("z toho nezaplaceno: 121,00 Kč")), -1);

  // A sorted list keeps the selection on its documents (marking paid
  // re-sorts too): a command acts on what was chosen, not on what took
  // its row.
  m.sort(dlcNumber, Qt::AscendingOrder);
  list.List()->clearSelection();
  list.List()->setCurrentIndex(m.index(1, 0));  // 20260002, unpaid
  // Descending order is 20260004, 03, 02, 01, so the selected 20260002 moves to row 2 and
  // selection and current index follow it.
  m.sort(dlcNumber, Qt::DescendingOrder);
  const QModelIndexList chosen = list.List()->selectionModel()->selectedRows();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0].row(), 2);
  EXPECT_EQ(list.List()->currentIndex().row(), 2);
  const size_t shownBefore = notifier.shown.size();
  list.MarkSelected(true);
  // 20260002 belongs to a done service, so nothing is refused.
  EXPECT_EQ(notifier.shown.size(), shownBefore);  // nothing refused
  EXPECT_EQ(PaidStateOf(*stores.records, car, paid), TPaidState::Paid);
  list.MarkSelected(false);
  EXPECT_EQ(PaidStateOf(*stores.records, car, paid), TPaidState::Unpaid);

  // A store open for reading only refuses with its reason.
  stores.writeRefusal = "Soubor db_records.dat je poškozený; do databáze nelze zapisovat.";
  // With writeRefusal set, marking shows that text and leaves the paid state unchanged.
  list.MarkSelected(true);
  EXPECT_EQ(notifier.shown.back().text, stores.writeRefusal);
  EXPECT_EQ(PaidStateOf(*stores.records, car, paid), TPaidState::Unpaid);

  // Job sheets have no money columns.
  list.Fill("contracts", "Seznam zakázkových listů");
  // Job sheets hide the total column and the sum label.
  EXPECT_TRUE(list.List()->isColumnHidden(dlcTotal));
  EXPECT_FALSE(list.SumLabel()->isVisibleTo(&list));
}

// "Exportovat ISDOC…": the listed or the selected documents into the chosen
// folder; what cannot be exported is named with its reason, never counted.
TEST_F(TDocumentWindowsTest, RegisterExportsIsdocAndNamesWhatItRefused) {
  TStoreSet stores;
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  const int32_t car = AddTestVehicle(stores, "1A2 3456");
  AZaznamy set;
  Tzaznam job = RecordWithItems({Item(kItemActivity, 500, 1, "Servis"), Item(kItemMaterial, 300, 2, "Olej")});
  job.db.carID = car;
  // ID -1 saves as a new record; set.back() afterwards holds the ID the store gave it.
  job.db.ID = -1;  // a new record
  set.push_back(job);
  ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
  job = set.back();
  ASSERT_TRUE(stores.cars->LoadCar(car, vehicle));
  std::filesystem::create_directories(Dir() + "invoice");
  auto issue = [&](const char* number, const Tzaznam& r) {
    TDocumentInfo info;
    LoadDocumentInfo(info, "");
    info.DocumentNumber = number;
    ASSERT_TRUE(WriteDocument(BuildDocumentText(InvoiceTemplates(), r, customer, vehicle, info),
                              VirtualFile(std::string("invoice\\") + number + ".html")));
  };
  issue("20260001", job);
  Tzaznam gone = job;
  // The second invoice points at a record that does not exist, so its export is refused.
  gone.db.ID = 9999;  // a record the store never held
  issue("20260002", gone);

  std::vector<std::string> asked;
  std::string answer = Dir() + "isdoc";
  std::filesystem::create_directories(answer);
  // Fields are given by position; the fourth is the folder chooser, called with the folder used
  // last and answering with the folder to export to.
  TDocumentListContext context{&stores, {}, {}, [&](QWidget*, const std::string& last) {
                                 asked.push_back(last);
                                 return answer;
                               }};
  TfInvoiceList list(context, nullptr);
  list.Fill("invoice", "Seznam faktur");
  QPushButton* button = Child<QPushButton>(&list, "btnIsdoc");
  EXPECT_TRUE(button->isVisibleTo(&list));
  EXPECT_EQ(button->text(), QString::fromUtf8("&Exportovat ISDOC…"));
  Screenshot(&list, "register-isdoc");

  // Nothing selected: every listed document.
  button->click();
  // With no selection both listed invoices are tried; one is written and the message reads "1 z 2"
  // and names the refused one on its own line.
  EXPECT_TRUE(Exists("isdoc/faktura-20260001.isdoc"));
  EXPECT_FALSE(Exists("isdoc/faktura-20260002.isdoc"));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Upozornění");
  EXPECT_EQ(notifier.shown[0].text.rfind("Soubory ISDOC uložené do složky " + answer + ": 1 z 2.", 0), 0u)
      << notifier.shown[0].text;
  EXPECT_NE(notifier.shown[0].text.find("\n20260002: "), std::string::npos) << notifier.shown[0].text;

  // The selected one only; the folder chosen last is offered again.
  std::filesystem::remove(Dir() + "isdoc/faktura-20260001.isdoc");
  list.Model().sort(dlcNumber, Qt::AscendingOrder);
  list.List()->setCurrentIndex(list.Model().index(0, 0));
  button->click();
  // The second click asks again and is offered the folder answered the first time.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], answer);
  EXPECT_TRUE(Exists("isdoc/faktura-20260001.isdoc"));
  EXPECT_EQ(notifier.shown.back().caption, "Hotovo");
  // With nothing refused the caption is "Hotovo" and only the count is given.
  EXPECT_EQ(notifier.shown.back().text, "Soubory ISDOC uložené do složky " + answer + ": 1.");

  // No folder chosen: nothing done, nothing said.
  answer.clear();
  button->click();
  // An empty answer stops the export: no file and no new message.
  EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST_F(TDocumentWindowsTest, WaitWindowEndsWithTheProgram) {
  TQtProgramRunner runner;
  // The program's output and exit code are returned once it ends while the wait window is shown.
  TProgramRun run = runner.Run("/bin/sh", {"-c", "sleep 0.3; echo hotovo"}, "", true);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "hotovo\n");

  // Closing the window gives up waiting and stops the program.
  WhenModal([](QWidget* w) { QTimer::singleShot(200, w, [w] { w->close(); }); });
  // The window is closed after 200 ms, so the run started but did not end.
  run = runner.Run("sleep", {"30"}, "", true);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.ended);
}

}  // namespace
