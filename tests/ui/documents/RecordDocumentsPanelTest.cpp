/*
 * Tests the document panel of the records window: issuing an invoice or a contract for a record
 * through its modal dialog, and how the panel's buttons and labels and the stored record follow.
 * The fixture opens the stores on the virtual file system and creates one vehicle with one record.
 * It then builds a TAutoForm with stub contact services plus the document services. A test opens
 * the form, queues a dialog answer with WhenModal, then clicks a document button. Questions the
 * window asks are answered in advance through the inherited notifier's script, and results are
 * read back from the record store.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "documents/DocumentRecords.h"
#include "documents/RecordDocuments.h"
#include "servicebook/Stores.h"
#include "tests/support/DocumentFixture.h"
#include "tests/ui/TestApplication.h"
#include "ui/documents/DocumentServices.h"
#include "ui/servicebook/AutoForm.h"

namespace {

// Runs the action on whichever modal widget is active when the event loop next turns. Queued with
// a zero timer just before the click that opens a dialog, it fires inside that dialog's own loop.
// If no modal widget is up by then, the action is dropped.
void WhenModal(std::function<void(QWidget*)> action) {
  QTimer::singleShot(0, [action] {
    if (QWidget* w = QApplication::activeModalWidget()) action(w);
  });
}

class TRecordDocumentsPanelTest : public TDocumentTest {
 protected:
  // TestApplication comes first so a QApplication exists before any widget. The vehicle is created
  // before its record so the record can carry the vehicle's ID.
  void SetUp() override {
    TestApplication();
    TDocumentTest::SetUp();
    InstallShippedData();
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    Tautomobil v;
    InitVehicle(v);
    v.tag = "3C4 5678";
    v.manufacturer = "Ford";
    stores.cars->CreateCar(v, "");
    car = v.ID;
    // One record with a single activity item priced 200. Its store ID is read back from the vector
    // once SaveCarRecords has assigned it.
    AZaznamy records = {RecordWithItems({Item(kItemActivity, 200, 1.5, "Geometrie")}, -1)};
    records[0].db.carID = car;
    ASSERT_TRUE(stores.records->SaveCarRecords(car, records));
    recordID = records[0].db.ID;
  }
  void TearDown() override {
    stores.CloseAll();
    TDocumentTest::TearDown();
  }
  // Builds a fresh window over the same stores, so each call sees only what is stored; the
  // struck-out check below relies on this. The contact services find, choose and edit nothing.
  // addRecord writes a known description so a new record can be recognised once it is stored.
  std::unique_ptr<TAutoForm> OpenForm() {
    TRecordWindowServices s;
    s.readContact = [](int32_t, TContactRecord&) { return false; };
    s.saveContact = [](TContactRecord&) { return true; };
    s.chooseContact = [](QWidget*, int32_t) { return -1; };
    s.editContact = [](QWidget*, TContactRecord&) { return false; };
    s.composeEmail = [](const std::string&, const std::string&) {};
    s.addRecord = [](QWidget*, const Tautomobil&, Tzaznam& r, int32_t) {
      r.description = "Žárovka";
      return true;
    };
    // The document services are added to s before the form is made from it.
    AddDocumentServices(s);
    auto form = std::make_unique<TAutoForm>(*stores.cars, *stores.records, s);
    EXPECT_TRUE(form->Open(car));
    // Record 0 is the only stored record; selecting it ties the document panel to it.
    form->SelectRecord(0);
    return form;
  }
  // Reads the record as the store holds it, not the copy the open window keeps in memory.
  Tzaznam StoredRecord() {
    Tzaznam r;
    stores.records->LoadCarRecord(recordID, r);
    return r;
  }
  TStoreSet stores;
  int32_t car = -1, recordID = -1;
};

TEST_F(TRecordDocumentsPanelTest, AnIssuedNumberReachesTheStoredRecordAtOnce) {
  auto form = OpenForm();
  QToolButton* create = form->DocumentButton(rdInvoice, 0);
  // Before a number exists, only button 0 (issue) is shown; buttons 1 and 2 appear once a number
  // is issued.
  EXPECT_FALSE(create->isHidden());
  EXPECT_TRUE(form->DocumentButton(rdInvoice, 1)->isHidden());
  EXPECT_TRUE(form->DocumentButton(rdInvoice, 2)->isHidden());

  // Ticks the proforma box and confirms with BitBtn1; the caption then reads as a proforma
  // invoice.
  WhenModal([](QWidget* w) {
    w->findChild<QCheckBox*>("chbProform")->setChecked(true);
    w->findChild<QPushButton*>("BitBtn1")->click();
  });
  create->click();
  EXPECT_EQ(form->DocumentLabel(rdInvoice)->text(), "20260001");
  EXPECT_EQ(form->DocumentCaption(rdInvoice)->text(), QString::fromUtf8("Proforma faktura:"));
  EXPECT_TRUE(form->DocumentButton(rdInvoice, 0)->isHidden());
  EXPECT_FALSE(form->DocumentButton(rdInvoice, 1)->isHidden());
  EXPECT_FALSE(form->DocumentButton(rdInvoice, 2)->isHidden());
  // The window still counts as modified, although the number is already in the store.
  EXPECT_TRUE(form->Modified());
  // Stored already: leaving the window without saving keeps the number.
  EXPECT_EQ(StoredRecord().db.invoiceNrText, "20260001");

  // Button 2 opens the issued document; the base fixture's desktop records the path it was asked
  // to open.
  form->DocumentButton(rdInvoice, 2)->click();
  EXPECT_EQ(desktop.documents.back(), Dir() + "invoice/20260001.PDF");

  // A document that has gone is shown struck out.
  std::remove((Dir() + "invoice/20260001.html").c_str());
  // Reopening reads the document folder again. With the HTML gone, the invoice label is struck out
  // and its open button is hidden. The contract label, never issued, is not struck out.
  form = OpenForm();
  EXPECT_TRUE(form->DocumentLabel(rdInvoice)->font().strikeOut());
  EXPECT_TRUE(form->DocumentButton(rdInvoice, 2)->isHidden());
  EXPECT_FALSE(form->DocumentLabel(rdContract)->font().strikeOut());
}

TEST_F(TRecordDocumentsPanelTest, ANewRecordIsStoredBeforeItsDocument) {
  auto form = OpenForm();
  // A record added in the window and not saved yet.
  form->NovyZaznamClick(kKindDone);
  // The added record sits at index 1 with a negative ID until it is stored.
  ASSERT_EQ(form->Records().size(), 2u);
  ASSERT_LT(form->Records()[1].db.ID, 0);
  form->SelectRecord(1);
  // Yes answers the window's question whether to store the record first; btnOK then confirms the
  // contract dialog.
  notifier.Script({TMsgAnswer::Yes});
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("btnOK")->click(); });
  form->DocumentButton(rdContract, 0)->click();
  // Storing gave the record a non-negative ID, under which the contract number and the scripted
  // description are found.
  ASSERT_GE(form->Records()[1].db.ID, 0);
  Tzaznam stored;
  ASSERT_TRUE(stores.records->LoadCarRecord(form->Records()[1].db.ID, stored));
  EXPECT_EQ(stored.db.contractNrText, "1");
  EXPECT_EQ(stored.description, "Žárovka");
  EXPECT_EQ(notifier.shown.at(0).caption, "Dotaz");

  // A second document of the same record, then the window left by "Storno":
  // both numbers stay with the stored record.
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("BitBtn1")->click(); });
  form->DocumentButton(rdInvoice, 0)->click();
  // The invoice is issued, but the window still holds changes; the Yes below answers the question
  // asked on closing.
  ASSERT_TRUE(form->Modified());
  notifier.Script({TMsgAnswer::Yes});
  form->close();
  ASSERT_TRUE(stores.records->LoadCarRecord(form->Records()[1].db.ID, stored));
  EXPECT_EQ(stored.db.contractNrText, "1");
  EXPECT_EQ(stored.db.invoiceNrText, "20260001");
}

// A document made from changes that are not stored would disagree with the
// record once the changes are dropped: the window asks to save first.
TEST_F(TRecordDocumentsPanelTest, AChangedRecordIsStoredBeforeItsDocument) {
  auto form = OpenForm();
  // Changes the first activity's price in the window's copy only, since the store keeps the old
  // price until the question is answered. It then reselects record 0 so the panel follows the
  // changed record.
  auto changePrice = [&](float price) {
    ASSERT_TRUE(form->ChangeRecord(recordID, [price](Tzaznam& r) {
      TActRecordList items;
      ASSERT_TRUE(DecodeActivities(r.description, items));
      items[0].price = price;
      r.description = EncodeActivities(items);
    }));
    form->SelectRecord(0);
  };
  // Unchanged: no question.
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("btnOK")->click(); });
  form->DocumentButton(rdContract, 0)->click();
  // With nothing held for the record, no question is asked and the contract gets number 1 at once.
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_EQ(StoredRecord().db.contractNrText, "1");

  // Changed and "Ne": nothing is issued, nothing stored.
  changePrice(300);
  // No to the save-first question stops the invoice before any number is taken or any file is
  // written.
  notifier.Script({TMsgAnswer::No});
  form->DocumentButton(rdInvoice, 0)->click();
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Dotaz");
  EXPECT_NE(notifier.shown[0].text.find("nejsou uloženy"), std::string::npos);
  EXPECT_FALSE(Exists("invoice/20260001.html"));
  EXPECT_EQ(StoredRecord().db.invoiceNrText, "");
  EXPECT_EQ(StoredRecord().description.find("300"), std::string::npos);

  // "Ano": the change is stored and the invoice says what the record says.
  notifier.Script({TMsgAnswer::Yes});
  // Yes stores the change, and BitBtn1 then confirms the invoice dialog. The stored description
  // equals the window's, and the HTML has 300,00 Kč and no trace of the old 200,00 Kč.
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("BitBtn1")->click(); });
  form->DocumentButton(rdInvoice, 0)->click();
  const Tzaznam stored = StoredRecord();
  EXPECT_EQ(stored.db.invoiceNrText, "20260001");
  EXPECT_EQ(stored.description, form->Records()[0].description);
  const std::string html = ReadData("invoice/20260001.html");
  EXPECT_NE(html.find("<!--PARAM_BEGIN(%ITEM_PRICE%)-->300,00 Kč<!--PARAM_END-->"), std::string::npos);
  EXPECT_EQ(html.find("200,00 Kč"), std::string::npos);

  // Changed vehicle data count too.
  ASSERT_EQ(notifier.shown.size(), 2u);
  Tautomobil vehicle = form->Vehicle();
  // DocumentSubjectsStored compares the record and the vehicle with the stores; a vehicle that
  // differs only in its tag already counts as not stored.
  EXPECT_TRUE(DocumentSubjectsStored(*stores.records, *stores.cars, stored, vehicle));
  vehicle.tag = "1A1 1111";
  EXPECT_FALSE(DocumentSubjectsStored(*stores.records, *stores.cars, stored, vehicle));
}

}  // namespace
