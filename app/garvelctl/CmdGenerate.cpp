// garvelctl generate: a realistic synthetic database written through the
// stores, for demonstrations and benchmarks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>
#include <sys/stat.h>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "catalogues/StartingCatalogue.h"
#include "documents/DocumentBuilder.h"
#include "documents/DocumentIssue.h"
#include "documents/DocumentRecords.h"
#include "documents/DocumentStore.h"
#include "documents/InvoiceForm.h"
#include "documents/StoredFile.h"
#include "servicebook/RecordList.h"
#include "servicebook/Stores.h"
#include "servicebook/VehicleSave.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/DateTime.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/RefuelTrip.h"
#include "storage/TextUtils.h"
#include "storage/UrlCoding.h"

namespace {

// Fixed Czech word tables from which Pick draws names, streets, towns and companies.
const char* const kSurnames[] = {"Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka", "Kučera",
                                 "Veselý", "Horák", "Němec", "Pokorný", "Marek", "Pospíšil", "Hájek",
                                 "Jelínek", "Král", "Růžička", "Beneš", "Fiala", "Sedláček", "Doležal",
                                 "Zeman", "Kolář", "Navrátil", "Čermák", "Vaněk", "Urban", "Blažek", "Kříž",
                                 "Kovář", "Bartoš", "Vlček", "Polák", "Musil", "Kopecký", "Šimek", "Konečný"};
const char* const kFirstNames[] = {"Jan", "Petr", "Josef", "Pavel", "Martin", "Tomáš", "Jaroslav", "Miroslav",
                                   "Zdeněk", "Václav", "Michal", "František", "Jiří", "Eva", "Hana", "Anna",
                                   "Lenka", "Marie", "Kateřina", "Lucie", "Věra", "Alena", "Jitka", "Ondřej"};
const char* const kStreets[] = {"Hlavní", "Nádražní", "Školní", "Zahradní", "Polní", "Komenského", "Husova",
                                "Palackého", "Masarykova", "Lipová", "Tyršova", "Sokolská", "Riegrova", "Krátká"};
const char* const kCities[] = {"110 00 Praha 1", "602 00 Brno", "702 00 Ostrava", "301 00 Plzeň",
                               "460 01 Liberec", "772 00 Olomouc", "370 01 České Budějovice",
                               "500 02 Hradec Králové", "400 01 Ústí nad Labem", "530 02 Pardubice",
                               "760 01 Zlín", "586 01 Jihlava", "251 01 Říčany", "284 01 Kutná Hora"};
const char* const kCompanies[] = {"Autodoprava", "Stavby", "Zahradnictví", "Instalatérství", "Elektro",
                                  "Pekařství", "Truhlářství", "Logistika"};

// One catalogue-like vehicle type; an empty subtype leaves the vehicle without one.
struct TModelSpec {
  const char* make;
  const char* model;
  const char* subtype;
  const char* engine;
};
const TModelSpec kModels[] = {
    {"Škoda", "Octavia", "Combi", "1.9 TDI"},      {"Škoda", "Fabia", "Hatchback", "1.2 HTP"},
    {"Škoda", "Superb", "Liftback", "2.0 TDI"},    {"Škoda", "Felicia", "", "1.3 MPI"},
    {"Škoda", "Kodiaq", "Style", "2.0 TSI"},       {"Volkswagen", "Golf", "Variant", "1.6 TDI"},
    {"Volkswagen", "Passat", "B6", "2.0 TDI"},     {"Volkswagen", "Polo", "", "1.4 16V"},
    {"Ford", "Focus", "Kombi", "1.6 TDCi"},        {"Ford", "Fiesta", "", "1.25 Duratec"},
    {"Renault", "Mégane", "Grandtour", "1.5 dCi"}, {"Peugeot", "308", "SW", "1.6 HDi"},
    {"Opel", "Astra", "Caravan", "1.7 CDTI"},      {"Toyota", "Corolla", "", "1.6 VVT-i"},
    {"Hyundai", "i30", "CW", "1.6 CRDi"},          {"Kia", "Ceed", "SW", "1.4 CVVT"},
    {"Dacia", "Logan", "MCV", "1.5 dCi"},          {"Citroën", "C4", "Picasso", "1.6 HDi"},
    {"BMW", "320d", "Touring", "2.0 d"},           {"Audi", "A4", "Avant", "2.0 TDI"},
    {"Mercedes-Benz", "Sprinter", "313 CDI", "2.1 CDI"}, {"Fiat", "Ducato", "", "2.3 JTD"},
};
const char* const kColors[] = {"bílá", "černá", "stříbrná", "modrá", "červená", "šedá", "zelená"};
const char* const kWork[] = {"Výměna oleje a olejového filtru", "Výměna brzdových destiček vpředu",
                             "Kontrola brzd", "Výměna rozvodového řemene", "Geometrie náprav",
                             "Přezutí pneumatik", "Diagnostika motoru", "Výměna tlumičů vzadu",
                             "Seřízení světel", "Příprava na STK", "Výměna spojky", "Servis klimatizace",
                             "Výměna baterie", "Oprava výfuku", "Výměna žhavicích svíček"};
const char* const kMaterial[] = {"Motorový olej 5W-30", "Olejový filtr", "Vzduchový filtr", "Kabinový filtr",
                                 "Brzdové destičky", "Brzdová kapalina DOT4", "Rozvodová sada", "Vodní pumpa",
                                 "Tlumič", "Autobaterie 72Ah", "Chladicí kapalina", "Stěrače"};

// The array size is deduced from the reference, so entries can be added to any table without a
// count to update; each index 0..N-1 is equally likely.
template <size_t N>
const char* Pick(std::mt19937& rng, const char* const (&list)[N]) {
  return list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Both ends are inclusive: Between(rng, 0, 1) yields 0 or 1.
int Between(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Digit 1–9, one of the 14 letters (index 0..13), a digit, a space and four zero-padded digits,
// for example "3E7 0421": at most 9 characters in the 16-byte buffer.
std::string Plate(std::mt19937& rng) {
  static const char kLetters[] = "ABCEHJKLMPSTUZ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%c%d %04d", Between(rng, 1, 9), kLetters[Between(rng, 0, 13)],
                Between(rng, 0, 9), Between(rng, 0, 9999));
  return buf;
}

// "TMB" plus 14 characters drawn from the 33-character set (index 0..32), 17 characters in all.
std::string Vin(std::mt19937& rng) {
  static const char kChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
  std::string v = "TMB";
  for (int i = 0; i < 14; ++i) v += kChars[Between(rng, 0, 32)];
  return v;
}

// The kind follows a roll of 0–99: 55% done, 15% planned, 5% planned without warning, 10% orders,
// 10% refuelling and 5% trips. Refuelling and trip records carry their own encoded description and
// no prices.
Tzaznam MakeRecord(std::mt19937& rng, int32_t carID, TDateTime date, int km) {
  int roll = Between(rng, 0, 99);
  int32_t kind = roll < 55 ? kKindDone : roll < 70 ? kKindPlan : roll < 75 ? kKindPlanNoWarn
                 : roll < 85 ? kKindOrder : roll < 95 ? kKindRefuel : kKindTrip;
  Tzaznam r;
  InitRecord(r, carID, kind);
  r.db.date = date;
  r.db.km = km;
  // The time is stored in minutes and falls between 7:00 and 16:45 in quarter hours: 9 h and 2
  // quarters gives 9*60+30 = 570.
  r.db.time = Between(rng, 7, 16) * 60 + Between(rng, 0, 3) * 15;
  if (kind == kKindRefuel) {
    TRefuelingRecord f;
    // Litres 20.00–60.00 and price per litre 34.00–42.00, drawn in hundredths.
    f.litres = static_cast<float>(Between(rng, 2000, 6000)) / 100;
    f.literPrice = static_cast<float>(Between(rng, 3400, 4200)) / 100;
    f.full = Between(rng, 0, 1) == 1;
    f.place = Pick(rng, kCities);
    r.description = EncodeRefueling(f);
    return r;
  }
  if (kind == kKindTrip) {
    // The trip starts on the record's day and ends the same day or up to
    // two days later, with its km consistent, as the trip editor requires.
    const TDateParts begin = DecodeDate(date);
    const TDateParts end = DecodeDate(date + Between(rng, 0, 2));
    const int distance = Between(rng, 20, 900);
    // Builds "day.month.year.hour.0", with 8 o'clock for the start and 17 for the end.
    auto day = [](const TDateParts& d, int hour) {
      return DotInteger(d.day) + "." + DotInteger(d.month) + "." + DotInteger(d.year) + "." +
             DotInteger(hour) + ".0";
    };
    // The end km equals the start km plus countKM, so the distance agrees with both readings.
    r.description = "beginDate=" + day(begin, 8) + "|beginTime=!|endDate=" + day(end, 17) + "|endTime=!|from=" +
                    std::string(Pick(rng, kCities)) + "|to=" + Pick(rng, kCities) + "|roundTrip=" +
                    DotInteger(Between(rng, 0, 1)) + "|purpose=služební|comment=|beginKM=" + DotInteger(km) +
                    "|endKM=" + DotInteger(km + distance) + "|countKM=" + DotInteger(distance) + "|";
    return r;
  }
  TActRecordList list;
  double work = 0, material = 0;
  // One to four activities at 450 per unit, with counts in halves from 0.5 to 4: a count of 3/2
  // adds 675 to the work price.
  for (int i = Between(rng, 1, 4); i > 0; --i) {
    TActRecord a;
    a.itemType = kItemActivity;
    a.text = Pick(rng, kWork);
    if (Between(rng, 0, 4) == 0) a.text += "\r\nzákazník upozorněn na opotřebení";
    a.icon = Between(rng, -1, 20);
    a.price = 450;
    a.count = static_cast<float>(Between(rng, 1, 8)) / 2;
    work += a.price * a.count;
    list.push_back(a);
  }
  // Zero to three materials. The purchase price is 80% of the sale price, about one in ten is
  // hidden from the invoice, and each material's name is also added to the record's material text.
  for (int i = Between(rng, 0, 3); i > 0; --i) {
    TActRecord m;
    m.itemType = kItemMaterial;
    m.text = Pick(rng, kMaterial);
    m.color = 0xFFFFFF;
    m.price = static_cast<float>(Between(rng, 100, 4000));
    m.purchasePrice = m.price * 0.8f;
    m.count = static_cast<float>(Between(rng, 1, 4));
    m.showOnInvoice = Between(rng, 0, 9) != 0;
    material += m.price * m.count;
    list.push_back(m);
    r.material += std::string(m.text) + "\r\n";
  }
  r.description = EncodeActivities(list);
  // The record's prices are the sums of price times count, so they agree with the encoded items.
  r.db.priceWrk = static_cast<float>(work);
  r.db.priceMat = static_cast<float>(material);
  // About a third of orders are unpaid, and a quarter of done records get a numeric invoice
  // number.
  if (kind == kKindOrder && Between(rng, 0, 2) == 0) r.db.flags |= kFlagUnpaid;
  if (kind == kKindDone && Between(rng, 0, 3) == 0) r.db.invoiceNr = Between(rng, 1, 99999);
  return r;
}

// Plans that fall due around today, by date or by mileage, and some later
// ones, so that the reminders have something to show.
void AddDuePlans(std::mt19937& rng, int32_t carID, TDateTime today, AZaznamy& records) {
  const int roll = Between(rng, 0, 99);
  if (roll >= 55) return;
  Tzaznam plan;
  InitRecord(plan, carID, kKindPlan);
  plan.description = std::string(Pick(rng, kWork));
  plan.db.priceWrk = 0;
  if (roll >= 40) {
    // Later in the year, for the reminders' longer intervals.
    plan.db.date = today + Between(rng, 15, 180);
    // A km of -1 marks a plan with a date only.
    plan.db.km = -1;
  } else if (roll < 25) {
    plan.db.date = today + Between(rng, -25, 12);
    plan.db.km = -1;
  } else {
    // Due by km: where the vehicle is expected to be a few days from now.
    TRecordListSettings settings;
    settings.today = today;
    // The rate comes from the history already generated, which is why AddDuePlans runs after the
    // visits are made.
    const TMileageRate rate = ComputeMileageRate(records, today, settings.kmcalcmonths);
    const double days = today + Between(rng, -20, 12) - rate.lastDate;
    plan.db.date = 0;
    // Date 0 leaves the plan due by km only. For example, with a last reading of 80000 km, 30 km a
    // day and a target 10 days after the last date, the plan is due at 80300; the value is clamped
    // at 0.
    plan.db.km = std::max(0, static_cast<int32_t>(rate.lastKm + rate.kmPerDay * days));
  }
  records.push_back(plan);
}

// One vehicle with `count` records; -1 when it could not be stored.
int32_t GenerateVehicle(std::mt19937& rng, TStoreSet& stores, const std::vector<int32_t>& customerIDs, long count,
                        TDateTime today, long& recordCount, bool mayArchive = true) {
  const TModelSpec& m = kModels[Between(rng, 0, static_cast<int>(std::size(kModels)) - 1)];
  Tautomobil v;
  InitVehicle(v);
  v.tag = Plate(rng);
  v.manufacturer = m.make;
  v.model = m.model;
  v.subtype = m.subtype;
  v.engine = m.engine;
  v.color = Pick(rng, kColors);
  v.year = Between(rng, 1996, 2025);
  v.month = Between(rng, 0, 2) == 0 ? Between(rng, 1, 12) : -1;
  v.vin = Vin(rng);
  v.engineNumber = "M" + DotInteger(Between(rng, 100000, 999999));
  // A random customer becomes the owner, or -1 when there are no customers.
  v.ownerID = customerIDs.empty() ? -1 : customerIDs[static_cast<size_t>(Between(rng, 0, static_cast<int>(customerIDs.size()) - 1))];
  if (Between(rng, 0, 3) == 0) v.comments = "Zákazník preferuje originální díly.\r\nZimní pneu uskladněny v dílně.";
  // One vehicle in 20 is archived, unless the caller forbids it, as it does for the big vehicles.
  if (mayArchive && Between(rng, 0, 19) == 0) v.archived = kArchivedMark;
  try {
    stores.cars->CreateCar(v, "");
  } catch (const std::exception&) {
    return -1;
  }

  AZaznamy records;
  int km = Between(rng, 5000, 60000);
  // A long history starts further back, with services closer together.
  const int span = count > 50 ? static_cast<int>(std::min<long>(count * 12, 365 * 40)) : Between(rng, 365 * 3, 365 * 10);
  // For long histories the step sets the scale of each visit: with step 12, km grows 240–720 per
  // visit and gaps run 1–23 days. A step of 0 selects the fixed ranges.
  const int step = count > 50 ? std::max(1, span / static_cast<int>(count)) : 0;
  // The gaps between visits are drawn first and squeezed into the span when
  // they add up to more, so that the history ends by two days ago at the
  // latest (a trip may end two days after its record): no job is done in the
  // future, and the km readings rise with the date.
  std::vector<int> gaps(static_cast<size_t>(std::max(0L, count)));
  // Readings are drawn ahead of the dates and only ever grow, so squeezing the gaps later cannot
  // reorder them.
  std::vector<int> kms(gaps.size());
  double total = 0;
  for (size_t k = 0; k < gaps.size(); ++k) {
    km += step ? Between(rng, step * 20, step * 60) : Between(rng, 500, 15000);
    kms[k] = km;
    gaps[k] = step ? Between(rng, 1, 2 * step - 1) : Between(rng, 5, 200);
    total += gaps[k];
  }
  const double room = span - Between(rng, 2, 90);  // the last visit some days or weeks ago
  // Gaps are shrunk only when they exceed the room: a total of 3000 against a room of 2400 gives
  // 0.8. The last visit then lands 2–90 days before today.
  const double scale = total > room ? room / total : 1.0;
  double elapsed = 0;
  for (size_t k = 0; k < gaps.size(); ++k) {
    elapsed += gaps[k];
    // Flooring the scaled running total keeps dates on whole days and never decreasing.
    records.push_back(MakeRecord(rng, v.ID, today - span + std::floor(elapsed * scale), kms[k]));
  }
  // Some recent jobs are not paid yet.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->db.kind != kKindDone || it->db.date > today) continue;
    if (Between(rng, 0, 5) == 0) it->db.flags |= kFlagUnpaid;
    break;
  }
  AddDuePlans(rng, v.ID, today, records);
  // The effective dates are stored as the records window stores them.
  TRecordListSettings settings;
  settings.today = today;
  StoreEffectiveDates(records, settings);
  stores.records->SaveCarRecords(v.ID, records);
  recordCount += static_cast<long>(records.size());
  v.lastService = LastServiceDate(records);
  // The last service is clamped to today, since a trip can end up to two days after its record.
  if (v.lastService > today) v.lastService = today;
  stores.cars->SaveCar(v);
  // Some records are deleted again, leaving erased slots to reuse.
  if (records.size() > 2 && count <= 50 && Between(rng, 0, 9) == 0) {
    records.erase(records.begin() + Between(rng, 0, static_cast<int>(records.size()) - 1));
    // The erased job may have set the mileage rate or the last service.
    StoreEffectiveDates(records, settings);
    stores.records->SaveCarRecords(v.ID, records);
    --recordCount;
    v.lastService = std::min(LastServiceDate(records), today);
    stores.cars->SaveCar(v);
  }
  return v.ID;
}

// Issues invoices for up to `count` performed services, newest vehicles
// first, as the invoice window would with its proposals (a third paid by
// transfer, every fifth by card), but writes no PDF: a register of
// thousands of documents is what is wanted, not their pictures. The record
// keeps the number. Returns how many were issued.
long GenerateInvoices(TStoreSet& stores, const std::vector<int32_t>& carIDs, long count, const std::string& dir) {
  CRealFileSystem fs;
  if (count <= 0 || !fs.ForceDirectories(dir + DocumentFolder(TDocumentKind::Invoice) + "/")) return 0;
  const TConfig& c = Config();
  long issued = 0;
  // Indexed by year, so only years 1–9999 are accepted below.
  std::vector<int> sequence(10000, 0);  // by year
  // Iterates from the last created vehicle backwards and stops once `count` invoices exist.
  for (auto car = carIDs.rbegin(); car != carIDs.rend() && issued < count; ++car) {
    Tautomobil vehicle;
    TContactRecord customer;
    InitContact(customer);
    AZaznamy records;
    if (!stores.cars->LoadCar(*car, vehicle) || !stores.records->LoadCarRecords(*car, records)) continue;
    if (vehicle.ownerID >= 0 && stores.customers) LoadContact(stores.customers.get(), vehicle.ownerID, customer);
    for (Tzaznam& record : records) {
      if (issued >= count) break;
      if (record.db.kind != kKindDone || record.db.date <= 0) continue;
      const int year = DecodeDate(record.db.date).year;
      if (year < 1 || year > 9999) continue;
      TInvoiceFormState state;
      state.type = 0;
      state.number = DotInteger(year) + ZeroPad(++sequence[static_cast<size_t>(year)], 4);
      state.dateCreated = std::floor(record.db.date);
      // The checks run in order: every third invoice, starting with the first, is a transfer; of
      // the rest, multiples of 5 are card, so invoice 15 is a transfer and 10 is card.
      state.paymentMethod = issued % 3 == 0 ? pmTransfer : issued % 5 == 0 ? pmCard : pmCash;
      state.dateMaturity = state.dateCreated + (state.paymentMethod == pmTransfer ? 14 : 0);
      if (state.paymentMethod == pmTransfer) {
        state.bank = c.bankName[0];
        state.accountNr = c.accountNr[0];
        state.iban = c.iban[0];
        state.variableSymbol = state.number;
      }
      const TBuiltDocument doc = BuildDocumentText(
          InvoiceTemplates(), record, customer, vehicle, InvoiceDocumentInfo(state, vehicle, customer, record));
      std::string error;
      // The HTML is written in Windows-1250 with a closing CRLF, under the URL-encoded number.
      if (!doc.unreadableTemplate.empty() ||
          !ReplaceFileContents(dir + "invoice/" + URLEncode(state.number) + ".html",
                               Utf8ToCp1250(doc.text + "\r\n"), error))
        return issued;
      // The number is set on the record and stored, so the record lists the invoice as the invoice
      // window would leave it.
      SetRecordDocumentNumber(record.db, TDocumentKind::Invoice, state.number);
      StoreDocumentNumber(*stores.records, record, TDocumentKind::Invoice);
      ++issued;
    }
  }
  return issued;
}

}  // namespace

