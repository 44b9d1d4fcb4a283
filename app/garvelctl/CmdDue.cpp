// garvelctl due: the reminder rows of the reminders window, from the same
// scan, one row per line, the window's columns tab-separated. The days and
// prices follow the folder's garvconf.ini when it has one.
#include <cstdio>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "servicebook/Reminders.h"
#include "settings/Config.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// `--back` and `--ahead` go with the planned view only; CmdDue rejects them together with
// `--unpaid`.
const char* const kUsage = "Použití: garvelctl due SLOŽKA [--back N --ahead N | --unpaid] [--today D.M.RRRR]\n";

// Appends a cell on one line: tabs and line breaks would split the row, and
// a NUL byte from a damaged text would end it.
void AppendCell(std::string& line, const std::string& text) {
  // Only the newly appended text is scanned, so the tabs already placed between cells survive.
  const size_t at = line.size();
  line += text;
  for (size_t i = at; i < line.size(); ++i)
    if (line[i] == '\t' || line[i] == '\r' || line[i] == '\n' || line[i] == '\0') line[i] = ' ';
}

// An absent option leaves `days` at its default and succeeds. A present one must be an integer
// from 0 to kUnpaidViewDays. ParseInteger's -1 fallback and the IsInteger check both lead to the
// error.
bool DaysOption(const TArgs& args, const char* name, int& days) {
  if (!args.Has(name)) return true;
  const std::string text = args.Value(name);
  const long long n = ParseInteger(text, -1);
  if (!IsInteger(text) || n < 0 || n > kUnpaidViewDays) {
    std::fprintf(stderr, "garvelctl due: %s očekává počet dní 0 až %d\n", name, kUnpaidViewDays);
    return false;
  }
  days = static_cast<int>(n);
  return true;
}

}  // namespace

int CmdDue(int argc, char** argv) {
  TArgs args(argc, argv, {"--back", "--ahead", "--today"});
  // Exactly one folder argument; `--unpaid` combined with `--back` or `--ahead` is a usage error.
  if (args.positional.size() != 1 || (args.Has("--unpaid") && (args.Has("--back") || args.Has("--ahead")))) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  TDataFolderSession session(args.positional[0]);
  // Settings are read after the session is created for the folder.
  const TConfig& settings = Config();

  TReminderScanSettings scan;
  scan.view = args.Has("--unpaid") ? TReminderView::Unpaid : TReminderView::Planned;
  // The unpaid view looks kUnpaidViewDays back and ahead; the planned view uses the configured
  // retro and advance days.
  scan.daysBack = scan.view == TReminderView::Unpaid ? kUnpaidViewDays : settings.odaysretro;
  scan.daysAhead = scan.view == TReminderView::Unpaid ? kUnpaidViewDays : settings.odaysadvance;
  // Overrides are checked after the defaults are set, so an invalid option exits with 2 before the
  // database opens.
  if (!DaysOption(args, "--back", scan.daysBack) || !DaysOption(args, "--ahead", scan.daysAhead)) return 2;
  scan.today = Today();
  // A bad `--today` ends with 2; without the option, today is the current date.
  if (args.Has("--today") && !ParseDateTime(args.Value("--today"), scan.today)) {
    std::fprintf(stderr, "garvelctl due: neplatné datum \"%s\"\n", args.Value("--today").c_str());
    return 2;
  }
  scan.vat.taxPaid = settings.taxpaid;
  scan.vat.rate = settings.taxrate;

  TDatabaseFolder& db = session.db;
  // A database that does not open ends with 1 and prints nothing, not even the header.
  if (!db.Open()) return 1;
  const std::vector<TReminderRow> rows =
      ScanReminders(*db.stores.cars, *db.stores.records, db.stores.customers.get(), scan);

  std::string line;
  // The header is the window's column captions, joined by tabs.
  for (int c = 0; c < kReminderColumnCount; ++c)
    line += std::string(c ? "\t" : "") + ReminderColumns()[static_cast<size_t>(c)].caption;
  std::printf("%s\n", line.c_str());
  for (const TReminderRow& row : rows) {
    line.clear();
    for (int c = 0; c < kReminderColumnCount; ++c) {
      if (c) line += '\t';
      // Each cell is cleaned as it is appended, so no cell can break the row.
      AppendCell(line, ReminderCell(row, c));
    }
    line += '\n';
    // After AppendCell no NUL byte is left, and fwrite writes the line with its exact length.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}

namespace {
const TCtlRegistration kRegisterDue(
    "due", "vypíše upozornění na plánovaný servis nebo nezaplacené zakázky jako okno upozornění",
    "SLOŽKA [--back DNY] [--ahead DNY] [--unpaid] [--today D.M.RRRR]", CmdDue,
    "Bez voleb platí dny zpět a dopředu z nastavení složky; --unpaid vypíše nezaplacené provedené\n"
    "servisy bez ohledu na datum a nejde s --back a --ahead; --today určí dnešní den.");
}  // namespace
