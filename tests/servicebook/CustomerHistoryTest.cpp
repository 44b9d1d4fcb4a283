/*
 * Tests the customer history built from stores on the virtual file system. The history holds an
 * owner's vehicles, the performed jobs, the documents, and the totals, along with the unpaid sums
 * per customer. The fixture fixes price rounding, opens empty stores and adds two owners. `Add`
 * appends one priced record to a vehicle's stored set and returns the ID the save gave it.
 * Expected amounts follow from VAT at 21 %, applied to material always and to labour unless the
 * record is flagged otherwise.
 */
#include <gtest/gtest.h>

#include <limits>

#include "servicebook/CustomerHistory.h"
#include "servicebook/Stores.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"

namespace {

const TDateTime kDay = EncodeDate(2025, 6, 10);

class CustomerHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Price rounding is set before any price is computed, because every expected sum below depends
    // on it.
    SetPriceRounding(TPriceRounding{true, 1});
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    novak = AddTestOwner(stores, "Novák", "novak@example.cz");
    other = AddTestOwner(stores, "Černý", "cerny@example.cz");
  }
  // A record with prices, flags and document numbers, stored with the
  // vehicle's others; its ID.
  int32_t Add(int32_t car, int32_t kind, TDateTime date, const std::string& text, float labour, float material,
              uint32_t flags = 0, int32_t invoiceNr = -1, const std::string& contractText = "") {
    // Loads the vehicle's existing records so that saving the whole set keeps them; the save fills
    // in the new record's ID in `set.back()`.
    AZaznamy set;
    stores.records->LoadCarRecords(car, set);
    Tzaznam r = TestRecord(car, kind, date, -1, text);
    r.db.priceWrk = labour;
    r.db.priceMat = material;
    r.db.flags = flags;
    r.db.invoiceNr = invoiceNr;
    r.db.contractNrText = contractText;
    set.push_back(r);
    EXPECT_TRUE(stores.records->SaveCarRecords(car, set));
    return set.back().db.ID;
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  int32_t novak = -1, other = -1;
};

}  // namespace

