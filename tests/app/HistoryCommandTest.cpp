/*
 * Checks garvelctl's history command against sums rebuilt independently from the dump output. The
 * helpers read dump lines as flat JSON. They rebuild each customer's job count, total and unpaid
 * sum with the library's RecordPrice, using the same VAT and rounding settings that the test
 * writes into the database folder. They also read the unpaid column and the last summary line from
 * the command output. The first test compares these figures for every customer that owes money and
 * for a sample of contact windows. The second test checks filtering by one vehicle through its
 * plate, and the statuses returned for bad arguments.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "servicebook/CustomerHistory.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"
#include "storage/ServiceRecord.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// A number field of a flat JSON line ("key":value); NaN when absent.
double JsonNumber(const std::string& line, const std::string& key) {
  // The key is matched only after "{" or ",", so ID is not found inside ownerID. The value runs up
  // to the next comma or closing brace, and a value that ReadNumber rejects makes the loop try the
  // other pattern.
  for (const char* before : {"{", ","}) {
    const std::string pattern = std::string(before) + "\"" + key + "\":";
    const size_t at = line.find(pattern);
    if (at == std::string::npos) continue;
    const size_t start = at + pattern.size();
    double value = 0;
    const size_t end = line.find_first_of(",}", start);
    if (ReadNumber(line.substr(start, end - start), value)) return value;
  }
  // NaN compares unequal to everything, so an absent field never passes a kind or ID comparison in
  // the callers.
  return std::numeric_limits<double>::quiet_NaN();
}

// Totals per customer; hasVehicles is set once the customer owns at least one vehicle, and the
// totals count only done jobs.
struct TOwed {
  THistoryTotals totals;
  bool hasVehicles = false;
};

// The sums of every customer, straight from `garvelctl dump`: the owner of
// each vehicle, then every performed job of those vehicles.
std::map<int32_t, TOwed> SumsFromDump(const std::string& dump, const TVatSettings& vat) {
  std::map<int32_t, TOwed> owed;
  std::map<int32_t, int32_t> ownerOf;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("{\"entity\":\"customer\"", 0) == 0) {
      // Every customer gets an entry, even one without vehicles, so the map size equals the
      // customer count.
      owed[static_cast<int32_t>(JsonNumber(line, "ID"))];
    } else if (line.rfind("{\"entity\":\"vehicle\"", 0) == 0) {
      const int32_t owner = static_cast<int32_t>(JsonNumber(line, "ownerID"));
      ownerOf[static_cast<int32_t>(JsonNumber(line, "ID"))] = owner;
      // A negative ownerID means the vehicle has no owner: the vehicle is still remembered, but no
      // customer entry is touched.
      if (owner >= 0) owed[owner].hasVehicles = true;
    } else if (line.rfind("{\"entity\":\"record\"", 0) == 0) {
      // This lookup needs the vehicles to come before their records in the dump, since ownerOf is
      // filled as lines are read.
      auto owner = ownerOf.find(static_cast<int32_t>(JsonNumber(line, "carID")));
      // Records are skipped when their vehicle is unknown or ownerless, or when their kind is not
      // kKindDone.
      if (owner == ownerOf.end() || owner->second < 0 || JsonNumber(line, "kind") != static_cast<double>(kKindDone)) continue;
      TRecordFields r;
      r.kind = kKindDone;
      r.flags = static_cast<uint32_t>(JsonNumber(line, "flags"));
      // "No price" (-1) is no money.
      r.priceWrk = std::max(0.0f, static_cast<float>(JsonNumber(line, "priceWrk")));
      r.priceMat = std::max(0.0f, static_cast<float>(JsonNumber(line, "priceMat")));
      // Priced with the same VAT rate and tax setting that garvconf.ini gives the command, so both
      // sides should round identically.
      const double price = RecordPrice(r, vat.taxPaid, true, vat.rate, true);
      THistoryTotals& t = owed[owner->second].totals;
      ++t.jobs;
      t.total += price;
      // Unpaid jobs count in both the totals and the unpaid sums.
      if (r.flags & kFlagUnpaid) {
        ++t.unpaidJobs;
        t.unpaid += price;
      }
    }
  }
  return owed;
}

// The value column of "ID\tname\tamount" lines, by ID.
std::map<int32_t, std::string> UnpaidColumn(const std::string& out) {
  std::map<int32_t, std::string> column;
  std::istringstream in(out);
  std::string line;
  // The first line is the heading and is never put in the map.
  std::getline(in, line);  // the heading
  // The ID is the text before the first tab, parsed with -1 as the default, and the value is
  // everything after the last tab.
  while (std::getline(in, line)) column[static_cast<int32_t>(ParseInteger(line.substr(0, line.find('\t')), -1))] =
      line.substr(line.rfind('\t') + 1);
  return column;
}

// The big customer's ID from the output of generate.
int32_t BigCustomer(const std::string& generated, int vehicles) {
  // For vehicles = 4 the label ends in "ID ", and the number runs from there to the end of that
  // line; -1 when the label is absent.
  const std::string label = "Zákazník s " + std::to_string(vehicles) + " vozidly: ID ";
  const size_t at = generated.find(label);
  if (at == std::string::npos) return -1;
  return static_cast<int32_t>(ParseInteger(generated.substr(at + label.size(), generated.find('\n', at) - at - label.size()), -1));
}

std::string LastLine(const std::string& out) {
  // Trailing newlines are ignored: for "a\nb\n\n", end points at "b", the previous newline is at
  // 1, and the result is "b".
  const size_t end = out.find_last_not_of('\n');
  return out.substr(out.rfind('\n', end) + 1, end - out.rfind('\n', end));
}

}  // namespace

TEST(HistoryCommand, FiguresEqualTheSumsOverTheDump) {
  TTempDir dir;
  const std::string db = dir / "db";
  // The big customer is created on top of the 20 requested customers.
  TCtlRun gen = RunGarvelctl("generate --vehicles 60 --records-per-vehicle 12 --customers 20 --big-customer 4:40 " + db);
  ASSERT_EQ(gen.status, 0) << gen.out;
  const int32_t big = BigCustomer(gen.out, 4);
  ASSERT_GE(big, 0) << gen.out;
  // The settings are written into the folder so that garvelctl prices the jobs exactly as
  // SetPriceRounding and TVatSettings make this process price them.
  WriteFileBytes(db + "/garvconf.ini", "[records]\r\ntaxpaid=1\r\ntaxrate=21\r\ninvoicerounding=1\r\nroundto=1\r\n");
  SetPriceRounding(TPriceRounding{true, 1});
  SetCurrencyText("kč");  // what garvelctl shows without a currency setting
  const std::map<int32_t, TOwed> owed = SumsFromDump(RunGarvelctl("dump " + db).out, TVatSettings{true, 21});
  // 21 entries are the 20 requested customers plus the big one.
  ASSERT_EQ(owed.size(), 21u);

  // The contact list's column for every customer.
  const TCtlRun unpaid = RunGarvelctl("history --unpaid " + db);
  ASSERT_EQ(unpaid.status, 0) << unpaid.out;
  const std::map<int32_t, std::string> column = UnpaidColumn(unpaid.out);
  int owing = 0;
  for (const auto& [id, o] : owed) {
    if (o.totals.unpaid > 0) {
      ++owing;
      // A customer who owes must show exactly PriceText of the summed amount; a missing row is
      // compared as a placeholder text, so the failure message shows it.
      EXPECT_EQ(column.count(id) ? column.at(id) : "(chybí)", PriceText(o.totals.unpaid, false)) << id;
    } else {
      // Customers owing nothing must not appear in the list at all.
      EXPECT_EQ(column.count(id), 0u) << id;
    }
  }
  // Without a few owing customers the loop above would prove little.
  EXPECT_GT(owing, 2);  // the generated data has unpaid jobs to sum

  // The contact window's sums, for the big customer and a few others.
  int checked = 0;
  for (const auto& [id, o] : owed) {
    // Only the big customer and the first four others in ID order are run, to keep the number of
    // child processes small.
    if (id != big && checked >= 4) continue;
    if (id != big) ++checked;
    const TCtlRun history = RunGarvelctl("history " + db + " --customer " + std::to_string(id));
    ASSERT_EQ(history.status, 0) << history.out;
    // The window's last line must be HistoryTotalsText of the dump-derived totals.
    EXPECT_EQ(LastLine(history.out), HistoryTotalsText(o.totals)) << id;
    EXPECT_EQ(CountLinesStartingWith(history.out, "Zakázky\n"), 1u);
  }
  EXPECT_GT(owed.at(big).totals.jobs, 40);  // a good part of its 160 records
}

TEST(HistoryCommand, OneVehicleAndUsageErrors) {
  TTempDir dir;
  const std::string db = dir / "db";
  // Two customers plus a big one owning 2 vehicles; the dump then gives that customer's vehicle
  // IDs and plates.
  const TCtlRun gen = RunGarvelctl("generate --vehicles 5 --records-per-vehicle 4 --customers 2 --big-customer 2:6 " + db);
  const int32_t big = BigCustomer(gen.out, 2);
  ASSERT_GE(big, 0) << gen.out;
  // The big customer's vehicles, from the dump.
  std::vector<int32_t> vehicles;
  std::vector<std::string> plates;
  std::istringstream dump(RunGarvelctl("dump " + db).out);
  for (std::string line; std::getline(dump, line);) {
    if (line.rfind("{\"entity\":\"vehicle\"", 0) != 0 || JsonNumber(line, "ownerID") != big) continue;
    vehicles.push_back(static_cast<int32_t>(JsonNumber(line, "ID")));
    // 7 is the length of "tag":" including its quotes, so tag points at the first character of the
    // plate.
    const size_t tag = line.find("\"tag\":\"") + 7;
    plates.push_back(line.substr(tag, line.find('"', tag) - tag));
  }
  // The two vehicles found confirm that BigCustomer and the dump agree.
  ASSERT_EQ(vehicles.size(), 2u);
  const std::string customer = " --customer " + std::to_string(big);
  const TCtlRun all = RunGarvelctl("history " + db + customer);
  ASSERT_EQ(all.status, 0) << all.out;
  EXPECT_EQ(all.out.rfind("Vozidla\nRZ\tVozidlo\tPoslední servis\n", 0), 0u) << all.out;
  const TCtlRun one = RunGarvelctl("history " + db + customer + " --vehicle " + std::to_string(vehicles[0]));
  ASSERT_EQ(one.status, 0) << one.out;
  // Both vehicles listed; the jobs and documents of the one asked for only.
  const std::string rows = one.out.substr(one.out.find("Zakázky\n"));
  // The whole output is searched here, because the vehicle list before the jobs heading keeps both
  // vehicles.
  EXPECT_NE(one.out.find(plates[1] + "\t"), std::string::npos);
  EXPECT_NE(rows.find("\t" + plates[0] + "\t"), std::string::npos) << one.out;
  EXPECT_EQ(rows.find("\t" + plates[1] + "\t"), std::string::npos) << one.out;
  // A missing --customer, a non-numeric customer, a negative vehicle ID and a big-customer value
  // without its colon part are usage errors.
  EXPECT_EQ(RunGarvelctl("history " + db).status, 2);
  EXPECT_EQ(RunGarvelctl("history " + db + " --customer x").status, 2);
  EXPECT_EQ(RunGarvelctl("history " + db + customer + " --vehicle -4").status, 2);
  EXPECT_EQ(RunGarvelctl("generate --big-customer 3 " + dir / "x").status, 2);
  // A customer with no vehicles has an empty history, not an error.
  const TCtlRun none = RunGarvelctl("history " + db + " --customer 999");
  EXPECT_EQ(none.status, 0);
  // A customer with no vehicles reports zero jobs.
  EXPECT_NE(none.out.find("Zakázek: 0"), std::string::npos) << none.out;
}
