/*
 * Tests the vehicle list: building rows and their texts from car records, filtering by service
 * period, archive flag and search, sorting by column, and keeping rows current when vehicles or
 * owners change. The fixture creates car and customer stores in virtual files, adds five cars each
 * with its own contact, and loads the list with a clock that reads the fixture's today, so tests
 * can move the date. Several tests draw the line between what the list reads again from the stores
 * (Load, Reload, changes of period or archive box) and what it only works on from its in-memory
 * copy (search keystrokes, column sorting, RefreshVehicle and RefreshOwner calls). Vehicle removal
 * with its dialogs, plate comparison and the info texts are also covered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "catalogues/ContactRecord.h"
#include "shell/VehicleInfoText.h"
#include "shell/VehicleList.h"
#include "shell/VehicleRemoval.h"
#include "storage/RecDb.h"
#include "storage/CarDb.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Service dates in the fixture are given relative to this day so the period filters have fixed
// results.
const TDateTime kToday = EncodeDate(2024, 6, 15);

// A lastService of 0 stands for a vehicle never serviced; ownerName is set directly so row tests
// need no customer store.
Tautomobil Car(int32_t id, const std::string& make, const std::string& model, const std::string& tag, int year,
               int month, TDateTime lastService, const std::string& owner = "") {
  Tautomobil v;
  InitVehicle(v);
  v.ID = id;
  v.manufacturer = make;
  v.model = model;
  v.tag = tag;
  v.year = year;
  v.month = month;
  v.lastService = lastService;
  v.ownerName = owner;
  return v;
}

// Reads the first four bytes of an encoded contact in host byte order; the fixture reads the
// contact's ID there after CreateRecord.
int32_t DecodeInt32Of(const std::string& r) {
  int32_t v;
  std::memcpy(&v, r.data(), 4);
  return v;
}

class VehicleListTest : public ::testing::Test {
 protected:
  // The customer store is created with an encoded default contact as its template record.
  void SetUp() override {
    cars.Create("<username>");
    TContactRecord def;
    InitContactDefault(def);
    std::string bytes(kContactWidth, '\0');
    EncodeContact(def, reinterpret_cast<uint8_t*>(bytes.data()));
    customers.Create(VirtualFile("db_customers.dat"), kContactWidth, bytes, "<username>", "CUS");
    // Created in this order the cars get IDs 1 to 5: Škoda serviced 3 days ago, Ford 400 days ago
    // with year 0, Opel never, Audi yesterday, BMW 10 days ago.
    for (Tautomobil v : {Car(0, "Škoda", "Octavia", "1A2 3456", 2005, 0, kToday - 3, "Novák"),
                         Car(0, "Ford", "Focus", "2B3-4567", 0, 5, kToday - 400, "Černý"),
                         Car(0, "Opel", "Astra", "3C4 5678", 2004, 1, 0, "Adam"),
                         Car(0, "Audi", "A4", "4D5 6789", 2004, 12, kToday - 1, "Chalupa"),
                         Car(0, "BMW", "320", "5E6 7890", 2003, 0, kToday - 10, "Hájek")})
    {
      TContactRecord c;
      InitContact(c);
      c.surname = v.ownerName;
      std::string rec(kContactWidth, '\0');
      EncodeContact(c, reinterpret_cast<uint8_t*>(rec.data()));
      customers.CreateRecord(rec, "");
      v.ownerID = DecodeInt32Of(rec);
      cars.CreateCar(v, "");
    }
    // The clock lambda reads today at each call, so changing today later moves the list's notion
    // of the current day.
    list.Load(cars, &customers, [this] { return today; });
  }
  // Rewrites the contact in the store only; the list is not told.
  void RenameContact(int32_t id, const std::string& surname) {
    std::string bytes;
    ASSERT_TRUE(customers.ReadRecord(id, bytes));
    TContactRecord c;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
    c.surname = surname;
    EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
    ASSERT_TRUE(customers.WriteRecord(bytes));
  }
  // Starts from the list's current filter so only the search text changes.
  void Search(const std::string& text) {
    TVehicleFilter f = list.Filter();
    f.search = text;
    list.SetFilter(f);
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const TVehicleRow& r : list.Rows()) ids.push_back(r.vehicleID);
    return ids;
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TCustomCarDb cars;
  TCustomDb customers;
  TVehicleList list;
  TDateTime today = kToday;
};

}  // namespace

// Tags run plate, make and model, engine, owner, month/year, ID padded to four digits, ISO
// last-service date, owner ID and VIN; an unknown tag gives "Chyba".
TEST(VehicleRow, ValuesOfEveryTag) {
  Tautomobil v = Car(7, "Škoda", "Fabia", "1A2 3456", 2004, 3, EncodeDate(2024, 1, 5), "Novák, Jan");
  v.subtype = "Combi";
  v.engine = "1.2";
  v.vin = "TMB";
  v.ownerID = 12;
  TVehicleRow row = MakeVehicleRow(v);
  const char* want[] = {"1A2 3456", "Škoda Fabia Combi", "1.2", "Novák, Jan", "3/2004", "0007", "2024-01-05", "12", "TMB"};
  for (int tag = 0; tag < kTagCount; ++tag) EXPECT_EQ(row.Value(tag), want[tag]) << tag;
  EXPECT_EQ(row.Value(42), "Chyba");
  std::vector<std::string> captions;
  for (const TVehicleColumn& c : InitialVehicleColumns()) captions.push_back(c.caption);
  // The initial column order differs from the tag order, starting with the owner.
  EXPECT_EQ(captions, (std::vector<std::string>{"Majitel", "Značka, typ", "Motor", "Rok výroby", "RZ", "ID",
                                                "Posl.servis", "customerID", "VIN"}));
}

// Each part is cut to its limit in characters, whatever its length in bytes;
// the numbers and dates keep their widths.
TEST(VehicleRow, TextsAtTheirLimits) {
  // The cases show make and subtype cut to 63 characters and model to 125, joined by spaces, with
  // a trailing space left when the subtype is empty.
  auto times = [](const std::string& text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::string a63(63, 'a'), b63(63, 'b'), c62(62, 'c'), c63(63, 'c'), z63 = times("Ž", 63);
  const struct {
    const char* name;
    std::string make, model, subtype, want;
  } cases[] = {
      {"short", "Škoda", "Fabia", "", "Škoda Fabia "},
      {"make of 63 letters of two bytes", z63, "X", "", z63 + " X "},
      {"make over its limit", a63 + "a", "X", "Y", a63 + " X Y"},
      {"model over its limit", "A", std::string(130, 'b'), "c", "A " + std::string(125, 'b') + " c"},
      {"every part at its limit", a63, b63, c62, a63 + " " + b63 + " " + c62},
      {"subtype over its limit", a63, b63, c63 + "c", a63 + " " + b63 + " " + c63},
      {"subtype of two-byte letters over its limit", a63, b63, times("č", 64), a63 + " " + b63 + " " + times("č", 63)},
  };
  for (const auto& c : cases) {
    Tautomobil v = Car(1, c.make, c.model, "", 0, 0, 0);
    v.subtype = c.subtype;
    EXPECT_EQ(MakeModelText(v), c.want) << c.name;
  }
  // IDs are padded to four digits but never cut, and a last-service date of 0 gives an empty text.
  const struct {
    int32_t id;
    TDateTime lastService;
    const char *idText, *dateText;
  } rows[] = {{0, 0, "0000", ""}, {7, EncodeDate(2024, 12, 31), "0007", "2024-12-31"},
              {12345, EncodeDate(1999, 1, 2), "12345", "1999-01-02"}};
  for (const auto& r : rows) {
    const TVehicleRow row = MakeVehicleRow(Car(r.id, "", "", "", 0, 0, r.lastService));
    EXPECT_EQ(row.Value(kTagID), r.idText);
    EXPECT_EQ(row.Value(kTagLastService), r.dateText);
  }
}

TEST_F(VehicleListTest, PeriodAndArchive) {
  EXPECT_EQ(list.Rows().size(), 5u);
  TVehicleFilter f;
  f.periodDays = 2;  // "2 dny": three days ago falls out, as do vehicles never serviced
  list.SetFilter(f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{4}));
  // A period of 100000 days shows all five again, the never-serviced Opel included.
  f.periodDays = 100000;
  list.SetFilter(f);
  EXPECT_EQ(list.Rows().size(), 5u);
}

// "octx" narrows "oct" to nothing; going back to "oct" is not a narrowing, so the rows have to
// come back.
TEST_F(VehicleListTest, SearchNarrowsWithoutRefillAndRefillsOnOtherChanges) {
  TVehicleFilter f;
  f.search = "oct";
  list.SetFilter(f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  f.search = "octx";
  list.SetFilter(f);
  EXPECT_TRUE(list.Rows().empty());
  f.search = "oct";
  list.SetFilter(f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  // Plates by letters and digits, owners and makes by folded text.
  for (auto [search, id] : std::vector<std::pair<std::string, int32_t>>{
           {"1a2 34-56", 1}, {"2b34567", 2}, {"ŠKODA", 1}, {"skoda", 1}, {"cerny", 2}, {"hájek", 5}}) {
    f.search = search;
    list.SetFilter(f);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{id})) << search;
  }
}

TEST_F(VehicleListTest, SortingByColumns) {
  // Sorting by a caption moves that column to the front, swapping it with the column that was
  // first.
  ASSERT_TRUE(list.SortByCaption("Rok výroby", false));
  EXPECT_EQ(list.Columns()[0].caption, "Rok výroby");
  EXPECT_EQ(list.Columns()[3].caption, "Majitel");  // swapped with the first column
  std::vector<std::string> years;
  for (const TVehicleRow& r : list.Rows()) years.push_back(r.Value(kTagYear));
  // Year 0 shows as "?" and sorts first; within 2004 month 1 comes before month 12, and a month of
  // 0 shows only the year.
  EXPECT_EQ(years, (std::vector<std::string>{"?", "2003", "1/2004", "12/2004", "2005"}));

  // "ID" clicked twice: ascending, then descending.
  int idColumn = 0;
  for (size_t i = 0; i < list.Columns().size(); ++i)
    if (list.Columns()[i].caption == "ID") idColumn = static_cast<int>(i);
  // Clicking a column moves it to the front and sorts ascending; clicking the now-first column
  // again turns the order to descending.
  list.ClickColumn(idColumn);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  list.ClickColumn(0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 4, 3, 2, 1}));

  // Owners in Czech order: CH after H.
  ASSERT_TRUE(list.SortByCaption("Majitel", false));
  std::vector<std::string> owners;
  for (const TVehicleRow& r : list.Rows()) owners.push_back(r.Value(kTagOwner));
  EXPECT_EQ(owners, (std::vector<std::string>{"Adam", "Černý", "Hájek", "Chalupa", "Novák"}));

  // Plates: "-" counts as a blank, blanks do not count.
  ASSERT_TRUE(list.SortByCaption("RZ", true));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST_F(VehicleListTest, ArchivedVehiclesAndUpdates) {
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(2, v));
  v.archived = kArchivedMark;
  cars.SaveCar(v);
  // RefreshVehicle keeps the row and marks it archived; only Reload drops it while archived
  // vehicles are hidden.
  list.RefreshVehicle(2);  // a shown row stays until the next refill
  ASSERT_GE(list.RowOfVehicle(2), 0);
  EXPECT_TRUE(list.Rows()[static_cast<size_t>(list.RowOfVehicle(2))].archived);
  list.Reload();
  EXPECT_EQ(list.RowOfVehicle(2), -1);
  TVehicleFilter f;
  f.showArchived = true;
  list.SetFilter(f);
  EXPECT_GE(list.RowOfVehicle(2), 0);
  list.RemoveVehicle(2);
  EXPECT_EQ(list.RowOfVehicle(2), -1);
}

// RemoveVehicle archives an active vehicle and deletes an archived one together with its records,
// asking each time with No as the default answer.
TEST_F(VehicleListTest, RemoveArchivesFirstThenDeletesWithRecords) {
  TCustomRecDb records;
  records.Create("<username>");
  AZaznamy set(2);
  InitRecord(set[0], 1, kKindDone);
  InitRecord(set[1], 1, kKindPlan);
  records.SaveCarRecords(1, set);

  notifier.Script({TMsgAnswer::No});
  EXPECT_EQ(RemoveVehicle(cars, records, 1), TRemoveResult::Cancelled);
  EXPECT_EQ(notifier.shown.back().caption, "Ověření");
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete vybrané vozidlo archivovat (Škoda Octavia , RZ 1A2 3456) ?");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);

  notifier.Script({TMsgAnswer::Yes});
  EXPECT_EQ(RemoveVehicle(cars, records, 1), TRemoveResult::Archived);
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(1, v));
  EXPECT_TRUE(v.IsArchived());
  // Archiving keeps both of the vehicle's records.
  EXPECT_EQ(records.RecordCountOf(1), 2u);

  notifier.Script({TMsgAnswer::Yes});
  EXPECT_EQ(RemoveVehicle(cars, records, 1), TRemoveResult::Deleted);
  EXPECT_EQ(notifier.shown.back().text, "Opravdu chcete smazat vybrané vozidlo z databáze (Škoda Octavia , RZ 1A2 3456) ?");
  EXPECT_FALSE(cars.LoadCar(1, v));
  EXPECT_EQ(records.RecordCountOf(1), 0u);
}

TEST_F(VehicleListTest, ArchivingThatCannotBeWrittenIsReportedAndChangesNothing) {
  TCustomRecDb records;
  records.Create("<username>");
  // A second opening for reading only: every write to it fails.
  TCustomCarDb readOnly;
  // The trailing true opens the files read-only, so the archive write fails, an error is shown and
  // the stored car stays active.
  readOnly.Create(VirtualFile("db_cars.dat"), VirtualFile("db_cars_blob.dat"), "<username>", true);
  notifier.Script({TMsgAnswer::Yes});
  EXPECT_EQ(RemoveVehicle(readOnly, records, 1), TRemoveResult::Failed);
  EXPECT_EQ(notifier.shown.back().caption, "Chyba");
  EXPECT_EQ(notifier.shown.back().text, "Nemohu archivovat vybrané vozidlo (ID=1)");
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(1, v));
  EXPECT_FALSE(v.IsArchived());
}

// The Tatra matches neither the search nor the period, yet ShowNewVehicle adds it; the next Reload
// applies the filter again and drops it.
TEST_F(VehicleListTest, NewVehicleIsShownWhateverTheFilterUntilTheNextRefill) {
  TVehicleFilter f;
  f.periodDays = 366;  // "rok"
  f.search = "ško";
  list.SetFilter(f);
  ASSERT_EQ(Ids(), (std::vector<int32_t>{1}));
  Tautomobil fresh = Car(0, "Tatra", "603", "9Z9 9999", 1970, 0, EncodeDate(2000, 1, 1));
  cars.CreateCar(fresh, "");
  ASSERT_TRUE(list.ShowNewVehicle(fresh.ID));
  EXPECT_GE(list.RowOfVehicle(fresh.ID), 0);
  list.RefreshVehicle(fresh.ID);  // saved again by its records window
  EXPECT_GE(list.RowOfVehicle(fresh.ID), 0);
  list.Reload();
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  // An ID with no stored vehicle is not shown and returns false.
  EXPECT_FALSE(list.ShowNewVehicle(999));
}

TEST_F(VehicleListTest, ChangesMadeElsewhereReachTheRowsAndTheSearch) {
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(1, v));
  const int32_t owner = v.ownerID;
  // The rename goes to the store only, so the list's copy still has the old surname.
  RenameContact(owner, "Dvořák");
  // A search keystroke works on what was read: the old name still.
  Search("dvorak");
  EXPECT_TRUE(list.Rows().empty());
  list.RefreshOwner(owner);
  Search("dvor");  // not a narrowing of "dvorak": refilled from the copy
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1}));
  EXPECT_EQ(list.Rows()[0].Value(kTagOwner), "Dvořák");

  // The owner deleted: his vehicles are written without owner first.
  v.ownerID = -1;
  ASSERT_TRUE(cars.SaveCar(v));
  std::string ownerBytes;
  ASSERT_TRUE(customers.ReadRecord(owner, ownerBytes));
  ASSERT_TRUE(customers.EraseRecord(ownerBytes));
  list.RefreshOwner(owner);
  Search("");
  ASSERT_GE(list.RowOfVehicle(1), 0);
  EXPECT_EQ(list.Rows()[static_cast<size_t>(list.RowOfVehicle(1))].Value(kTagOwner), "");

  // A vehicle changed and one erased elsewhere.
  v.engine = "2.0 TDI";
  ASSERT_TRUE(cars.SaveCar(v));
  list.RefreshVehicle(1);
  EXPECT_EQ(list.Rows()[static_cast<size_t>(list.RowOfVehicle(1))].Value(kTagEngine), "2.0 TDI");
  // RefreshVehicle for an erased car removes its row, and a later refill from the copy must not
  // bring it back.
  ASSERT_TRUE(cars.EraseCar(2));
  list.RefreshVehicle(2);
  EXPECT_EQ(list.RowOfVehicle(2), -1);
  Search("x");
  Search("");
  EXPECT_EQ(list.RowOfVehicle(2), -1);  // gone from the copy too
}

// Changing the archive box reads the stores again, so a change nobody reported shows up.
TEST_F(VehicleListTest, PeriodAndArchiveBoxReadTheStoresAndTodayMovesOn) {
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(3, v));
  v.manufacturer = "Opel Nový";
  ASSERT_TRUE(cars.SaveCar(v));  // nobody told the list
  TVehicleFilter f = list.Filter();
  f.showArchived = true;
  list.SetFilter(f);
  EXPECT_EQ(list.Rows()[static_cast<size_t>(list.RowOfVehicle(3))].Value(kTagMakeModel), "Opel Nový Astra ");

  f.periodDays = 2;
  list.SetFilter(f);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{4}));  // serviced yesterday
  // Yesterday's service is now three days old; narrowing to "a" and then clearing the search
  // refills from the copy and checks the period against the moved clock, leaving no rows.
  today += 2;                                  // two midnights later
  Search("a");
  Search("");
  EXPECT_TRUE(list.Rows().empty());
}

// Widths follow their column when columns swap: a hidden width of 0 stays hidden, and the first
// column keeps its -2 despite the 300 it was given.
TEST_F(VehicleListTest, ColumnWidthsStayWithTheirColumns) {
  list.SetColumnWidth(2, 222);  // "Motor"
  list.SetColumnWidth(7, 50);   // hidden: stays hidden
  list.SetColumnWidth(0, 300);  // fills the rest: stays so
  list.ClickColumn(2);
  EXPECT_EQ(list.Columns()[0].caption, "Motor");
  EXPECT_EQ(list.Columns()[0].width, 222);
  EXPECT_EQ(list.Columns()[2].width, -2);
  EXPECT_EQ(list.Columns()[7].width, 0);
  // A search does not reset the widths.
  Search("a");
  EXPECT_EQ(list.Columns()[0].width, 222);
}

// Plates compare by letters and digits only, folding case and accents, with "CH" compared as two
// letters.
TEST(VehicleRow, PlatesCompareLetterByLetter) {
  struct Case { const char* a; const char* b; int sign; } cases[] = {
      {"1CH 0001", "1H0 0001", -1},  // "CH" is C then H, not a letter after H
      {"2b3-4567", "2B3 4567", 0},   // case, "-" and blanks do not count
      {"1A2 3456", "1A23457", -1},
      {"ŠA 1", "SB 1", -1},          // accents folded
  };
  for (const Case& c : cases) {
    const int got = ComparePlates(c.a, c.b);
    EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, c.sign) << c.a << " " << c.b;
  }
}

// Separators appear only between parts that are present: no comma without a year, no " / " without
// a VIN.
TEST(VehicleInfoText, EmptyPartsLeaveOutTheirSeparators) {
  Tautomobil v = Car(1, "Škoda", "Octavia", "1A2 3456", 2023, 0, 0);
  EXPECT_EQ(InfoVehicleType(v), "Škoda Octavia, 2023");
  v.subtype = "Combi";
  EXPECT_EQ(InfoVehicleType(v), "Škoda Octavia Combi, 2023");
  v.manufacturer = v.model = v.subtype = "";
  EXPECT_EQ(InfoVehicleType(v), "2023");
  EXPECT_EQ(InfoPlateLine(v), "1A2 3456");
  v.vin = "TMB123";
  EXPECT_EQ(InfoPlateLine(v), "1A2 3456 / TMB123");
  TContactRecord c;
  InitContact(c);
  EXPECT_EQ(ContactAddressText(c), "");
  c.city = "Brno";
  EXPECT_EQ(ContactAddressText(c), "Brno");
  c.street = "Dlouhá 5";
  EXPECT_EQ(ContactAddressText(c), "Dlouhá 5, Brno");
}

namespace {

// Sorting goes by keys made once per row; every column in both directions
// must give the order the column's comparison gives, ties in store order
// (texts equal but for case, or equal plates once "-" and blanks go).
TEST_F(VehicleListTest, SortKeysOrderAsTheColumnComparison) {
  // These four cars add ties: plates equal once "-" and blanks go, and makes or owners differing
  // only in case.
  for (Tautomobil v : {Car(0, "škoda", "octavia", "1A2-3456", 2005, 0, kToday - 3, "novák"),
                       Car(0, "Citroën", "C3", "1a2 3456", 2004, 12, kToday - 3, "Chalupa"),
                       Car(0, "Čezeta", "", "CH 001", 0, 0, kToday - 3, ""),
                       Car(0, "Ford", "Focus", "cg 999", 2004, 1, kToday - 3, "Hájek")})
    cars.CreateCar(v, "");
  list.Reload();
  std::vector<TVehicleRow> storeOrder;
  for (const TVehicleRow& r : list.Rows()) storeOrder.push_back(r);
  std::sort(storeOrder.begin(), storeOrder.end(),
            [](const TVehicleRow& a, const TVehicleRow& b) { return a.vehicleID < b.vehicleID; });
  ASSERT_EQ(storeOrder.size(), 9u);
  for (const TVehicleColumn& column : InitialVehicleColumns()) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(column.caption + (descending ? " descending" : ""));
      ASSERT_TRUE(list.SortByCaption(column.caption, descending));
      std::vector<TVehicleRow> expected = storeOrder;
      // stable_sort from store order is the reference, so ties keep ID order.
      std::stable_sort(expected.begin(), expected.end(), [&](const TVehicleRow& a, const TVehicleRow& b) {
        const int c = CompareVehicleRows(a, b, column.tag);
        return descending ? c > 0 : c < 0;
      });
      std::vector<int32_t> want, got = Ids();
      for (const TVehicleRow& r : expected) want.push_back(r.vehicleID);
      // Descending is a toggle of the ascending order, whose ties it keeps;
      // ascending starts from store order.
      if (!descending) {
        EXPECT_EQ(got, want);
      }
      // Each adjacent pair must be in order under the comparison (negated for descending), which
      // holds whatever order the ties are in.
      for (size_t i = 1; i < got.size(); ++i) {
        const TVehicleRow& a = list.Rows()[i - 1];
        const TVehicleRow& b = list.Rows()[i];
        EXPECT_LE(descending ? -CompareVehicleRows(a, b, column.tag) : CompareVehicleRows(a, b, column.tag), 0)
            << a.Value(column.tag) << " / " << b.Value(column.tag);
      }
    }
  }
}

// A column click sorts what was read: the stores are not read again, and
// a vehicle refreshed or removed afterwards keeps the shown rows right.
TEST_F(VehicleListTest, ColumnClickSortsTheCopyAndRowsFollowChanges) {
  Tautomobil v;
  ASSERT_TRUE(cars.LoadCar(3, v));
  // The plate is changed in the store only, so sorting by RZ still uses the old plate and keeps
  // IDs 1 to 5.
  v.tag = "0AA 0000";  // changed behind the list
  cars.SaveCar(v);
  ASSERT_TRUE(list.SortByCaption("RZ", false));
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  list.RefreshVehicle(3);  // as the window tells the list
  // Once told, the list re-sorts vehicle 3 by its new plate "0AA 0000" into first place.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 2, 4, 5}));
  Search("a");  // Adam, Chalupa, Hájek, Novák, Škoda Octavia ...
  const std::vector<int32_t> shown = Ids();
  // After removing a row, RowOfVehicle must still map every other ID to its own row.
  list.RemoveVehicle(shown.front());
  std::vector<int32_t> rest(shown.begin() + 1, shown.end());
  EXPECT_EQ(Ids(), rest);
  for (int32_t id : rest) {
    EXPECT_EQ(list.Rows()[static_cast<size_t>(list.RowOfVehicle(id))].vehicleID, id);
  }
  Search("");
  EXPECT_EQ(list.Rows().size(), 4u);
}

}  // namespace

namespace {

// Reading the whole table at once gives the rows that reading each vehicle
// by its ID in store order gives: names of two-byte letters at their limits,
// an owner that is gone or never was, and comments that cannot be read
// (listed, marked and counted).
TEST_F(VehicleListTest, RowsReadTogetherEqualRowsReadOneByOne) {
  // The make and subtype are at their 63-character limit and the model starts with a two-byte
  // letter; owner 999 has no contact.
  Tautomobil v = Car(0, std::string(63, 'M'), "Š" + std::string(62, 'x'), "ŘŽ 1234", 2010, 0, kToday - 5);
  v.subtype = std::string(63, 's');
  v.ownerID = 999;  // no such contact
  cars.CreateCar(v, "");
  Tautomobil ownerless = Car(0, "Tatra", "603", "T 603", 1960, 0, 0);
  cars.CreateCar(ownerless, "");
  Tautomobil damaged = Car(0, "Praga", "V3S", "P 1", 1955, 0, kToday - 1);
  // Cutting 100 bytes off the blob file leaves the last blob unreadable, so these comments are the
  // damaged ones.
  cars.CreateCar(damaged, std::string(3000, 'k'));  // the last blob of the file, several blocks
  cars.Close();
  const std::string blobFile = fs.dir / "db_cars_blob.dat";
  std::filesystem::resize_file(blobFile, std::filesystem::file_size(blobFile) - 100);

  std::map<int32_t, TVehicleRow> byId;
  {
    TCustomCarDb fresh;
    fresh.Create("<username>");
    for (int slot = 0; slot < fresh.Count(); ++slot) {
      Tautomobil read;
      // A vehicle whose comments are damaged is still listed even when LoadCar fails.
      if (!fresh.LoadCar(fresh.IDAt(slot), read) && !read.commentsDamaged) continue;
      std::string bytes;
      if (customers.ReadRecord(read.ownerID, bytes)) {
        TContactRecord c;
        DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
        read.ownerName = CustomerDisplayName(c);
      }
      byId[read.ID] = MakeVehicleRow(read);
    }
  }
  TCustomCarDb reopened;
  reopened.Create("<username>");
  TVehicleList together;
  together.Load(reopened, &customers, [] { return kToday; });
  // Eight rows: the five from the fixture plus the three added here, and only the Praga counts as
  // damaged.
  ASSERT_EQ(together.Rows().size(), 8u);
  ASSERT_EQ(byId.size(), 8u);
  EXPECT_EQ(together.DamagedCount(), 1u);
  for (const TVehicleRow& row : together.Rows()) {
    SCOPED_TRACE(row.Value(kTagPlate));
    const TVehicleRow& alone = byId[row.vehicleID];
    EXPECT_EQ(alone.values, row.values);
    EXPECT_EQ(alone.foldedSearch, row.foldedSearch);
    EXPECT_EQ(alone.plateLetters, row.plateLetters);
    EXPECT_EQ(alone.textsDamaged, row.textsDamaged);
    EXPECT_EQ(row.textsDamaged, row.Value(kTagPlate) == "P 1");
    EXPECT_EQ(alone.archived, row.archived);
    EXPECT_EQ(alone.lastService, row.lastService);
    EXPECT_EQ(alone.ownerID, row.ownerID);
  }
  EXPECT_EQ(together.Rows()[0].Value(kTagOwner), "");  // by owner: the three without one first
  EXPECT_EQ(together.Rows()[3].Value(kTagOwner), "Adam");
}

// A table with a repeated ID (opened read-only, damaged) is read by ID as
// a vehicle is opened: both slots show the first one's vehicle.
TEST_F(VehicleListTest, ATableWithARepeatedIdIsReadByItsIds) {
  cars.Close();
  std::string bytes = ReadFileBytes(fs.dir / "db_cars.dat");
  // The code treats the file as 1024 bytes followed by five equal slots.
  const size_t width = (bytes.size() - 1024) / 5;
  std::string copy = bytes.substr(1024 + 1 * width, width);  // vehicle 2, "2B3-4567"
  const size_t plate = copy.find("2B3-4567");
  ASSERT_NE(plate, std::string::npos);
  copy.replace(plate, 8, "9Z9-9999");
  // The copy of vehicle 2 gets a new plate and overwrites slot 4, so two slots claim ID 2 and the
  // fifth vehicle's record is gone.
  bytes.replace(1024 + 4 * width, width, copy);  // slot 4 now claims ID 2 too
  WriteFileBytes(fs.dir / "db_cars.dat", bytes);

  TCustomCarDb damaged;
  damaged.Create("<username>");
  ASSERT_NE(damaged.Damage(), "");
  TVehicleList byId;
  byId.Load(damaged, &customers, [] { return kToday; });
  std::vector<std::string> plates;
  for (const TVehicleRow& r : byId.Rows()) plates.push_back(r.Value(kTagPlate));
  std::sort(plates.begin(), plates.end());
  // Both slots are loaded by ID 2, so "2B3-4567" appears twice and the changed plate "9Z9-9999"
  // never does.
  EXPECT_EQ(plates, (std::vector<std::string>{"1A2 3456", "2B3-4567", "2B3-4567", "3C4 5678", "4D5 6789"}));
}

}  // namespace
