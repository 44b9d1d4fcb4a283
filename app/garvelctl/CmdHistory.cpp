// garvelctl history: a customer's history as the contact window shows it
// (vehicles, jobs, documents and the sums), or with --unpaid what every
// customer owes, as the contact list's "Nezaplaceno" column shows it.
#include <chrono>
#include <cstdio>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "servicebook/CustomerHistory.h"
#include "servicebook/RecordList.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// A tab or line break inside a field would shift the columns.
std::string Field(const std::string& s) { return ReplaceAll(ReplaceLineBreaks(s, " "), "\t", " "); }

void PrintUnpaid(TStoreSet& stores, const TVatSettings& vat) {
  const auto sums = UnpaidByCustomer(*stores.cars, *stores.records, vat);
  std::string out = "ID\tZákazník\tNezaplaceno\n";
  std::vector<TContactRecord> contacts;
  if (stores.customers) contacts = LoadContacts(*stores.customers);
  for (const TContactRecord& c : contacts) {
    auto it = sums.find(c.ID);
    if (it == sums.end()) continue;
    out += DotInteger(c.ID) + "\t" + Field(CustomerDisplayName(c)) + "\t" + PriceText(it->second, false) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

// Validates the options, then takes one of two paths: with --unpaid it prints only the
// per-customer debts, otherwise it loads one customer's history and prints three tab-separated
// sections followed by the totals.
int CmdHistory(int argc, char** argv) {
  TArgs args(argc, argv, {"--customer", "--vehicle"});
  // The single positional argument is the data folder; any other count is a usage error.
  if (args.positional.size() != 1) throw ECtlUsage("chybí složka");
  const bool unpaid = args.Has("--unpaid");
  // -1 stands for "not given"; every real ID passes the range checks below as 0 or more.
  const long long customer = ParseInteger(args.Value("--customer"), -1);
  const long long vehicle = ParseInteger(args.Value("--vehicle"), -1);
  // --customer is required only without --unpaid; when --unpaid is set, a --customer value is
  // ignored. The upper bound keeps the static_cast to int32_t below from wrapping.
  if (!unpaid && (customer < 0 || customer > INT32_MAX)) throw ECtlUsage("chybí --customer ID nebo --unpaid");
  // --vehicle is checked only when present, so an absent option stays -1 and turns the filter off.
  if (args.Has("--vehicle") && (vehicle < 0 || vehicle > INT32_MAX))
    throw ECtlUsage("neplatné ID vozidla \"" + args.Value("--vehicle") + "\"");
  TDataFolderSession session(args.positional[0]);
  if (!session.db.Open()) return 1;
  TStoreSet& stores = session.db.stores;
  // The same VAT settings, taken from the config for today's date, feed both the unpaid sums and
  // the history prices.
  const TVatSettings vat = RecordListSettingsFrom(Config(), Today()).vat;
  if (unpaid) {
    PrintUnpaid(stores, vat);
    // A failed write to stdout, such as a closed pipe, gives exit code 1 even though the rows were
    // built.
    return std::ferror(stdout) ? 1 : 0;
  }
  using Clock = std::chrono::steady_clock;
  // Only LoadCustomerHistory is timed; building and writing the text falls outside loadMs.
  const auto start = Clock::now();
  const TCustomerHistory h = LoadCustomerHistory(*stores.cars, *stores.records, static_cast<int32_t>(customer), vat);
  const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // A negative value means every vehicle. The vehicle list below is never filtered; only jobs,
  // documents and totals are.
  const int32_t only = static_cast<int32_t>(vehicle);
  std::string out = "Vozidla\nRZ\tVozidlo\tPoslední servis\n";
  for (const THistoryVehicle& v : h.vehicles)
    out += Field(v.plate) + "\t" + Field(v.makeModel) + (v.archived ? " (archivováno)" : "") + "\t" +
           v.lastServiceText + "\n";
  out += "Zakázky\nDatum\tRZ\tÚkony\tCena\tZaplaceno\n";
  for (const THistoryJob& j : h.jobs)
    if (only < 0 || j.vehicleID == only)
      out += j.dateText + "\t" + Field(j.vehicle) + "\t" + Field(j.text) + "\t" + j.priceText + "\t" +
             (j.unpaid ? "ne" : "ano") + "\n";
  out += "Doklady\nDatum\tDoklad\tČíslo\tCelkem\tRZ\n";
  for (const THistoryDocument& d : h.documents)
    if (only < 0 || d.vehicleID == only)
      out += d.dateText + "\t" + d.kind + "\t" + Field(d.number) + "\t" + d.totalText + "\t" + Field(d.vehicle) + "\n";
  // The totals take the same vehicle filter, so they match the rows printed above.
  out += HistoryTotalsText(HistoryTotals(h, only)) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (args.Has("--times"))  // on standard error, so that the rows stay as they are
    std::fprintf(stderr, "Historie: vozidla %zu, zakázky %zu, doklady %zu, načtena za %s ms\n", h.vehicles.size(),
                 h.jobs.size(), h.documents.size(), DotFixed(loadMs, 1).c_str());
  return std::ferror(stdout) ? 1 : 0;
}

namespace {
const TCtlRegistration kRegisterHistory(
    "history", "historie zákazníka jako v okně kontaktu, nebo dlužné částky všech zákazníků",
    "SLOŽKA --customer ID [--vehicle ID] [--times] | SLOŽKA --unpaid", CmdHistory,
    "Vypíše vozidla zákazníka, provedené zakázky a doklady (nejnovější první) a součty;\n"
    "--vehicle omezí zakázky, doklady a součty na jedno vozidlo.\n"
    "--unpaid vypíše u každého zákazníka součet nezaplacených zakázek (sloupec \"Nezaplaceno\" seznamu kontaktů).\n"
    "Ceny jsou s DPH, pokud je autoservis plátcem DPH.\n");
}  // namespace