// Creates the folder and opens its stores, then loads the starting catalogue. It generates
// customers, vehicles and optional big vehicles, erases a few vehicles, and then issues invoices
// under the folder's settings. It prints a summary; exit 1 when fewer invoices than requested were
// issued.
int CmdGenerate(int argc, char** argv) {
  TArgs args(argc, argv,
             {"--vehicles", "--records-per-vehicle", "--customers", "--seed", "--big-vehicle", "--invoices",
              "--big-customer"});
  if (args.positional.size() != 1) {
    std::fprintf(stderr,
                 "Použití: garvelctl generate --vehicles N --records-per-vehicle M [--customers K] [--big-vehicle R] "
                 "[--invoices F] SLOŽKA\n");
    return 2;
  }
  const long vehicles = args.Number("--vehicles", 100);
  const long perVehicle = args.Number("--records-per-vehicle", 10);
  // By default there are two customers per five vehicles, at least one: 100 vehicles give 40.
  const long customerCount = args.Number("--customers", std::max(1L, vehicles * 2 / 5));
  const long bigRecords = args.Number("--big-vehicle", 0);  // one more vehicle with this many records
  // One more customer owning V vehicles of R records each ("V:R").
  long bigCustomerVehicles = 0, bigCustomerRecords = 0;
  // "3:500" means 3 vehicles of 500 records each. A missing colon or an out-of-range part is a
  // usage error thrown before anything is created.
  if (args.Has("--big-customer")) {
    const std::string v = args.Value("--big-customer");
    const size_t colon = v.find(':');
    bigCustomerVehicles = colon == std::string::npos ? -1 : ParseInteger(v.substr(0, colon), -1);
    bigCustomerRecords = colon == std::string::npos ? -1 : ParseInteger(v.substr(colon + 1), -1);
    if (bigCustomerVehicles < 1 || bigCustomerRecords < 0 || bigCustomerVehicles > 100000 || bigCustomerRecords > 100000)
      throw ECtlUsage("volba --big-customer čeká VOZIDLA:ZÁZNAMY, ne \"" + v + "\"");
  }
  // The same seed gives the same draws, but dates still follow Today().
  std::mt19937 rng(static_cast<unsigned>(args.Number("--seed", 20261210)));
  std::string dir = args.positional[0];
  // A trailing slash lets the paths below be formed by simple concatenation.
  if (dir.back() != '/') dir += '/';
  CRealFileSystem fs;
  if (!fs.ForceDirectories(dir)) {
    std::fprintf(stderr, "Nelze vytvořit složku %s\n", dir.c_str());
    return 1;
  }
  // The new folder is the data folder: its error log records the opening of
  // the stores and what the starting catalogue skips.
  const TFileSystemFolders program = DefaultFileSystemFolders();
  // The new folder becomes the data folder, the common folder is a subfolder of it, and the
  // program folder stays the default one.
  SetupFileSystems(TFileSystemFolders{dir, dir + ".garvel-no-common-folder/", program.programDir}, false);
  // Tears the file systems down on every exit from here on, including the early returns after a
  // failed open.
  struct TTeardown {
    ~TTeardown() { TeardownFileSystems(); }
  } teardown;
  TStoreSet stores;
  TStoreOpenOptions options;
  options.showMessages = true;
  // The run needs the customers store and no write refusal; otherwise it exits with 1.
  if (!OpenStores(stores, fs, dir, options) || !stores.customers || !stores.writeRefusal.empty()) return 1;
  // The catalogue a fresh installation starts with.
  TCatalogueCounts counts;
  // The catalogue comes from the program folder; a failed load only prints a warning and hides the
  // catalogue summary.
  const bool catalogueLoaded = LoadStartingCatalogue(CatalogueOf(stores), program.programDir + "catalogue/", &counts);
  if (!catalogueLoaded) std::fprintf(stderr, "Výchozí katalog vozidel nebyl načten.\n");

  std::vector<int32_t> customerIDs;
  for (long i = 0; i < customerCount; ++i) {
    TContactRecord c;
    InitContact(c);
    c.surname = Pick(rng, kSurnames);
    c.firstName = Pick(rng, kFirstNames);
    c.street = std::string(Pick(rng, kStreets)) + " " + DotInteger(Between(rng, 1, 180));
    c.city = Pick(rng, kCities);
    c.phones = "+420 " + DotInteger(Between(rng, 601, 799)) + " " + DotInteger(Between(rng, 100, 999)) + " " +
               DotInteger(Between(rng, 100, 999));
    c.email = "zakaznik" + DotInteger(i) + "@example.cz";
    if (Between(rng, 0, 5) == 0) {
      c.company = std::string(Pick(rng, kCompanies)) + " " + c.surname + " s.r.o.";
      c.ico = DotInteger(Between(rng, 10000000, 99999999));
      c.dic = "CZ" + c.ico;
    }
    // The contact is encoded into a buffer of fixed width. After CreateRecord, the new ID is read
    // from the buffer's first four bytes.
    std::string bytes(kContactWidth, '\0');
    EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
    if (stores.customers->CreateRecord(bytes, "")) customerIDs.push_back(DecodeInt32(reinterpret_cast<uint8_t*>(bytes.data())));
  }

  const TDateTime today = Today();
  long recordCount = 0;
  std::vector<int32_t> carIDs;
  for (long i = 0; i < vehicles; ++i) {
    // Vehicles that fail to be created are left out of `carIDs`, so they get no invoices and are
    // never erased.
    const int32_t id = GenerateVehicle(rng, stores, customerIDs, perVehicle, today, recordCount);
    if (id >= 0) carIDs.push_back(id);
  }
  int32_t bigVehicle = -1;
  // The big vehicle is not archived and not in `carIDs`, so it gets no invoices and is never
  // erased.
  if (bigRecords > 0) bigVehicle = GenerateVehicle(rng, stores, customerIDs, bigRecords, today, recordCount, false);
  int32_t bigCustomer = -1;
  if (bigCustomerVehicles > 0) {
    TContactRecord c;
    InitContact(c);
    c.surname = "Velkoodběratel";
    c.company = "Autodoprava Velkoodběratel s.r.o.";
    c.city = "Brno";
    std::string bytes(kContactWidth, '\0');
    EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
    if (stores.customers->CreateRecord(bytes, "")) {
      bigCustomer = DecodeInt32(reinterpret_cast<uint8_t*>(bytes.data()));
      for (long i = 0; i < bigCustomerVehicles; ++i)
        GenerateVehicle(rng, stores, {bigCustomer}, bigCustomerRecords, today, recordCount, false);
    }
  }
  // A few vehicles are deleted with their records: erased vehicle slots.
  long erased = 0;
  // Indexes 7, 104, 201 and so on: with 100 vehicles only the eighth is erased. Its records are
  // subtracted before the erase.
  for (size_t i = 7; i < carIDs.size(); i += 97) {
    recordCount -= static_cast<long>(stores.records->RecordCountOf(carIDs[i]));
    if (stores.records->EraseAllCarRecords(carIDs[i]) && stores.cars->EraseCar(carIDs[i])) ++erased;
  }
  // Invoices follow the folder's settings (a new folder: the defaults).
  LoadDefaults(Config());
  LoadConfig(Config());
  ApplyConfig(Config());
  const long invoices = GenerateInvoices(stores, carIDs, args.Number("--invoices", 0), dir);
  // The stores are closed before the summary is printed.
  stores.CloseAll();
  // "label: count" reads right in Czech for every count.
  std::printf("Vytvořeno v %s: zákazníci %ld, vozidla %ld (smazáno %ld), záznamy %ld\n", dir.c_str(),
              static_cast<long>(customerIDs.size()) + (bigCustomer >= 0),
              vehicles - erased + (bigVehicle >= 0) + (bigCustomer >= 0 ? bigCustomerVehicles : 0), erased, recordCount);
  if (catalogueLoaded)
    std::printf("Katalog: koncerny %d, značky %d, modely %d, motory %d\n", counts.concerns, counts.makes,
                counts.models, counts.engines);
  if (bigVehicle >= 0) std::printf("Vozidlo s %ld záznamy: ID %d\n", bigRecords, bigVehicle);
  if (bigCustomer >= 0) std::printf("Zákazník s %ld vozidly: ID %d\n", bigCustomerVehicles, bigCustomer);
  if (args.Number("--invoices", 0) > 0) {
    std::printf("Faktury: %ld\n", invoices);
    // The shortfall is reported after the summary, and the exit code becomes 1.
    if (invoices < args.Number("--invoices", 0)) {
      std::fprintf(stderr, "Vystaveno jen %ld faktur z %ld (málo provedených servisů, nebo je nelze zapsat).\n",
                   invoices, args.Number("--invoices", 0));
      return 1;
    }
  }
  return 0;
}

