// Our users' desktop writes "1,5" where printf and strtod follow the locale.
// An activity list goes the whole way under that locale: encoded, stored as a
// record and read back, opened in the editor and saved, sent in an exchange
// file and read from it, priced on an invoice whose parameters are read back.
// Every number must arrive as it left.
#include <gtest/gtest.h>

#include "documents/InvoiceForm.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeFormat.h"
#include "servicebook/RecordEditor.h"
#include "servicebook/RecordList.h"
#include "servicebook/Stores.h"
#include "storage/RealFileSystem.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ScopedLocale.h"

namespace {

TActRecord Line(uint8_t type, float price, float count, float purchase, const char* text) {
  TActRecord a;
  a.itemType = type;
  a.price = price;
  a.count = count;
  a.purchasePrice = purchase;
  a.text = text;
  a.color = type == kItemActivity ? kDefaultActivityColor : 0xA08000;
  return a;
}

void ExpectSameLines(const TActRecordList& got, const TActRecordList& sent) {
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, sent[i].text);
    EXPECT_EQ(got[i].price, sent[i].price) << i;
    EXPECT_EQ(got[i].count, sent[i].count) << i;
    EXPECT_EQ(got[i].purchasePrice, sent[i].purchasePrice) << i;
    EXPECT_EQ(got[i].showOnInvoice, sent[i].showOnInvoice) << i;
  }
}

class TCommaLocaleTest : public TDocumentTest {
 protected:
  void SetUp() override {
    TDocumentTest::SetUp();
    InstallShippedData();
  }
};

}  // namespace

TEST_F(TCommaLocaleTest, ActivityListRecordExchangeFileAndInvoiceKeepTheirNumbers) {
  TScopedLocale czech("cs_CZ.UTF-8");
  ASSERT_TRUE(czech.DecimalComma()) << "cs_CZ.UTF-8 is not installed (scripts/install-deps.sh generates it)";

  TActRecordList sent = {Line(kItemActivity, 200.5f, 1.5f, 150.25f, "Výměna oleje"),
                         Line(kItemMaterial, 99.9f, 2.25f, 80, "Olej 5W-30"),
                         Line(kItemActivity, 350, 0.75f, 0, "Seřízení"),
                         Line(kItemMaterial, 12.5f, 4, 0, "Drobný materiál")};
  sent[3].showOnInvoice = false;

  // The encoded form has full stops, never the locale's comma.
  const std::string encoded = EncodeActivities(sent);
  EXPECT_NE(encoded.find("\x03" "200.500\x03" "1.500\x03" "150.250\x02"), std::string::npos);
  EXPECT_EQ(encoded.find(','), std::string::npos);
  TActRecordList decoded;
  ASSERT_TRUE(DecodeActivities(encoded, decoded));
  ExpectSameLines(decoded, sent);
  EXPECT_EQ(ActivitiesOneLine(kKindDone, 0, encoded, TVatSettings{}), "Výměna oleje; ; Seřízení; ; ");

  // Stored and read back as a record: the "Úkony" column shows the list.
  TTempDir db;
  CRealFileSystem real;
  TStoreSet stores;
  TStoreOpenOptions options;
  options.showMessages = false;
  ASSERT_TRUE(OpenStores(stores, real, db.Path(), options));
  Tautomobil vehicle;
  InitVehicle(vehicle);
  vehicle.tag = "1A2 3456";
  vehicle.manufacturer = "Škoda";
  vehicle.model = "Fabia";
  stores.cars->CreateCar(vehicle, "");
  ASSERT_GE(vehicle.ID, 0);
  AZaznamy set(1);
  InitRecord(set[0], vehicle.ID, kKindDone);
  set[0].db.date = EncodeDate(2026, 3, 1);
  set[0].db.km = 120500;
  set[0].db.priceWrk = 563;
  set[0].db.priceMat = 274.78f;
  set[0].description = encoded;
  ASSERT_TRUE(stores.records->SaveCarRecords(vehicle.ID, set));
  AZaznamy loaded;
  ASSERT_TRUE(stores.records->LoadCarRecords(vehicle.ID, loaded));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].description, encoded);
  EXPECT_EQ(RecordListText(loaded[0], TVatSettings{}), "Výměna oleje; ; Seřízení; ; ");

  // Opened in the editor, unlocked, the km changed and saved: the list stays.
  TRecordEditor editor;
  editor.OpenExisting(loaded[0], true);
  ASSERT_TRUE(editor.ListStyle());
  ExpectSameLines(editor.Lines(), sent);
  editor.Unlock();
  editor.fields.km = "121000";
  editor.MarkChanged();
  ASSERT_TRUE(editor.Confirm());
  editor.WriteRecord(loaded[0]);
  EXPECT_EQ(loaded[0].description, encoded);
  EXPECT_EQ(loaded[0].db.km, 121000);
  EXPECT_EQ(loaded[0].db.priceMat, 275);  // 2.25 × 99.90 + 4 × 12.50, rounded
  stores.CloseAll();

  // Sent in an exchange file and read from it.
  TExchangeExport what;
  what.vehicle = &vehicle;
  what.records = {{0, &loaded[0]}};
  const std::string file = BuildExchangeDocument(what);
  EXPECT_NE(file.find("<priceMat>275,00</priceMat>"), std::string::npos);
  const TDeserializedData data = ReadExchangeDocument(C_XMLDocument::FromText(file).GetRoot());
  ASSERT_EQ(data.Records.size(), 1u);
  const Tzaznam received = data.Records[0].record.ToRecord();
  EXPECT_EQ(received.description, encoded);
  EXPECT_EQ(received.db.priceMat, 275);

  // Priced on an invoice; its fee parameters come back as they were typed.
  TContactRecord customer;
  InitContact(customer);
  TInvoiceFormState s = OpenInvoiceForm(received, 0);
  s.feePct = "1,5";
  s.fee = "10,25";
  Tzaznam invoiced = received;
  ASSERT_TRUE(IssueInvoice(s, vehicle, customer, invoiced, false).done);
  const std::string html = ReadData("invoice/" + s.number + ".html");
  for (const char* shown : {"Výměna oleje", "Olej 5W-30", "Seřízení", "200,50", "99,90", "2,25", "300,75"})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  EXPECT_EQ(html.find("Drobný materiál"), std::string::npos);
  const TInvoiceFormState again = OpenInvoiceForm(invoiced, 0);
  EXPECT_EQ(again.feePct, "1,50");
  EXPECT_EQ(again.fee, "10,25");
}
