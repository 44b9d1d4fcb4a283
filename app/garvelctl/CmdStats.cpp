// garvelctl stats: the daily statistics and the vehicle statistics of a
// database folder, computed by the windows' own code.
//   stats daily DIR [--from D.M.YYYY] [--to D.M.YYYY] [--group dny|tydny|mesice] [--list] [--svg FILE]
//   stats vehicles DIR [--group koncern|vyrobce|model|varianta|motor] [--min N] [--sort COLUMN] [--desc]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "catalogues/CatalogueStores.h"
#include "documents/SvgGraphCanvas.h"
#include "statistics/DailyStatistics.h"
#include "statistics/VehicleStatistics.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"

namespace {

const char* const kDailyUsage =
    "Použití: garvelctl stats daily SLOŽKA [--from D.M.RRRR] [--to D.M.RRRR] [--group dny|tydny|mesice] [--list] "
    "[--svg SOUBOR]\n";
const char* const kVehiclesUsage =
    "Použití: garvelctl stats vehicles SLOŽKA [--group koncern|vyrobce|model|varianta|motor] [--min N] "
    "[--sort SLOUPEC] [--desc]\n";

// Invalid option values share exit code 2 with usage errors.
int Fail(const std::string& message) {
  std::fprintf(stderr, "garvelctl stats: %s\n", message.c_str());
  return 2;
}

// Writes the file under a temporary name beside it, then puts it in place,
// so that an existing file is never left half written.
bool WriteWhole(const std::string& path, const std::string& content) {
  // mkstemp replaces the trailing XXXXXX in place and opens a new file. Because the file sits
  // beside the target, the rename stays within one directory and replaces the target in one step.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  // write may store less than asked, so the loop continues from done until everything is written.
  // A result of 0 or less ends the loop as a failure.
  for (size_t done = 0; ok && done < content.size();) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // fsync and close are called even after a failed write, so the descriptor is always closed.
  // fsync also comes before the rename, so the name only moves to content already on disk.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  // On any failure the temporary file is removed and the existing target is left as it was.
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// The time of day is dropped: a parsed value of 45000.65 days becomes 45000.
bool ParseDay(const std::string& text, TDateTime& day) {
  TDateTime value = 0;
  if (!ParseDateTime(text, value)) return false;
  day = std::floor(value);
  return true;
}

std::string SvgOf(const TDailyStatistics& s) {
  TGarvGraph graph;
  FillGraph(s, graph);
  // As the window starts: bars for the money, a line for the count.
  for (size_t k : {kSeriesLabour, kSeriesMaterial, kSeriesProfit}) graph.SetSeriesStyle(k, kStyleBars);
  graph.SetSeriesStyle(kSeriesCount, kStyleLines);
  int width = 1200;
  const int height = 500;
  // A zero-sized canvas serves only to measure text widths for FitStep and PlotLeftFor.
  const TSvgGraphCanvas measuring(0, 0);
  const auto measure = [&measuring](const std::string& text) { return measuring.TextWidth(text); };
  double step = graph.FitStep(width, measure);
  // Example: with 400 periods and a plot left edge of 60, the width becomes 9*400+60+20 = 3680,
  // and the step is fitted again for that width.
  if (step < 9) {  // a long period: wider, as the window at its smallest zoom
    width = 9 * s.periods + graph.PlotLeftFor(measure) + 20;
    step = graph.FitStep(width, measure);
  }
  TSvgGraphCanvas svg(width, height);
  graph.DrawGraph(svg, step, 0);
  return svg.Document();
}

int Daily(const TArgs& args) {
  if (args.positional.size() != 1) {
    std::fputs(kDailyUsage, stderr);
    return 2;
  }
  // Without options, the range runs from the first day of the current month to today.
  const TDateTime today = Today();
  const TDateParts now = DecodeDate(today);
  TDateTime from = EncodeDate(now.year, now.month, 1), to = today;
  if (args.Has("--from") && !ParseDay(args.Value("--from"), from)) return Fail("neplatné datum \"" + args.Value("--from") + "\"");
  if (args.Has("--to") && !ParseDay(args.Value("--to"), to)) return Fail("neplatné datum \"" + args.Value("--to") + "\"");
  // A --to earlier than --from collapses the range to the single day from.
  if (to < from) to = from;
  const std::string group = args.Value("--group", "dny");
  int grouping;
  if (group == "dny") grouping = kGroupDays;
  else if (group == "tydny") grouping = kGroupWeeks;
  else if (group == "mesice") grouping = kGroupMonths;
  else return Fail("neznámé seskupení \"" + group + "\"");

  TDatabaseFolder db(args.positional[0]);
  if (!db.Open()) return 1;
  auto stats = ComputeDailyStatistics(TDailySources{*db.stores.records, *db.stores.cars, db.stores.customers.get()},
                                      grouping, from, to, CurrencyText());
  // The command exits with 1 without printing a message of its own.
  if (!stats) return 1;
  const TDailyStatistics& s = *stats;
  // Damaged records are listed on stderr, but the statistics are still printed.
  if (!s.damaged.empty()) std::fprintf(stderr, "%s\n", DamagedRecordsText(s.damaged).c_str());

  auto printRow = [](const std::vector<std::string>& cells) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) line += (c ? "\t" : "") + cells[c];
    std::printf("%s\n", line.c_str());
  };
  printRow(std::vector<std::string>(kDailyPeriodColumns.begin(), kDailyPeriodColumns.end()));
  for (const auto& row : DailyPeriodRows(s)) printRow(row);

