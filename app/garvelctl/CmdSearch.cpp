// garvelctl search: the records of every vehicle that hold all the words,
// as the search window lists them, newest first.
#include <chrono>
#include <cstdio>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "servicebook/RecordList.h"
#include "servicebook/RecordSearch.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"

namespace {
// As many rows as the search window shows, when the times are measured.
constexpr size_t kWindowRows = 5000;
}  // namespace

int CmdSearch(int argc, char** argv) {
  TArgs args(argc, argv, {"--kind", "--from", "--to"});
  // The first positional argument is the folder, and at least one word must follow it.
  if (args.positional.size() < 2) throw ECtlUsage("chybí složka nebo hledaná slova");
  TRecordSearchFilter filter;
  // The words are joined with single spaces: "search DIR brzd kotouc" gives the filter text "brzd
  // kotouc".
  for (size_t i = 1; i < args.positional.size(); ++i) filter.text += (i > 1 ? " " : "") + args.positional[i];
  // With no --kind the search covers all records; any other text than the four names is a usage
  // error.
  const std::string kind = args.Value("--kind", "all");
  if (kind == "all") filter.kind = TRecordSearchKind::All;
  else if (kind == "done") filter.kind = TRecordSearchKind::Done;
  else if (kind == "plans") filter.kind = TRecordSearchKind::Plans;
  else if (kind == "orders") filter.kind = TRecordSearchKind::Orders;
  else throw ECtlUsage("neznámý druh záznamů \"" + kind + "\"");
  // Each option is parsed straight into filter.from or filter.to through the pointer. An option
  // that is absent leaves the filter's value as it is, and an unparsable one is a usage error.
  for (auto [name, date] : {std::pair{"--from", &filter.from}, std::pair{"--to", &filter.to}}) {
    if (args.Has(name) && !ParseDateTime(args.Value(name), *date))
      throw ECtlUsage(std::string("neplatné datum \"") + args.Value(name) + "\"");
  }
  filter.archived = args.Has("--archived");
  TDataFolderSession session(args.positional[0]);
  if (!session.db.Open()) return 1;
  using Clock = std::chrono::steady_clock;
  // Elapsed milliseconds as a double, from the monotonic steady clock, so a change of the wall
  // clock cannot distort the times.
  auto ms = [](Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); };
  const auto buildStart = Clock::now();
  // The index gets the VAT setting derived from the folder's configuration, which the session
  // loaded. Building is timed apart from searching.
  TRecordSearchIndex index(RecordListSettingsFrom(Config(), Today()).vat);
  index.Build(session.db.stores);
  const double buildMs = ms(buildStart);
  // The header waits in out, so it goes out together with the first batch of hits.
  std::string out = "Datum\tVozidlo\tMajitel\tÚkony\tCena\tDoklady\n";
  const auto searchStart = Clock::now();
  double firstMs = -1;
  // Each batch notes the time of the first rows, appends its lines, writes everything to stdout
  // and empties out. The last argument is kWindowRows with --times and 0 without it.
  const long found = index.Search(filter, nullptr, [&](std::vector<TRecordSearchHit>&& hits) {
    if (firstMs < 0) firstMs = ms(searchStart);
    for (const TRecordSearchHit& h : hits) out += SearchHitLine(h);
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }, args.Has("--times") ? kWindowRows : 0);
  const double searchMs = ms(searchStart);
  // If no batch arrived, out still holds the header, so the header is printed even when nothing
  // was found. Otherwise out is empty here.
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (args.Has("--times")) {
    // On standard error, so that the rows stay as they are.
    std::fprintf(stderr, "Index: %zu záznamů, texty %s MB, index v paměti %s MB, načten za %s ms\n",
                 index.RecordCount(), DotFixed(index.BuiltTextBytes() / 1048576.0, 1).c_str(),
                 DotFixed(index.MemoryBytes() / 1048576.0, 1).c_str(), DotFixed(buildMs, 0).c_str());
    // firstMs stays -1 when no batch arrived; the whole search time is then reported as the time
    // to the first rows.
    std::fprintf(stderr, "Hledání: nalezeno %ld, první řádky za %s ms, celé za %s ms\n", found,
                 DotFixed(firstMs < 0 ? searchMs : firstMs, 1).c_str(), DotFixed(searchMs, 1).c_str());
  }
  // The exit code is 1 when stdout's error indicator is set, for example after a failed write.
  return std::ferror(stdout) ? 1 : 0;
}

namespace {
const TCtlRegistration kRegisterSearch(
    "search", "záznamy všech vozidel, jejichž popis nebo materiál obsahuje všechna slova",
    "SLOŽKA SLOVO... [--kind all|done|plans|orders] [--from D.M.RRRR] [--to D.M.RRRR] [--archived] [--times]", CmdSearch,
    "Slova se hledají bez ohledu na velikost písmen a diakritiku, v libovolném pořadí.\n"
    "Záznamy archivovaných vozidel jen s volbou --archived. Nejnovější záznamy první.\n"
    "--times vypíše na chybový výstup dobu načtení a hledání a velikost indexu (řádků jako okno, nejvýše 5000).\n");
}  // namespace
