/*
 * Opens a fresh store set before each test and closes it afterwards. Its helpers create an owner,
 * a vehicle or a service record in those stores and return its ID or the record. Vehicles refer to
 * owners, and records to vehicles, by the IDs the helpers return, so owners are made first.
 * WithMargin builds an encoded item list with a chosen profit, for use as a record's description.
 */
#pragma once
// A database in a temporary folder with helpers to add vehicles, owners and
// records, for the statistics tests.

#include <gtest/gtest.h>

#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/Activities.h"
#include "storage/DateTime.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

class StatisticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TStoreOpenOptions options;
    options.showMessages = false;
    // Messages are turned off, and the test stops at once if the stores do not open.
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", options));
  }
  void TearDown() override { stores.CloseAll(); }

  // Returns the ID that AddContact assigns to the contact.
  int32_t Owner(const std::string& surname, const std::string& firstName) {
    TContactRecord c;
    InitContact(c);
    c.surname = surname;
    c.firstName = firstName;
    EXPECT_TRUE(AddContact(*stores.customers, c));
    return c.ID;
  }

  // owner -1 leaves the vehicle without an owner. The returned ID is the one CreateCar sets in v.
  int32_t Vehicle(const std::string& make, const std::string& model, int32_t owner = -1, int32_t year = 2010,
                  const std::string& subtype = "", const std::string& engine = "") {
    Tautomobil v;
    InitVehicle(v);
    v.manufacturer = make;
    v.model = model;
    v.subtype = subtype;
    v.engine = engine;
    v.year = year;
    v.ownerID = owner;
    stores.cars->CreateCar(v, "");
    return v.ID;
  }

  // The returned reference points into made and stays valid only until the next call, since
  // push_back may reallocate the vector. Copy the record to keep it longer.
  Tzaznam& Record(int32_t car, int32_t kind, TDateTime date, int32_t km = -1, float labour = 0, float material = 0,
                  const std::string& description = "") {
    Tzaznam r;
    InitRecord(r, car, kind);
    r.db.date = date;
    r.db.km = km;
    r.db.priceWrk = labour;
    r.db.priceMat = material;
    r.description = description;
    EXPECT_TRUE(stores.records->CreateCarRecord(r, car, ""));
    made.push_back(r);
    return made.back();
  }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  // Every record Record created, in creation order, with the IDs the store gave it.
  std::vector<Tzaznam> made;

 public:
  // An item list whose margin is `margin` (one line sold at 10).
  static std::string WithMargin(double margin, const std::string& text = "Práce") {
    TActRecord a;
    a.text = text;
    a.price = 10;
    a.count = 1;
    // E.g. margin 2.5 gives a purchase price of 7.5 against the price 10.
    a.purchasePrice = static_cast<float>(10 - margin);
    return EncodeActivities({a});
  }
};
