// The contact window of a customer with many vehicles, history panel
// included (read, filled, shown and painted once), and the unpaid sums of
// the contact list. By default the benchmark stores a customer with 50
// vehicles of 40 performed jobs each in a temporary folder; to measure a
// generated database instead (its customer with the most vehicles), run for
// example `garvelctl generate --vehicles 10000 --records-per-vehicle 20
// --customers 4000 --big-vehicle 500 --big-customer 50:40 DIR` and pass
// GARVEL_BENCH_DB=DIR (opened for reading only).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <map>

#include "bench/ui/BenchApplication.h"
#include "catalogues/Contacts.h"
#include "servicebook/CustomerHistory.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/FileOps.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "ui/catalogues/ContactDetail.h"
#include "ui/catalogues/CustomerHistoryPanel.h"

namespace {

// `customer` stays -1 until `FillCustomer` or the owner scan sets it. With a generated database
// where no vehicle has an owner, it remains -1.
struct THistoryBenchDatabase {
  std::string dir;
  TStoreSet stores;
  int32_t customer = -1;
};

// Records are spaced 20 days apart, ending 20 days before today. With `jobs` = 40, record 0 is
// dated today − 800 and record 39 today − 20. Records 0, 9, 18, 27 and 36 (5 of 40) are unpaid.
// Every third record gets an invoice number 2020000 + v·100 + i, so v = 2, i = 3 gives 2020203;
// these stay distinct while `jobs` ≤ 100.
void FillCustomer(THistoryBenchDatabase& db, int vehicles, int jobs) {
  TContactRecord c;
  InitContact(c);
  c.surname = "Velkoodběratel";
  AddContact(*db.stores.customers, c);
  // `c.ID` is read after `AddContact`, so each car's `ownerID` below takes the ID the stored
  // contact holds.
  db.customer = c.ID;
  for (int v = 0; v < vehicles; ++v) {
    Tautomobil car;
    InitVehicle(car);
    car.tag = DotInteger(v) + "A" + DotInteger(1000 + v);
    car.manufacturer = "Škoda";
    car.model = "Octavia";
    car.ownerID = c.ID;
    db.stores.cars->CreateCar(car, "");
    AZaznamy records;
    for (int i = 0; i < jobs; ++i) {
      Tzaznam r;
      InitRecord(r, car.ID, kKindDone);
      r.db.date = Today() - 20 * (jobs - i);
      r.db.priceWrk = 1200;
      r.db.priceMat = 800;
      if (i % 9 == 0) r.db.flags = kFlagUnpaid;
      if (i % 3 == 0) r.db.invoiceNr = 2020000 + v * 100 + i;
      r.description = "Výměna oleje a filtrů, kontrola brzd";
      records.push_back(r);
    }
    // All of a car's records are saved in one call after the list is built.
    db.stores.records->SaveCarRecords(car.ID, records);
  }
}

THistoryBenchDatabase& Database() {
  BenchApplication();
  // The database is built only on the first call. It is never deleted, so the `atexit` handler can
  // still reach it.
  static THistoryBenchDatabase* db = [] {
    LoadDefaults(Config());
    auto* d = new THistoryBenchDatabase;
    CRealFileSystem fs;
    TStoreOpenOptions options;
    options.showMessages = false;
    if (const char* given = std::getenv("GARVEL_BENCH_DB")) {
      d->dir = std::string(given) + "/";
      options.readOnly = true;
      OpenStores(d->stores, fs, d->dir, options);
      std::map<int32_t, int> owned;
      Tautomobil v;
      for (int slot = 0; d->stores.cars && slot < d->stores.cars->Count(); ++slot) {
        const int32_t id = d->stores.cars->IDAt(slot);
        // Only slots with a valid ID, a loadable car and an owner are counted. The `cars` check in
        // the loop guard covers stores that failed to open.
        if (id >= 0 && d->stores.cars->LoadCar(id, v) && v.ownerID >= 0) ++owned[v.ownerID];
      }
      int most = 0;
      for (const auto& [owner, count] : owned)
        if (count > most) most = count, d->customer = owner;
    } else {
      d->dir = MakeTempFolder();
      OpenStores(d->stores, fs, d->dir, options);
      FillCustomer(*d, 50, 40);
      // The handler calls `Database()` again; by then the static is built, so it returns the same
      // object.
      std::atexit([] {
        Database().stores.CloseAll();
        CRealFileSystem().DeleteDirectory(Database().dir);
      });
    }
    TContactHistoryContext context;
    context.cars = d->stores.cars.get();
    context.records = d->stores.records.get();
    // VAT settings are read from `Config()` each time the context asks, not once here.
    context.vat = [] { return TVatSettings{Config().taxpaid, Config().taxrate}; };
    SetContactHistoryContext(std::move(context));
    return d;
  }();
  return *db;
}

void BM_ContactWindowWithHistory(benchmark::State& state) {
  THistoryBenchDatabase& db = Database();
  TContactRecord c;
  // The contact is loaded once. Every iteration reinitializes the same window with it.
  LoadContact(db.stores.customers.get(), db.customer, c);
  TcontactDetail window;
  for (auto _ : state) {
    window.initialize(c);
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());  // painted once, as on the screen
  }
  // Counters are read after the loop, from what the last iteration left in the panel.
  state.counters["vehicles"] = static_cast<double>(window.History()->History().vehicles.size());
  state.counters["jobs"] = static_cast<double>(window.History()->History().jobs.size());
}
BENCHMARK(BM_ContactWindowWithHistory)->Unit(benchmark::kMillisecond);

void BM_CustomerHistoryCore(benchmark::State& state) {
  THistoryBenchDatabase& db = Database();
  for (auto _ : state)
    benchmark::DoNotOptimize(LoadCustomerHistory(*db.stores.cars, *db.stores.records, db.customer, TVatSettings{}));
}
BENCHMARK(BM_CustomerHistoryCore)->Unit(benchmark::kMillisecond);

void BM_ContactListUnpaidSums(benchmark::State& state) {
  THistoryBenchDatabase& db = Database();
  // This computes the unpaid sums over every car in the stores, not only the chosen customer's.
  for (auto _ : state) benchmark::DoNotOptimize(UnpaidByCustomer(*db.stores.cars, *db.stores.records, TVatSettings{}));
}
BENCHMARK(BM_ContactListUnpaidSums)->Unit(benchmark::kMillisecond);

}  // namespace