namespace {
const TCtlRegistration kRegisterGenerate(
    "generate", "vytvoří ukázkovou databázi pro zkoušky a měření",
    "[--vehicles N] [--records-per-vehicle M] [--customers K] [--big-vehicle R] [--big-customer V:R] [--invoices F] "
    "[--seed S] SLOŽKA",
    CmdGenerate,
    "Vozidel je výchozí 100, záznamů na vozidlo 10, zákazníků dvě pětiny počtu vozidel;\n"
    "--big-vehicle přidá jedno vozidlo s R záznamy; --big-customer přidá jednoho zákazníka\n"
    "s V vozidly po R záznamech; --invoices vystaví F faktur k provedeným servisům (bez PDF),\n"
    "pro zkoušky seznamu faktur.");
}  // namespace

// garvelctl generate-csv: a sheet of one row per job, as a workshop keeps it
// in a spreadsheet, for trying and measuring the import. Customers and
// vehicles recur over the rows; prices are written the Czech way ("1 234,50"),
// some descriptions hold the separator and quotes.
int CmdGenerateCsv(int argc, char** argv) {
  TArgs args(argc, argv, {"--rows", "--vehicles", "--customers", "--seed", "--encoding"});
  if (args.positional.size() != 1) {
    std::fprintf(stderr, "Použití: garvelctl generate-csv [--rows N] [--vehicles V] [--customers K] SOUBOR\n");
    return 2;
  }
  // 1000 rows by default, then a tenth as many vehicles and two-fifths of those as customers, at
  // least 1 each: 1000 rows give 100 vehicles and 40 customers.
  const long rows = args.Number("--rows", 1000);
  const long vehicleCount = std::max(1L, args.Number("--vehicles", std::max(1L, rows / 10)));
  const long customerCount = std::max(1L, args.Number("--customers", std::max(1L, vehicleCount * 2 / 5)));
  const std::string encoding = args.Value("--encoding", "cp1250");
  // Any other encoding is a usage error raised before anything is drawn or written.
  if (encoding != "cp1250" && encoding != "utf-8") throw ECtlUsage("kódování je cp1250 nebo utf-8");
  std::mt19937 rng(static_cast<unsigned>(args.Number("--seed", 20261213)));

  struct TCustomer {
    std::string name, phone;
  };
  std::vector<TCustomer> customers;
  for (long i = 0; i < customerCount; ++i)
    customers.push_back({std::string(Pick(rng, kFirstNames)) + " " + Pick(rng, kSurnames),
                         DotInteger(Between(rng, 601, 799)) + " " + DotInteger(Between(rng, 100, 999)) + " " +
                             DotInteger(Between(rng, 100, 999))});
  struct TVehicle {
    std::string plate;
    const TModelSpec* model;
    size_t owner;
    int km;
    TDateTime date;
  };
  const TDateTime today = Today();
  std::vector<TVehicle> vehicles;
  for (long i = 0; i < vehicleCount; ++i) {
    // Plates are unique: each vehicle gets its own number.
    char plate[16];
    // The plate comes from the index: i = 100 gives "2A1 0001". The digits cycle only after 900000
    // vehicles.
    std::snprintf(plate, sizeof plate, "%ldA%ld %04ld", 1 + i % 9, (i / 9) % 10, (i / 90) % 10000);
    // Each vehicle starts about 12 years back, 0–200 days later, with 5000–80000 km.
    vehicles.push_back({plate, &kModels[Between(rng, 0, static_cast<int>(std::size(kModels)) - 1)],
                        static_cast<size_t>(Between(rng, 0, static_cast<int>(customerCount) - 1)),
                        Between(rng, 5000, 80000), today - 365 * 12 + Between(rng, 0, 200)});
  }
  auto quoted = [](const std::string& v) {
    std::string out = "\"";
    // Quotes inside a cell are doubled and the cell is enclosed in quotes, so a work text with ";
    // " or ("expres") stays one cell.
    for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string text = "SPZ;Zákazník;Telefon;Značka;Model;Datum;Km;Popis práce;Cena\r\n";
  for (long r = 0; r < rows; ++r) {
    // Rows visit the vehicles in turn; each visit moves that vehicle 500–15000 km and 5–60 days
    // on.
    TVehicle& v = vehicles[static_cast<size_t>(r % vehicleCount)];
    v.km += Between(rng, 500, 15000);
    v.date += Between(rng, 5, 60);
    const TCustomer& c = customers[v.owner];
    std::string work = Pick(rng, kWork);
    if (Between(rng, 0, 4) == 0) work += std::string("; ") + Pick(rng, kWork);
    if (Between(rng, 0, 19) == 0) work += " (\"expres\")";
    // Prices run from 30.0 to 25000.0 in tenths.
    const double price = Between(rng, 300, 250000) / 10.0;
    std::string priceText = FormatFixed(price, 2);
    // The space goes six characters from the end, before three digits, the separator and two
    // decimals: "1234,50" becomes "1 234,50". One space is enough, since prices stay below 1 000
    // 000.
    if (price >= 1000) priceText.insert(priceText.size() - 6, " ");
    text += v.plate + ";" + c.name + ";" + c.phone + ";" + v.model->make + ";" + v.model->model + ";" +
            DateText(v.date) + ";" + DotInteger(v.km) + ";" + quoted(work) + ";" + priceText + "\r\n";
  }
  const std::string path = args.positional[0];
  // The whole file is replaced; the text is converted to Windows-1250 unless utf-8 was asked for.
  if (!ReplaceWholeFile(path, encoding == "cp1250" ? Utf8ToCp1250(text) : text)) {
    std::fprintf(stderr, "garvelctl generate-csv: soubor \"%s\" nelze zapsat\n", path.c_str());
    return 1;
  }
  std::printf("Vytvořeno %s: řádky %ld, vozidla %ld, zákazníci %ld\n", path.c_str(), rows, vehicleCount, customerCount);
  return 0;
}

namespace {
const TCtlRegistration kRegisterGenerateCsv(
    "generate-csv", "vytvoří tabulku zakázek (jeden řádek na zakázku) pro zkoušky importu",
    "[--rows N] [--vehicles V] [--customers K] [--encoding cp1250|utf-8] [--seed S] SOUBOR", CmdGenerateCsv,
    "Záhlaví SPZ;Zákazník;Telefon;Značka;Model;Datum;Km;Popis práce;Cena, oddělovač středník,\n"
    "výchozí kódování Windows-1250; řádků 1000, vozidel desetina řádků, zákazníků dvě pětiny vozidel.");
}  // namespace
