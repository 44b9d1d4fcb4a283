/*
 * Tests merging a received exchange file into another installation's stores. TFolder opens one
 * data folder's stores on the real file system under a user name. The ExchangeMerge fixture fills
 * a workshop folder with an owner, a vehicle and a record; Send writes them to a file with
 * BuildExchangeDocument; Receive runs ProcessExchangeFile against a separate customer folder, with
 * a tick callback that inspects and ticks the proposed new and changed items. Each Receive reopens
 * the customer stores, so each import starts as after a restart. Shown messages go to the
 * TRecordingNotifier, and FolderBytes snapshots show whether an import wrote anything.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <regex>

#include <set>

#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeFile.h"
#include "exchange/IdentityHash.h"
#include "storage/Activities.h"
#include "storage/DateTime.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Exact texts the notifier shows when every ticked change was written, and when the file holds
// nothing new.
const char* const kAllApplied = "Všechny zvolené změny byly úspěšně provedeny.";
const char* const kNoChanges = "Soubor neobsahuje žádné změny.";

// Minimal contact whose e-mail is derived from the first name. The surname alone feeds OwnerHash,
// so two contacts with one surname share a hash.
TContactRecord Contact(const std::string& surname, const std::string& firstName) {
  TContactRecord c;
  InitContactDefault(c);
  c.surname = surname;
  c.firstName = firstName;
  c.email = firstName + "@example.cz";
  return c;
}

// Vehicle keyed by its plate, which is what CarHash reads. An empty plate gives the empty-key
// hash, which the tests below show is never matched.
Tautomobil Vehicle(const std::string& tag) {
  Tautomobil v;
  InitVehicle(v);
  v.tag = tag;
  v.manufacturer = "Škoda";
  v.model = "Octavia";
  v.subtype = "Combi";
  v.engine = "1.9 TDI";
  v.year = 2004;
  v.month = 5;
  v.comments = "Tažné zařízení";
  return v;
}

// Done record with a fixed date; it is created with car -1, and its real car is given when
// AddRecord creates it.
Tzaznam Record(int32_t km, float labour) {
  Tzaznam r;
  InitRecord(r, -1, kKindDone);
  r.db.km = km;
  r.db.date = EncodeDate(2026, 3, 14);
  r.db.priceWrk = labour;
  r.db.priceMat = 500;
  r.description = "Výměna oleje";
  r.material = "Olej 5W-30";
  return r;
}

// Maps each file name not starting with a dot to its bytes; comparing two snapshots shows whether
// an import wrote anything. The path must end in a slash because names are appended to it
// directly. A folder that cannot be opened gives an empty map.
std::map<std::string, std::string> FolderBytes(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files[e->d_name] = ReadFileBytes(dir + e->d_name);
    closedir(d);
  }
  return files;
}

// One data folder with its stores open, on the real file system.
struct TFolder {
  // Installations tell their global IDs apart by the user name.
  TFolder(const std::string& path, const std::string& userName, bool readOnly = false) : dir(path) {
    // Messages are turned off so opening never waits on a user. A failed open is only reported
    // through EXPECT, and the folder object still exists.
    TStoreOpenOptions options;
    options.userName = userName;
    options.readOnly = readOnly;
    options.showMessages = false;
    EXPECT_TRUE(OpenStores(stores, fs, dir, options));
  }
  ~TFolder() { stores.CloseAll(); }

  // Encodes the contact into a fixed-width byte record, lets the store create it, then decodes the
  // same bytes again to learn the ID the store assigned.
  int32_t AddContact(TContactRecord c) {
    std::string bytes(kContactWidth, '\0');
    EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
    EXPECT_TRUE(stores.customers->CreateRecord(bytes, ""));
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
    return c.ID;
  }
  // Returns the ID that CreateCar set on the local copy, which carries the given owner.
  int32_t AddVehicle(Tautomobil v, int32_t owner) {
    v.ownerID = owner;
    stores.cars->CreateCar(v, "");
    return v.ID;
  }
  // The empty third argument leaves the global ID to the store, which builds it from the folder's
  // user name, as the prefix check at the end of the file shows.
  Tzaznam AddRecord(Tzaznam r, int32_t car) {
    EXPECT_TRUE(stores.records->CreateCarRecord(r, car, ""));
    return r;
  }
  TContactRecord LoadContact(int32_t id) {
    std::string bytes;
    TContactRecord c;
    EXPECT_TRUE(stores.customers->ReadRecord(id, bytes));
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
    return c;
  }
  // Slots with a negative ID are skipped as not live. IDs come back in slot order, which later
  // tests use to pick the first or second record.
  std::vector<int32_t> LiveIDs(TCustomDb& db) {
    std::vector<int32_t> ids;
    for (int s = 0; s < db.Count(); ++s)
      if (db.IDAt(s) >= 0) ids.push_back(db.IDAt(s));
    return ids;
  }

  std::string dir;
  CRealFileSystem fs;
  TStoreSet stores;
};

class ExchangeMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The workshop and customer folders use different user names, so the global IDs made on each
    // side differ.
    workshop = std::make_unique<TFolder>(files.dir / "", "dilna");
    mkdir((files.dir / "customer").c_str(), 0700);
    owner = workshop->AddContact(Contact("Řehoř", "Jan"));
    car = workshop->AddVehicle(Vehicle("1B2 3456"), owner);
    service = workshop->AddRecord(Record(120000, 1000), car);
    // The record is saved again with unpaid and no-labour-VAT flags; the file does not carry them,
    // so they must never reach the customer through it.
    service.db.flags = kFlagUnpaid | kFlagNoLaborVAT;
    ASSERT_TRUE(workshop->stores.records->SaveCarRecord(service));
  }

  // What the workshop sends about its vehicle: owner, vehicle, the records.
  std::string Send(std::vector<Tzaznam> records, bool withOwner = true, bool withVehicle = true) {
    // Loads vehicle and owner back from the store, so the file carries what is stored, global IDs
    // included. Each record's position in the list becomes its index. what holds pointers into
    // local copies, so the document is built before they go out of scope.
    Tautomobil v;
    EXPECT_TRUE(workshop->stores.cars->LoadCar(car, v));
    TContactRecord c = workshop->LoadContact(owner);
    TExchangeExport what;
    what.vehicle = &v;
    what.owner = &c;
    what.withOwner = withOwner;
    what.withVehicle = withVehicle;
    for (size_t i = 0; i < records.size(); ++i) what.records.emplace_back(i, &records[i]);
    const std::string path = files.dir / "sent.cgarv";
    WriteFileBytes(path, BuildExchangeDocument(what));
    return path;
  }

  // Processes the file in the customer's folder; `tick` sees the lists.
  TExchangeFileResult Receive(const std::string& path, const std::function<bool(TExchangeChanges&)>& tick) {
    // A fresh TFolder on each call: the customer stores are opened, used and closed within one
    // import.
    TFolder customer(files.dir / "customer/", "doma");
    TExchangeIndex index(customer.stores);
    CRealFileSystem fs;
    return ProcessExchangeFile(MakeFileName(path, fs), index, tick);
  }
  TExchangeFileResult ReceiveAll(const std::string& path) {
    // Accepts the proposed ticks as they are.
    return Receive(path, [](TExchangeChanges&) { return true; });
  }

  TTestFileSystems files;
  TRecordingNotifier notifier;
  std::unique_ptr<TFolder> workshop;
  int32_t owner = -1, car = -1;
  Tzaznam service;
};

}  // namespace

// DescribeRecordChanges writes one labelled "old -> new" line per changed text. An encoded
// activity list is shown decoded: 1.5 hours at 450 shows as 1:30 with a total of 675,00. A change
// of price alone therefore shows up in the values.
TEST(ExchangeChangeTexts, RecordDescriptionsAndMaterial) {
  auto list = [](float price) {
    TActRecordList work(2);
    work[0].text = "Diagnostika motoru";
    work[0].itemType = kItemActivity;
    work[0].count = 1.5f;
    work[0].price = price;
    work[1].text = "Olejový filtr";
    work[1].itemType = kItemMaterial;
    work[1].count = 1;
    work[1].price = 250;
    return EncodeActivities(work);
  };
  struct TCase {
    std::string storedDescription, receivedDescription, storedMaterial, receivedMaterial, diff;
  } cases[] = {
      {"Výměna oleje", "Výměna oleje a filtru", "", "", "Popis: Výměna oleje -> Výměna oleje a filtru"},
      // Only a price of the list changed: the values show where.
      {list(450), list(500), "", "", "Popis: Diagnostika motoru 1:30 450,00 675,00; Olejový filtr 1,00 250,00 250,00 -> "
                                     "Diagnostika motoru 1:30 500,00 750,00; Olejový filtr 1,00 250,00 250,00"},
      {"", "", "Olej\r\nFiltr", "Olej", "Materiál: Olej\r\nFiltr -> Olej"},
  };
  for (const TCase& c : cases) {
    Tzaznam stored = Record(1000, 100), received = stored;
    stored.description = c.storedDescription;
    received.description = c.receivedDescription;
    stored.material = c.storedMaterial;
    received.material = c.receivedMaterial;
    EXPECT_EQ(DescribeRecordChanges(stored, received), c.diff);
  }
}

// A duration of -1 means none was given and shows as empty. 0 is a real duration of 0:00:00, and
// two unset durations give no line at all. 90 shows as 1:30:00, so the stored value is minutes.
TEST(ExchangeChangeTexts, DurationNeverGivenShowsEmpty) {
  struct TCase {
    int32_t stored, received;
    std::string diff;
  } cases[] = {
      {-1, 90, "Trvání:  -> 1:30:00"},
      {45, -1, "Trvání: 0:45:00 -> "},
      {-1, -1, ""},
      {0, 1, "Trvání: 0:00:00 -> 0:01:00"},
  };
  for (const TCase& c : cases) {
    Tzaznam stored = Record(1000, 100), received = stored;
    stored.db.duration = c.stored;
    received.db.duration = c.received;
    EXPECT_EQ(DescribeRecordChanges(stored, received), c.diff) << c.stored << " " << c.received;
  }
}

TEST_F(ExchangeMerge, NewFileAddsOwnerVehicleAndRecordAndReimportChangesNothing) {
  const std::string file = Send({service});
  std::vector<std::string> captions;
  // Collects every proposed item with its caption and tick state; new items start ticked.
  TExchangeFileResult result = Receive(file, [&](TExchangeChanges& c) {
    for (int list = 0; list < kExchangeListCount; ++list)
      for (size_t i = 0; i < c.Size(list); ++i)
        captions.push_back(std::string(kExchangeListLabels[list]) + " " + c.Caption(list, i) +
                           (c.ticks[list][i] ? " [x]" : " [ ]"));
    return true;
  });
  EXPECT_EQ(captions, (std::vector<std::string>{"Nové kontakty: Přidat kontakt \"Řehoř, Jan\" [x]",
                                                "Nová vozidla: Přidat vozidlo \"1B2 3456, Škoda, Octavia\" [x]",
                                                "Nové záznamy: Přidat záznam \"120000 @ 14.03.2026\" [x]"}));
  EXPECT_EQ(result.applied.applied, 3);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kAllApplied});

  {
    // After a restart: the vehicle with its owner and month, the record with
    // the sender's global ID.
    TFolder customer(files.dir / "customer/", "doma");
    ASSERT_EQ(customer.LiveIDs(*customer.stores.cars).size(), 1u);
    Tautomobil v;
    ASSERT_TRUE(customer.stores.cars->LoadCar(customer.LiveIDs(*customer.stores.cars)[0], v));
    EXPECT_EQ(v.month, 5);
    EXPECT_EQ(v.comments, "Tažné zařízení");
    EXPECT_EQ(v.lastService, EncodeDate(2026, 3, 14));  // the merged service shows in the list
    EXPECT_EQ(customer.LoadContact(v.ownerID).surname, "Řehoř");
    AZaznamy records;
    customer.stores.records->LoadCarRecords(v.ID, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].db.globalId, service.db.globalId);
    EXPECT_EQ(records[0].material, "Olej 5W-30");
  }

  // A second import of the same file must ask nothing, report no changes and leave every customer
  // file byte for byte as it was.
  const auto before = FolderBytes(files.dir / "customer/");
  notifier.shown.clear();
  result = Receive(file, [](TExchangeChanges&) -> bool { ADD_FAILURE() << "nothing to choose"; return false; });
  EXPECT_EQ(result.outcome, TExchangeOutcome::NoChanges);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kNoChanges});
  EXPECT_EQ(FolderBytes(files.dir / "customer/"), before);
}

// Flags and sortDate belong to the customer's copy. The changed record must take the new km and
// price but keep those flags, and sortDate is reset to the record's date instead of keeping the
// stale 46000.
TEST_F(ExchangeMerge, ChangedRecordKeepsWhatTheFileDoesNotCarry) {
  ReceiveAll(Send({service}));
  // The customer marks the stored copy; the workshop changes km and price.
  {
    TFolder customer(files.dir / "customer/", "doma");
    Tzaznam stored;
    ASSERT_TRUE(customer.stores.records->LoadCarRecord(customer.LiveIDs(*customer.stores.records)[0], stored));
    stored.db.flags = kFlagUnpaid | kFlagNoLaborVAT;
    stored.db.sortDate = 46000;
    ASSERT_TRUE(customer.stores.records->SaveCarRecord(stored));
  }
  Tzaznam changed = service;
  changed.db.km = 120500;
  changed.db.priceWrk = 1500;
  notifier.shown.clear();
  std::vector<std::string> captions;
  Receive(Send({changed}), [&](TExchangeChanges& c) {
    EXPECT_EQ(c.Size(kChangedRecords), 1u);
    EXPECT_FALSE(c.ticks[kChangedRecords][0]);  // changed items start unticked
    captions.push_back(c.Caption(kChangedRecords, 0));
    c.ticks[kChangedRecords][0] = true;
    return true;
  });
  EXPECT_EQ(captions, std::vector<std::string>{
                          "Změnit záznam \"120500 @ 14.03.2026\" (KM: 120000 -> 120500, Cena p.: 1000,00 -> 1500,00)"});
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kAllApplied});

  TFolder customer(files.dir / "customer/", "doma");
  Tzaznam stored;
  ASSERT_TRUE(customer.stores.records->LoadCarRecord(customer.LiveIDs(*customer.stores.records)[0], stored));
  EXPECT_EQ(stored.db.km, 120500);
  EXPECT_FLOAT_EQ(stored.db.priceWrk, 1500);
  EXPECT_EQ(stored.db.flags, kFlagUnpaid | kFlagNoLaborVAT);
  // The effective date is the records window's, not a stale one.
  EXPECT_EQ(stored.db.sortDate, static_cast<int32_t>(EncodeDate(2026, 3, 14)));
  EXPECT_EQ(customer.LiveIDs(*customer.stores.records).size(), 1u);
}

// A plan's due date is also held in sortDate. When the file moves the plan from 1 June to 1
// September 2027, the merge must update sortDate as well, so that RecordDate sees the new date.
// Index 1 of LiveIDs is the plan because it was written after the service.
TEST_F(ExchangeMerge, AMergedPlanFallsDueOnItsNewDate) {
  Tzaznam plan = workshop->AddRecord(Record(-1, 0), car);
  plan.db.kind = kKindPlan;
  plan.db.date = EncodeDate(2027, 6, 1);
  ASSERT_TRUE(workshop->stores.records->SaveCarRecord(plan));
  ReceiveAll(Send({service, plan}));
  {
    // The customer's records window stored the plan's effective date.
    TFolder customer(files.dir / "customer/", "doma");
    Tzaznam stored;
    ASSERT_TRUE(customer.stores.records->LoadCarRecord(customer.LiveIDs(*customer.stores.records)[1], stored));
    EXPECT_EQ(stored.db.sortDate, static_cast<int32_t>(EncodeDate(2027, 6, 1)));
    stored.db.sortDate = static_cast<int32_t>(EncodeDate(2027, 6, 1));
    ASSERT_TRUE(customer.stores.records->SaveCarRecord(stored));
  }
  Tzaznam moved = plan;
  moved.db.date = EncodeDate(2027, 9, 1);
  Receive(Send({service, moved}), [](TExchangeChanges& c) {
    c.ticks[kChangedRecords].assign(c.Size(kChangedRecords), true);
    return true;
  });
  TFolder customer(files.dir / "customer/", "doma");
  const int32_t planId = customer.LiveIDs(*customer.stores.records)[1];
  Tzaznam stored;
  ASSERT_TRUE(customer.stores.records->LoadCarRecord(planId, stored));
  EXPECT_EQ(stored.db.date, EncodeDate(2027, 9, 1));
  // The reminders read the effective date: the new one, not the first.
  EXPECT_EQ(RecordDate(stored.db), EncodeDate(2027, 9, 1));
}

// Company name and month are not compared for changes, so changing only them on the workshop side
// gives NoChanges on the next import. The company name stays non-empty both times, so the contact
// type does not change either.
TEST_F(ExchangeMerge, UnchangedFieldsThatAreNotComparedGiveNoEntry) {
  TContactRecord c = workshop->LoadContact(owner);
  c.company = "Alfa s.r.o.";
  std::string bytes(kContactWidth, '\0');
  EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
  ASSERT_TRUE(workshop->stores.customers->WriteRecord(bytes));
  ReceiveAll(Send({service}));
  // Another company name (the type stays 1) and another month.
  c.company = "Řehoř s.r.o.";
  EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
  ASSERT_TRUE(workshop->stores.customers->WriteRecord(bytes));
  Tautomobil v;
  ASSERT_TRUE(workshop->stores.cars->LoadCar(car, v));
  v.month = 11;
  workshop->stores.cars->SaveCar(v);
  notifier.shown.clear();
  EXPECT_EQ(ReceiveAll(Send({service})).outcome, TExchangeOutcome::NoChanges);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kNoChanges});
}

TEST_F(ExchangeMerge, ContactTypeIsComparedAsTheStoreKeepsIt) {
  // A file that says type 1 but carries no company name: the store keeps
  // type 0, and a second import of the same file must find nothing new.
  std::string text = ReadFileBytes(Send({service}));
  // Removes the company element whether it is written empty or with text.
  const std::regex company("<company(/>|>[^<]*</company>)");
  ASSERT_TRUE(std::regex_search(text, company));
  text = std::regex_replace(text, company, "");
  const size_t type = text.find("<type>0</type>");
  ASSERT_NE(type, std::string::npos);
  // 14 is the length of "<type>0</type>". The file then claims type 1 with no company, which the
  // store keeps as 0, so the second import compares against 0 and finds nothing.
  text.replace(type, 14, "<type>1</type>");
  const std::string file = files.dir / "typed.cgarv";
  WriteFileBytes(file, text);
  EXPECT_EQ(ReceiveAll(file).outcome, TExchangeOutcome::Applied);
  notifier.shown.clear();
  EXPECT_EQ(ReceiveAll(file).outcome, TExchangeOutcome::NoChanges);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kNoChanges});

  // A company name that arrives does change the stored type, and says so.
  TContactRecord c = workshop->LoadContact(owner);
  c.company = "Řehoř s.r.o.";
  std::string bytes(kContactWidth, '\0');
  EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
  ASSERT_TRUE(workshop->stores.customers->WriteRecord(bytes));
  std::string diff;
  // Returning false applies nothing; the callback only captures the contact's diff line.
  Receive(Send({service}), [&](TExchangeChanges& changes) {
    if (changes.changedContacts.size() == 1) diff = changes.changedContacts[0].Diff;
    return false;
  });
  EXPECT_EQ(diff, "Typ: 0 -> 1");
}

TEST_F(ExchangeMerge, RecordWithoutItsVehicleIsSkippedAndTheRestApplied) {
  // Only the record travels; the customer knows no vehicle with that plate.
  const std::string file = Send({service}, true, false);
  TExchangeFileResult result = ReceiveAll(file);
  EXPECT_EQ(result.applied.applied, 1);  // the contact
  EXPECT_EQ(result.applied.skipped, 1);
  // One message, after the writing: the skipped record is named in it.
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Upozornění");
  EXPECT_EQ(notifier.shown[0].text,
            "Některé zvolené změny nebyly provedeny.\r\nProvedeno: 1, neprovedeno: 1.\r\n"
            "Nemohu nalézt vozidlo k záznamu \"120000 @ 14.03.2026\". Záznam nebude vložen!");
}

// A hash matches only when exactly one stored item has that key. The block adds two plate-less
// vehicles and two customers who share a surname, so neither key is unique.
TEST_F(ExchangeMerge, HashesMatchOnlyOneStoredEntityAndNeverAnEmptyKey) {
  {
    TFolder customer(files.dir / "customer/", "doma");
    // Two plate-less vehicles and two customers of the same surname.
    Tautomobil a = Vehicle(""), b = Vehicle("");
    a.globalId = b.globalId = "";
    customer.AddVehicle(a, -1);
    customer.AddVehicle(b, -1);
    customer.AddContact(Contact("Řehoř", "Petr"));
    customer.AddContact(Contact("Řehoř", "Pavel"));
  }
  // A plate-less vehicle's record without its vehicle node: never lands on
  // another plate-less vehicle.
  Tautomobil plateless;
  ASSERT_TRUE(workshop->stores.cars->LoadCar(car, plateless));
  plateless.tag = "";
  workshop->stores.cars->SaveCar(plateless);
  // Neither owner nor vehicle node is sent: the record has only an empty-plate CarHash and must
  // not attach to either stored plate-less vehicle.
  ReceiveAll(Send({service}, false, false));
  ASSERT_EQ(notifier.shown.size(), 1u);  // named in the final message
  EXPECT_NE(notifier.shown.front().text.find("\r\nNemohu nalézt vozidlo"), std::string::npos);

  // The vehicle itself: its owner hash matches two customers, so no owner;
  // its record follows the vehicle node of the same file.
  notifier.shown.clear();
  ReceiveAll(Send({service}, false, true));
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kAllApplied});
  TFolder customer(files.dir / "customer/", "doma");
  Tautomobil received;
  // The vehicle from the file is found by its global ID. With no owner node, its OwnerHash matches
  // two stored customers, so ownerID stays -1.
  const int32_t id = TExchangeIndex(customer.stores).VehicleByGlobalId(plateless.globalId);
  ASSERT_TRUE(customer.stores.cars->LoadCar(id, received));
  EXPECT_EQ(received.ownerID, -1);
  EXPECT_EQ(customer.stores.records->RecordCountOf(id), 1u);
}

TEST_F(ExchangeMerge, OwnerFoundByTheFileOrByTheOnlyMatchingSurname) {
  {
    TFolder customer(files.dir / "customer/", "doma");
    customer.AddContact(Contact("Novák", "Petr"));
    customer.AddContact(Contact("Řehoř", "Jan"));  // a stored customer, not the file's
  }
  // Without the owner node: the only stored Řehoř becomes the owner.
  ReceiveAll(Send({}, false, true));
  {
    TFolder customer(files.dir / "customer/", "doma");
    TExchangeIndex index(customer.stores);
    Tautomobil v;
    Tautomobil sent;
    ASSERT_TRUE(workshop->stores.cars->LoadCar(car, sent));
    ASSERT_TRUE(customer.stores.cars->LoadCar(index.VehicleByGlobalId(sent.globalId), v));
    EXPECT_EQ(customer.LoadContact(v.ownerID).firstName, "Jan");
    // FindCustomerByOwnerHash returns the stored ID for a unique match (the first customer added,
    // ID 1) and -1 for an unknown hash or the empty-key hash.
    EXPECT_EQ(FindCustomerByOwnerHash(index, OwnerHash(Contact("Novák", "")), -1), 1);
    EXPECT_EQ(FindCustomerByOwnerHash(index, "999", -1), -1);
    EXPECT_EQ(FindCustomerByOwnerHash(index, EmptyKeyHash(), -1), -1);
  }
}

TEST_F(ExchangeMerge, UntickingEverythingChangesNothing) {
  const std::string file = Send({service});
  const auto before = FolderBytes(files.dir / "customer/");
  // Unticking every list writes no vehicle or record, yet still counts as success with 0 applied.
  TExchangeFileResult result = Receive(file, [](TExchangeChanges& c) {
    for (auto& t : c.ticks) t.assign(t.size(), false);
    return true;
  });
  EXPECT_EQ(result.applied.applied, 0);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kAllApplied});
  TFolder customer(files.dir / "customer/", "doma");
  EXPECT_TRUE(customer.LiveIDs(*customer.stores.cars).empty());
  EXPECT_TRUE(customer.LiveIDs(*customer.stores.records).empty());
}

TEST_F(ExchangeMerge, DamagedFilesAreReportedAndChangeNothing) {
  const std::string file = Send({service});
  // Cut in the middle: not well-formed.
  std::string text = ReadFileBytes(file);
  WriteFileBytes(file, text.substr(0, text.size() / 2));
  // The first import only makes sure the customer folder exists, so the snapshot taken after it
  // compares like with like.
  ReceiveAll(file);  // opens the customer stores once, so the folder exists
  const auto before = FolderBytes(files.dir / "customer/");
  notifier.shown.clear();
  EXPECT_EQ(ReceiveAll(file).outcome, TExchangeOutcome::Refused);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
  EXPECT_EQ(FolderBytes(files.dir / "customer/"), before);

  // Every node damaged: reported as unreadable, never as "no changes".
  std::string damaged = text;
  // Renaming each globalId tag, opening and closing, makes all three nodes unreadable. The outcome
  // is NoChanges, but the message counts the unreadable nodes first.
  for (size_t at = 0; (at = damaged.find("globalId>", at)) != std::string::npos; at += 9)
    damaged.replace(at, 9, "globalXd>");
  WriteFileBytes(file, damaged);
  notifier.shown.clear();
  EXPECT_EQ(ReceiveAll(file).outcome, TExchangeOutcome::NoChanges);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"3 položky souboru nelze přečíst.\r\n"
                                                       "Ostatní položky souboru neobsahují žádné změny."});
  EXPECT_EQ(FolderBytes(files.dir / "customer/"), before);

  // A missing file is passed over in silence.
  notifier.shown.clear();
  // A missing file gives the Missing outcome and no message.
  EXPECT_EQ(ReceiveAll(files.dir / "none.cgarv").outcome, TExchangeOutcome::Missing);
  EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(ExchangeMerge, ReadOnlyStoresAreRefusedBeforeAnyWrite) {
  const std::string file = Send({service});
  { TFolder customer(files.dir / "customer/", "doma"); }
  const auto before = FolderBytes(files.dir / "customer/");
  TFolder customer(files.dir / "customer/", "doma", true);
  TExchangeIndex index(customer.stores);
  CRealFileSystem fs;
  TExchangeFileResult result = ProcessExchangeFile(MakeFileName(file, fs), index, [](TExchangeChanges&) { return true; });
  EXPECT_TRUE(result.applied.failed);
  EXPECT_EQ(result.applied.applied, 0);
  EXPECT_EQ(notifier.shown.back().caption, "Chyba");
  EXPECT_EQ(FolderBytes(files.dir / "customer/"), before);
}

// A stored vehicle whose comments blob cannot be loaded still matches by global ID, so it is never
// proposed as new. Instead it is counted as unreadable, and the rest of the file is compared as
// usual.
TEST_F(ExchangeMerge, AStoredMatchThatCannotBeReadIsNeverAddedAgain) {
  const std::string file = Send({service});
  ReceiveAll(file);
  {
    // The stored vehicle's comments lead to a blob that is not there.
    TFolder customer(files.dir / "customer/", "doma");
    Tautomobil v;
    const int32_t id = customer.LiveIDs(*customer.stores.cars)[0];
    ASSERT_TRUE(customer.stores.cars->LoadCar(id, v));
    v.commentsBLOBID = 9999;
    std::string bytes(kVehicleWidth, '\0');
    EncodeVehicle(v, reinterpret_cast<uint8_t*>(bytes.data()));
    ASSERT_TRUE(customer.stores.cars->WriteRecord(bytes));
    ASSERT_FALSE(customer.stores.cars->LoadCar(id, v));
  }
  const auto before = FolderBytes(files.dir / "customer/");
  notifier.shown.clear();
  EXPECT_EQ(ReceiveAll(file).outcome, TExchangeOutcome::NoChanges);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{UnreadableStoredText(1) +
                                                       "\r\nOstatní položky souboru neobsahují žádné změny."});
  EXPECT_EQ(FolderBytes(files.dir / "customer/"), before);
  EXPECT_EQ(UnreadableStoredText(1), "U 1 položky souboru nelze přečíst záznam uložený v databázi; nebudou převzaty.");
}

// Storno halfway through: what was written stays whole, the stores pass the
// check, the vehicle's dates count the records written, and the same file
// imported again brings the rest, each record once.
TEST_F(ExchangeMerge, StornoHalfwayLeavesTheStoresSoundAndAReimportCompletes) {
  // Forty records a day apart from 1 January 2020, with km rising by 1000 and labour by 1 each.
  std::vector<Tzaznam> sent;
  for (int i = 0; i < 40; ++i) {
    Tzaznam r = Record(1000 * (i + 1), 100 + i);
    r.db.date = EncodeDate(2020, 1, 1) + i;
    sent.push_back(workshop->AddRecord(r, car));
  }
  const std::string file = Send(sent);
  std::vector<size_t> seen;
  TExchangeFileResult result;
  TTempDir other;
  TFolder fresh(other.Path() + "/", "doma");
  {
    TExchangeIndex index(fresh.stores);
    CRealFileSystem fs;
    notifier.shown.clear();
    // The progress callback returns false once 22 items are done, which cancels the import. Owner,
    // vehicle and the first 20 records stay, and the reported total is 42.
    result = ProcessExchangeFile(MakeFileName(file, fs), index, [](TExchangeChanges&) { return true; },
                                 [&](size_t done, size_t total) {
                                   seen.push_back(total);
                                   return done < 22;  // owner, vehicle and 20 records
                                 });
  }
  EXPECT_TRUE(result.applied.cancelled);
  EXPECT_FALSE(result.applied.failed);
  EXPECT_EQ(result.applied.applied, 22);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], 42u);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_NE(notifier.shown[0].text.find("Storno"), std::string::npos);
  EXPECT_NE(notifier.shown[0].text.find("Provedeno: 22, neprovedeno: 20."), std::string::npos);
  const int32_t freshCar = fresh.LiveIDs(*fresh.stores.cars).at(0);
  AZaznamy stored;
  fresh.stores.records->LoadCarRecords(freshCar, stored);
  EXPECT_EQ(stored.size(), 20u);
  Tautomobil v;
  ASSERT_TRUE(fresh.stores.cars->LoadCar(freshCar, v));
  // lastService counts only the records written: the 20th one, dated 1 January 2020 plus 19 days.
  EXPECT_EQ(v.lastService, EncodeDate(2020, 1, 1) + 19);
  fresh.stores.CloseAll();
  // The stores are closed first, then the checker run on the folder must exit with status 0.
  TCtlRun check = RunGarvelctl("check " + other.Path());
  EXPECT_EQ(check.status, 0) << check.out;

  TFolder again(other.Path() + "/", "doma");
  TExchangeIndex index(again.stores);
  CRealFileSystem fs;
  notifier.shown.clear();
  // The reimport proposes only the 20 records still missing. The global ID set then shows each of
  // the 40 records stored exactly once.
  result = ProcessExchangeFile(MakeFileName(file, fs), index, [](TExchangeChanges& c) {
    EXPECT_EQ(c.Size(kNewRecords), 20u);
    EXPECT_EQ(c.Size(kNewContacts) + c.Size(kNewVehicles), 0u);
    return true;
  });
  EXPECT_EQ(result.applied.applied, 20);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kAllApplied});
  stored.clear();
  again.stores.records->LoadCarRecords(freshCar, stored);
  EXPECT_EQ(stored.size(), 40u);
  std::set<std::string> ids;
  for (const Tzaznam& r : stored) ids.insert(r.db.globalId);
  EXPECT_EQ(ids.size(), 40u);
}

// Two installations from before installation names both made IDs such as
// CAR:<username>-00000001. A file from the other one never changes a local
// item of another identity through them: the items are listed as conflicts,
// nothing is stored twice under one global ID, and the rest of the file is
// still taken.
TEST(ExchangeConflicts, ForeignItemsUnderOurGlobalIdsChangeNothingOfOurs) {
  // Both folders are first opened under one user name, so their first contact, vehicle and record
  // get the same global IDs.
  TTestFileSystems files;
  TRecordingNotifier notifier;
  mkdir((files.dir / "local").c_str(), 0700);
  mkdir((files.dir / "foreign").c_str(), 0700);
  Tzaznam localRecord;
  {
    TFolder local(files.dir / "local/", "<username>");
    const int32_t owner = local.AddContact(Contact("Novák", "Petr"));
    Tautomobil bmw = Vehicle("1E8 8282");
    bmw.manufacturer = "BMW";
    bmw.vin = "WBA11111111111111";
    const int32_t car = local.AddVehicle(bmw, owner);
    localRecord = local.AddRecord(Record(90000, 800), car);
  }
  std::string path = files.dir / "foreign.cgarv";
  {
    TFolder foreign(files.dir / "foreign/", "<username>");
    const int32_t owner = foreign.AddContact(Contact("Svoboda", "Jan"));
    Tautomobil skoda = Vehicle("3P5 2134");
    const int32_t car = foreign.AddVehicle(skoda, owner);
    Tzaznam first = foreign.AddRecord(Record(50000, 1200), car);
    // A record under the global ID of the local one, and one of its own.
    Tzaznam second = Record(51000, 300);
    // CreateCarRecord's third argument sets the global ID. The second record reuses the local
    // record's ID, and the third gets one of its own.
    ASSERT_TRUE(foreign.stores.records->CreateCarRecord(second, car, localRecord.db.globalId));
    Tzaznam third = Record(52000, 100);
    ASSERT_TRUE(foreign.stores.records->CreateCarRecord(third, car, "REC:GFOREIGN0001-00000009"));
    Tautomobil v;
    ASSERT_TRUE(foreign.stores.cars->LoadCar(car, v));
    TContactRecord c = foreign.LoadContact(owner);
    ASSERT_EQ(v.globalId, "CAR:<username>-00000001");
    TExchangeExport what;
    what.vehicle = &v;
    what.owner = &c;
    what.withOwner = true;
    what.withVehicle = true;
    what.records = {{0, &first}, {1, &second}, {2, &third}};
    WriteFileBytes(path, BuildExchangeDocument(what));
  }
  const auto before = FolderBytes(files.dir / "local/");
  TExchangeFileResult result;
  std::vector<std::string> conflicts;
  {
    // Nothing of the file is left to choose: the user is told why.
    TFolder local(files.dir / "local/", "GLOCAL00001");
    TExchangeIndex index(local.stores);
    CRealFileSystem real;
    result = ProcessExchangeFile(MakeFileName(path, real), index, [&](TExchangeChanges&) {
      ADD_FAILURE() << "nothing to choose";
      return true;
    });
  }
  EXPECT_EQ(result.outcome, TExchangeOutcome::NoChanges);
  ASSERT_EQ(notifier.shown.size(), 1u);
  const std::string said = notifier.shown[0].text;
  EXPECT_NE(said.find("Kontakt \"Svoboda, Jan\" má stejné globální ID (CUS:<username>-00000001) jako uložený "
                      "kontakt \"Novák, Petr\""),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Vozidlo \"3P5 2134, Škoda Octavia\" má stejné globální ID (CAR:<username>-00000001)"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("Záznam"), std::string::npos) << said;  // the vehicle's records go with it
  EXPECT_EQ(FolderBytes(files.dir / "local/"), before);

  // The same file with a vehicle of its own: the record under the local
  // record's global ID is a conflict, the record of its own is added.
  {
    TFolder foreign(files.dir / "foreign/", "<username>");
    Tautomobil v;
    ASSERT_TRUE(foreign.stores.cars->LoadCar(1, v));
    // A global ID of its own removes the vehicle conflict. Only the record that reuses the local
    // record's ID still conflicts, and the third record is proposed as new.
    v.globalId = "CAR:GFOREIGN0001-00000001";
    std::vector<Tzaznam> records(3);
    // Relies on record IDs 1 to 3 being the first, second and third records created above.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(foreign.stores.records->LoadCarRecord(i + 1, records[static_cast<size_t>(i)]));
    TExchangeExport what;
    what.vehicle = &v;
    what.withVehicle = true;
    what.withOwner = false;
    what.records = {{1, &records[1]}, {2, &records[2]}};
    WriteFileBytes(path, BuildExchangeDocument(what));
  }
  {
    TFolder local(files.dir / "local/", "GLOCAL00001");
    TExchangeIndex index(local.stores);
    CRealFileSystem real;
    conflicts.clear();
    result = ProcessExchangeFile(MakeFileName(path, real), index, [&](TExchangeChanges& c) {
      conflicts = c.conflicts;
      for (auto& ticks : c.ticks) ticks.assign(ticks.size(), true);
      EXPECT_EQ(c.newVehicles.size(), 1u);
      EXPECT_EQ(c.newRecords.size(), 1u);
      EXPECT_TRUE(c.changedRecords.empty());
      return true;
    });
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_NE(conflicts[0].find("má stejné globální ID (" + localRecord.db.globalId + ") jako uložený záznam"),
              std::string::npos)
        << conflicts[0];
  }
  TFolder local(files.dir / "local/", "GLOCAL00001");
  Tzaznam stored;
  // The local record keeps its km and its car despite the file's record under the same global ID.
  ASSERT_TRUE(local.stores.records->LoadCarRecord(localRecord.db.ID, stored));
  EXPECT_EQ(stored.db.km, 90000);
  EXPECT_EQ(stored.db.carID, localRecord.db.carID);
  // No global ID is stored twice, and new local items carry the new name.
  std::set<std::string> ids;
  size_t live = 0;
  for (int s = 0; s < local.stores.records->Count(); ++s) {
    Tzaznam r;
    if (local.stores.records->IDAt(s) < 0) continue;
    ++live;
    ASSERT_TRUE(local.stores.records->LoadCarRecord(local.stores.records->IDAt(s), r));
    ids.insert(r.db.globalId);
  }
  EXPECT_EQ(ids.size(), live);
  EXPECT_EQ(live, 2u);
  // A record created afterwards takes the folder's new user name in its global ID prefix.
  Tzaznam fresh = local.AddRecord(Record(99000, 10), localRecord.db.carID);
  EXPECT_EQ(fresh.db.globalId.rfind("REC:GLOCAL00001-", 0), 0u) << fresh.db.globalId;
}