TEST_F(CustomerHistoryTest, VehiclesJobsDocumentsAndSums) {
  const int32_t octavia = AddTestVehicle(stores, "2B2 2222", novak);
  const int32_t fabia = AddTestVehicle(stores, "1A1 1111", novak);
  const int32_t foreign = AddTestVehicle(stores, "9Z9 9999", other);
  Tautomobil archived;
  ASSERT_TRUE(stores.cars->LoadCar(fabia, archived));
  archived.archived = kArchivedMark;
  archived.model = "Fabia";
  ASSERT_TRUE(stores.cars->SaveCar(archived));

  // Paid job with invoice 2025001: (1000 + 500) × 1.21 = 1815.
  const int32_t paid = Add(octavia, kKindDone, kDay - 100, "Výměna oleje", 1000, 500, 0, 2025001);
  // Labour without VAT, unpaid.
  const int32_t unpaid = Add(octavia, kKindDone, kDay - 10, "Brzdy", 1000, 500, kFlagUnpaid | kFlagNoLaborVAT);
  // Labour -1 is "no price" (text style): only the material counts.
  const int32_t noLabour = Add(fabia, kKindDone, kDay - 50, "Světla", -1, 100, kFlagUnpaid);
  // The order carries the job-sheet number "ZL-7" as text, and its invoice number stays -1.
  const int32_t order = Add(octavia, kKindOrder, kDay + 5, "Pneu", 400, 0, 0, -1, "ZL-7");
  Add(octavia, kKindPlan, kDay + 30, "STK", 0, 0);
  Add(foreign, kKindDone, kDay - 1, "Cizí", 5000, 0, kFlagUnpaid);

  const TVatSettings vat{true, 21};
  const TCustomerHistory h = LoadCustomerHistory(*stores.cars, *stores.records, novak, vat);
  ASSERT_EQ(h.vehicles.size(), 2u);
  // Vehicles are sorted by plate, so "1A1 1111" comes before "2B2 2222".
  EXPECT_EQ(h.vehicles[0].plate, "1A1 1111");  // by plate
  EXPECT_EQ(h.vehicles[0].makeModel, "Škoda Fabia");
  EXPECT_TRUE(h.vehicles[0].archived);
  EXPECT_EQ(h.vehicles[1].lastServiceText, DateText(kDay - 10));  // the latest job, not the order
  EXPECT_EQ(h.vehicles[0].lastServiceText, DateText(kDay - 50));

  // Only performed jobs, newest first, priced as the unpaid view prices them.
  ASSERT_EQ(h.jobs.size(), 3u);
  EXPECT_EQ(h.jobs[0].recordID, unpaid);
  // With labour exempt from VAT: 1000 + 500 × 1.21 = 1605.
  EXPECT_EQ(h.jobs[0].price, 1000 + 605);
  EXPECT_TRUE(h.jobs[0].unpaid);
  EXPECT_EQ(h.jobs[0].text, "Brzdy");
  EXPECT_EQ(h.jobs[0].vehicle, "2B2 2222");
  EXPECT_EQ(h.jobs[1].recordID, noLabour);
  // Labour of -1 is left out: 100 × 1.21 = 121.
  EXPECT_EQ(h.jobs[1].price, 121);
  EXPECT_EQ(h.jobs[2].recordID, paid);
  EXPECT_EQ(h.jobs[2].price, 1815);
  EXPECT_FALSE(h.jobs[2].unpaid);
  EXPECT_EQ(h.jobs[2].dateText, DateText(kDay - 100));

  // Documents of any record with a number: the order's job sheet too.
  ASSERT_EQ(h.documents.size(), 2u);
  EXPECT_EQ(h.documents[0].recordID, order);
  EXPECT_EQ(h.documents[0].kind, "Zakázkový list");
  EXPECT_EQ(h.documents[0].number, "ZL-7");
  EXPECT_EQ(h.documents[0].total, 0);  // an order is no job yet
  EXPECT_EQ(h.documents[1].kind, "Faktura");
  EXPECT_EQ(h.documents[1].number, "2025001");
  EXPECT_EQ(h.documents[1].total, 1815);

  // A second argument of -1 takes all vehicles; a vehicle ID limits the totals to that vehicle.
  const THistoryTotals all = HistoryTotals(h, -1);
  EXPECT_EQ(all.jobs, 3);
  // 1605 + 121 + 1815 = 3541.
  EXPECT_EQ(all.total, 1605 + 121 + 1815);
  EXPECT_EQ(all.unpaidJobs, 2);
  EXPECT_EQ(all.unpaid, 1605 + 121);
  EXPECT_EQ(all.documents, 2);
  const THistoryTotals one = HistoryTotals(h, fabia);
  EXPECT_EQ(one.jobs, 1);
  EXPECT_EQ(one.unpaid, 121);
  EXPECT_EQ(one.documents, 0);
  SetCurrencyText("Kč");
  EXPECT_EQ(HistoryTotalsText(all), "Zakázek: 3, celkem 3541,00 Kč; nezaplaceno: 2 zakázky, 1726,00 Kč");
  // For a vehicle ID with no records, everything is zero and the unpaid part is left out of the
  // text.
  EXPECT_EQ(HistoryTotalsText(HistoryTotals(h, 999)), "Zakázek: 0, celkem 0,00 Kč");
  SetCurrencyText("kč");

  // The contact list's column: every customer's unpaid jobs, and no one
  // else's; a vehicle without owner owes nobody's money.
  const int32_t ownerless = AddTestVehicle(stores, "0N0 0000");
  Add(ownerless, kKindDone, kDay, "Bez majitele", 300, 0, kFlagUnpaid);
  const auto sums = UnpaidByCustomer(*stores.cars, *stores.records, vat);
  // Only the two owners appear, and the ownerless vehicle's 300 counts for nobody.
  EXPECT_EQ(sums.size(), 2u);
  EXPECT_EQ(sums.at(novak), 1605 + 121);
  // The other owner's unpaid labour with VAT: 5000 × 1.21 = 6050.
  EXPECT_EQ(sums.at(other), 6050);

  // Without VAT the plain amounts.
  EXPECT_EQ(HistoryTotals(LoadCustomerHistory(*stores.cars, *stores.records, novak, {false, 21}), -1).unpaid,
            1500 + 100);
  // An owner ID of -1 yields no vehicles.
  EXPECT_TRUE(LoadCustomerHistory(*stores.cars, *stores.records, -1, vat).vehicles.empty());
}

TEST_F(CustomerHistoryTest, PaidAndDamagedAmountsOweNothing) {
  const int32_t car = AddTestVehicle(stores, "1A1 1111", novak);
  Add(car, kKindDone, kDay, "Zaplaceno", 800, 0);
  // A NaN labour and a negative material price on an unpaid job; the flagged order is not a job at
  // all.
  Add(car, kKindDone, kDay, "Poškozená cena", std::numeric_limits<float>::quiet_NaN(), -50, kFlagUnpaid);
  Add(car, kKindOrder, kDay, "Objednávka s příznakem", 900, 0, kFlagUnpaid);
  // Default VAT settings, and no customer owes anything.
  EXPECT_TRUE(UnpaidByCustomer(*stores.cars, *stores.records, {}).empty());
  const TCustomerHistory h = LoadCustomerHistory(*stores.cars, *stores.records, novak, {});
  ASSERT_EQ(h.jobs.size(), 2u);
  EXPECT_EQ(HistoryTotals(h, -1).unpaidJobs, 1);  // listed as unpaid, for nothing
  EXPECT_EQ(HistoryTotals(h, -1).unpaid, 0);
  // Both jobs share a date; the record added later comes first, and its damaged price gives empty
  // text.
  EXPECT_EQ(h.jobs[0].priceText, "");  // the newer record first
}