  // --list adds a second table, one row per record, after an empty line.
  if (args.Has("--list")) {
    std::string line;
    for (size_t c = 0; c < kDailyColumns.size(); ++c) line += (c ? "\t" : "") + std::string(kDailyColumns[c]);
    std::printf("\n%s\n", line.c_str());
    for (const TDailyRow& row : s.rows) {
      line.clear();
      for (size_t c = 0; c < kDailyColumns.size(); ++c) line += (c ? "\t" : "") + DailyCell(s, row, c);
      std::printf("%s\n", line.c_str());
    }
  }
  // The SVG is written after both tables are printed, so a write failure exits with 1 while stdout
  // already holds the tables. A --svg without a file name exits with 2.
  if (args.Has("--svg")) {
    const std::string file = args.Value("--svg");
    if (file.empty()) return Fail("chybí jméno souboru za --svg");
    if (!WriteWhole(file, SvgOf(s))) {
      std::fprintf(stderr, "garvelctl stats: nelze zapsat \"%s\"\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

int Vehicles(const TArgs& args) {
  if (args.positional.size() != 1) {
    std::fputs(kVehiclesUsage, stderr);
    return 2;
  }
  // The position in this array is the grouping passed on: "koncern" is 0 and the default "model"
  // is 2.
  static const char* const kGroupings[] = {"koncern", "vyrobce", "model", "varianta", "motor"};
  const std::string group = args.Value("--group", "model");
  int grouping = -1;
  for (int i = 0; i < 5; ++i)
    if (group == kGroupings[i]) grouping = i;
  if (grouping < 0) return Fail("neznámé seskupení \"" + group + "\"");
  TVehicleStatSetup setup;
  // Only the --min text is taken from the command line; the other two inputs are always "0".
  // Without --min, kDefaultMinimumCount is formatted with DotInteger so it can be parsed like
  // given text, and setup.worst and setup.minimumCount feed the computation below.
  if (!ParseVehicleStatSetup("0", "0", args.Value("--min", DotInteger(kDefaultMinimumCount)), setup))
    return Fail("Neplatné hodnoty");
  size_t sortColumn = 0;
  // The sort name must equal a column caption exactly; by default it is the first column.
  const std::string sortName = args.Value("--sort", VehicleStatColumns()[0]);
  const auto& columns = VehicleStatColumns();
  auto found = std::find(columns.begin(), columns.end(), sortName);
  if (found == columns.end()) return Fail("neznámý sloupec \"" + sortName + "\"");
  sortColumn = static_cast<size_t>(found - columns.begin());

  TDatabaseFolder db(args.positional[0]);
  if (!db.Open()) return 1;
  CGroupList list(grouping);
  std::vector<TDamagedRecord> damaged;
  if (!ComputeVehicleStatistics(*db.stores.cars, *db.stores.records, CatalogueOf(db.stores), grouping, setup.worst,
                                setup.minimumCount, Today(), list, {}, &damaged))
    return 1;
  if (!damaged.empty()) std::fprintf(stderr, "%s\n", DamagedRecordsText(damaged).c_str());
  // Sorting happens after the computation and before printing, so the printed rows follow
  // sortColumn.
  list.Sort(sortColumn, args.Has("--desc"));
  std::string line;
  for (size_t c = 0; c < columns.size(); ++c) line += (c ? "\t" : "") + columns[c];
  std::printf("%s\n", line.c_str());
  for (const TGroup& g : list.Groups()) {
    line.clear();
    for (size_t c = 0; c < columns.size(); ++c) line += (c ? "\t" : "") + VehicleStatCell(g, c);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace

// The first argument picks the report and is dropped before TArgs. argc - (argc > 0) shifts by one
// only when it exists, so with no arguments what is "" and both usages are printed, exit 2.
int CmdStats(int argc, char** argv) {
  const std::string what = argc > 0 ? argv[0] : "";
  // Only value-taking options are listed; --list and --desc are checked with Has.
  TArgs args(argc - (argc > 0), argv + (argc > 0), {"--from", "--to", "--group", "--svg", "--min", "--sort"});
  if (what == "daily") return Daily(args);
  if (what == "vehicles") return Vehicles(args);
  std::fputs(kDailyUsage, stderr);
  std::fputs(kVehiclesUsage, stderr);
  return 2;
}

namespace {
const TCtlRegistration kRegisterStats(
    "stats", "vypíše denní statistiky záznamů nebo statistiky vozidel",
    "daily SLOŽKA [--from D.M.RRRR] [--to D.M.RRRR] [--group dny|tydny|mesice] [--list] [--svg SOUBOR]\nvehicles SLOŽKA [--group koncern|vyrobce|model|varianta|motor] [--min N] [--sort SLOUPEC] [--desc]", CmdStats);
}  // namespace
