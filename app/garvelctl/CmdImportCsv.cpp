// garvelctl import-csv: customers, vehicles and service records from sheets
// (CSV or TSV) into a database folder, by the importer of the program's
// "Import z tabulky" window. A dry run opens the folder for reading only
// and writes nothing, not even the remembered mapping.
#include <unistd.h>

#include <cstdio>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "catalogues/StartingCatalogue.h"
#include "exchange/SheetImport.h"
#include "settings/Config.h"
#include "storage/Codec.h"
#include "storage/FileSystem.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// Caps how many issues reach stdout; a saved report still holds all of them.
constexpr size_t kPrintedIssues = 200;

// Turns line breaks into spaces and shortens any value longer than 80 UTF-8 characters to 77 plus
// "...". For example, a 100-character value comes out as exactly 80.
std::string OneLineValue(const std::string& value) {
  const std::string out = ReplaceLineBreaks(value, " ");
  return Utf8Length(out) > 80 ? Utf8Prefix(out, 77) + "..." : out;
}

// Options that are absent leave the TSheetDialect defaults untouched, which the help text
// describes as detection. Any unknown value is a usage error.
TSheetDialect DialectFrom(const TArgs& args) {
  TSheetDialect d;
  if (args.Has("--separator")) {
    const std::string s = args.Value("--separator");
    // "\\t" accepts a backslash followed by t as typed in a shell, and "\t" accepts a literal tab
    // character.
    if (s == ";" || s == "," ) d.separator = s[0];
    else if (s == "tab" || s == "\\t" || s == "\t") d.separator = '\t';
    else throw ECtlUsage("oddělovač je ;, , nebo tab, ne \"" + s + "\"");
  }
  if (args.Has("--encoding")) {
    const std::string e = args.Value("--encoding");
    if (e == "utf-8" || e == "utf8") d.encoding = TSheetEncoding::Utf8;
    else if (e == "cp1250" || e == "windows-1250") d.encoding = TSheetEncoding::Cp1250;
    else throw ECtlUsage("kódování je utf-8 nebo cp1250, ne \"" + e + "\"");
  }
  return d;
}

// The mapping of one file: a preset, the remembered or guessed one, then
// the options over it.
TSheetMapping MappingFor(const TArgs& args, const std::string& path, const TSheet& sheet, const std::string& memory) {
  // The remembered or guessed mapping is the starting point. "export" replaces it with the preset
  // found from the sheet's shape. "vlastni" keeps the proposed columns. Any other preset changes
  // nothing and only has to match what the proposal already recognised.
  TSheetMapping m = ProposeMapping(sheet, memory);
  if (args.Has("--preset")) {
    bool ownExport = false;
    TSheetPreset preset = TSheetPreset::Custom;
    if (!PresetByName(args.Value("--preset"), ownExport, preset))
      throw ECtlUsage("neznámá předvolba \"" + args.Value("--preset") + "\" (export, lubelogger, zakazky, vlastni)");
    if (ownExport) {
      preset = OwnExportShape(sheet);
      if (preset == TSheetPreset::Custom)
        throw ECtlUsage("soubor \"" + path + "\" nemá tvar žádného ze tří souborů exportu");
      m = PresetMapping(preset, sheet.MaxColumns());
    } else if (preset == TSheetPreset::Custom) {
      m.preset = preset;  // the remembered or guessed columns, as they are
    } else if (m.preset != preset) {
      throw ECtlUsage("soubor \"" + path + "\" nemá záhlaví předvolby \"" + args.Value("--preset") + "\"");
    }
  }
  if (args.Has("--no-header")) m.header = false;
  // Because this runs after --no-header, --header wins when both are given.
  if (args.Has("--header")) m.header = true;
  if (args.Has("--date-format")) {
    const std::string f = args.Value("--date-format");
    if (f == "den") m.dateOrder = TDateOrder::DayFirst;
    else if (f == "mesic") m.dateOrder = TDateOrder::MonthFirst;
    else throw ECtlUsage("formát data je den nebo mesic, ne \"" + f + "\"");
  }
  // Each --map entry applies to every file, after the preset. Any explicit assignment marks the
  // mapping as custom.
  for (const auto& [name, value] : args.options) {
    if (name != "--map") continue;
    const size_t eq = value.find('=');
    if (eq == std::string::npos) throw ECtlUsage("--map čeká POLE=SLOUPEC, ne \"" + value + "\"");
    const std::string field = value.substr(0, eq), column = value.substr(eq + 1);
    const TSheetField f = FieldByName(field);
    if (f == TSheetField::None) throw ECtlUsage("neznámé pole \"" + field + "\" (seznam: garvelctl import-csv --help)");
    // "POLE=" with an empty column unmaps that field from every column it was assigned to.
    if (column.empty()) {
      for (size_t c = 0; c < m.columns.size(); ++c)
        if (m.columns[c] == f) m.columns[c] = TSheetField::None;
      continue;
    }
    // The column can be named by its heading, number or letter, as the help text lists.
    const int c = FindColumn(sheet, m, column);
    if (c < 0) throw ECtlUsage("v souboru \"" + path + "\" není sloupec \"" + column + "\"");
    m.Set(static_cast<size_t>(c), f);
    m.preset = TSheetPreset::Custom;
  }
  return m;
}

// The caller passes the row count, which excludes the header and blank rows. Columns are listed
// from 1, and unmapped columns show only the caption of the None field.
void PrintSource(const TSheetSource& s, size_t rows) {
  const TSheet& sheet = s.sheet;
  std::printf("Soubor: %s\n  %s, oddělovač %s, řádků %zu%s\n  %s%s\n", s.name.c_str(),
              EncodingName(sheet.encoding).c_str(), SeparatorName(sheet.separator).c_str(), rows,
              s.mapping.header ? " (první je záhlaví)" : "", PresetCaption(s.mapping.preset).c_str(),
              s.mapping.remembered ? " (zapamatované přiřazení)" : "");
  for (size_t c = 0; c < sheet.MaxColumns(); ++c) {
    const TSheetField f = s.mapping.At(c);
    const TSheetFieldInfo& info = FieldInfo(f);
    std::printf("  %zu. %s -> %s%s%s\n", c + 1, ColumnName(sheet, s.mapping, c).c_str(),
                f == TSheetField::None ? "" : (GroupCaption(info.group) + ": ").c_str(), info.caption,
                f == TSheetField::None ? "" : (std::string(" [") + info.key + "]").c_str());
  }
}

void PrintIssues(const std::vector<TSheetSource>& sources, const TSheetImportResult& r, bool reportSaved) {
  size_t printed = 0;
  for (const TSheetIssue& i : r.issues) {
    // The post-increment compares before counting, so issues with indexes 0 to 199 are printed and
    // the loop stops at the 201st.
    if (printed++ == kPrintedIssues) break;
    std::string where = sources[i.source].name;
    // A row of 0 means the issue concerns the whole file, so no row is named.
    if (i.row > 0) where += ", řádek " + DotInteger(i.row);
    if (!i.field.empty()) where += ", " + i.field;
    std::printf("  %s: %s%s\n", where.c_str(), i.reason.c_str(),
                i.value.empty() ? "" : (" (\"" + OneLineValue(i.value) + "\")").c_str());
  }
  if (r.issues.size() > kPrintedIssues)
    std::printf("  ... a dalších %zu%s\n", r.issues.size() - kPrintedIssues,
                reportSaved ? " (všechny ve zprávě)" : " (všechny uloží --report SOUBOR)");
}

}  // namespace

// Every sheet is read and mapped before the database opens, so a bad file or option stops the run
// before anything is written. Then comes the import, the per-file summary, an optional report and,
// only after a real run that succeeded, remembering the mappings.
int CmdImportCsv(int argc, char** argv) {
  TArgs args(argc, argv, {"--preset", "--map", "--separator", "--encoding", "--date-format", "--vehicle", "--report"});
  if (args.positional.size() < 2) {
    std::fprintf(stderr, "Použití: garvelctl import-csv SLOŽKA SOUBOR... [volby]\n");
    // Exit code 2 marks wrong usage, while 1 marks a failure during the run.
    return 2;
  }
  const bool dryRun = args.Has("--dry-run");
  const std::string folder = args.positional[0];
  CRealFileSystem files;
  // A dry run must not create the folder, so it only checks that it exists; a real run creates it
  // if needed.
  if (dryRun ? !files.FileOrDirExists(folder, fdFolder) : !files.ForceDirectories(folder)) {
    std::fprintf(stderr, "garvelctl import-csv: složka \"%s\" %s\n", folder.c_str(),
                 dryRun ? "neexistuje" : "nelze vytvořit");
    return 1;
  }
  TDataFolderSession session(folder);
  // The mapping memory path is known before Open, because MappingFor reads it while the sheets are
  // being mapped.
  const std::string memory = session.db.dir + "importmaps.ini";

  const TSheetDialect dialect = DialectFrom(args);
  std::vector<TSheetSource> sources;
  for (size_t f = 1; f < args.positional.size(); ++f) {
    TSheetSource s;
    const std::string& path = args.positional[f];
    const size_t slash = path.find_last_of('/');
    // Issues and summaries name a file by its last path component only. For example,
    // "data/zak.csv" becomes "zak.csv".
    s.name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string error;
    if (!ReadSheet(path, dialect, s.sheet, error)) {
      std::fprintf(stderr, "garvelctl import-csv: %s\n", error.c_str());
      return 1;
    }
    s.mapping = MappingFor(args, path, s.sheet, memory);
    sources.push_back(std::move(s));
  }
  if (!session.db.Open(dryRun)) return 1;
  // The starting catalogue is loaded only when the import will write.
  if (!dryRun) LoadStartingCatalogue(CatalogueOf(session.db.stores), GetVirtualFS().GetRealPath("catalogue\\"));

  TSheetImportOptions options;
  options.fillEmpty = args.Has("--fill-empty");
  options.defaultPlate = args.Value("--vehicle");
  options.settings = RecordListSettingsFrom(Config(), Today());
  // Progress goes to stderr only on a terminal, where "\r" rewrites the same line instead of
  // filling a log. The callback returns true every time.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const TSheetImportResult r = ImportSheets(session.db.stores, sources, options, !dryRun, [&](long long done, long long total) {
    if (terminal) std::fprintf(stderr, "\rŘádky: %lld / %lld", done, total);
    return true;
  });
  if (terminal) std::fprintf(stderr, "\n");

  for (const TSheetSource& s : sources) {
    size_t rows = 0;
    // For example, 11 rows with a header and one blank row count as 9.
    for (size_t i = s.mapping.header ? 1 : 0; i < s.sheet.Rows(); ++i) rows += !s.sheet.BlankRow(i);
    PrintSource(s, rows);
  }
  std::printf("%s%s", dryRun ? "Zkouška (nic nebylo zapsáno):\n" : "", ImportSummaryText(r).c_str());
  bool reportSaved = false;
  if (args.Has("--report")) {
    std::string error;
    reportSaved = SaveImportReport(args.Value("--report"), sources, r, error);
    if (!reportSaved) std::fprintf(stderr, "garvelctl import-csv: %s\n", error.c_str());
  }
  if (!r.issues.empty()) {
    std::printf("Zpráva:\n");
    PrintIssues(sources, r, reportSaved);
  }
  // Mappings are saved only after a real import that did not fail. Failing to save one is just a
  // warning and leaves the exit code unchanged.
  if (!dryRun && !r.failed)
    for (const TSheetSource& s : sources)
      if (!RememberMapping(s.sheet, s.mapping, memory))
        std::fprintf(stderr, "garvelctl import-csv: přiřazení sloupců nelze zapamatovat v \"%s\"\n", memory.c_str());
  // Exit code 1 also reports a requested report that could not be saved, even after a successful
  // import.
  return r.failed || (args.Has("--report") && !reportSaved) ? 1 : 0;
}

namespace {
const TCtlRegistration kRegisterImportCsv(
    "import-csv", "převezme zákazníky, vozidla a záznamy z tabulek CSV",
    "SLOŽKA SOUBOR... [--preset PŘEDVOLBA] [--map POLE=SLOUPEC] [--separator ZNAK] [--encoding KÓDOVÁNÍ] "
    "[--header] [--no-header] [--date-format den|mesic] [--vehicle SPZ] [--fill-empty] [--report SOUBOR.csv] "
    "[--dry-run]",
    CmdImportCsv,
    "Nejprve datová složka, pak jeden nebo více souborů (např. tři soubory příkazu export-csv).\n"
    "--preset export|lubelogger|zakazky|vlastni (jinak se pozná sama); --map přiřadí sloupec\n"
    "(název, číslo nebo písmeno) poli a platí pro každý soubor, --map POLE= pole zruší.\n"
    "Pole: prijmeni jmeno zakaznik firma ulice mesto psc telefon email jiny-kontakt ico dic\n"
    "cislo-zakaznika spz vin znacka model podtyp motor kod-motoru rok barva poznamka-vozidla\n"
    "cislo-vozidla datum km druh popis cena-prace cena-materialu material nezaplaceno faktura\n"
    "zjednoduseny-doklad zakazkovy-list prijmovy-doklad.\n"
    "--separator ; , nebo tab, --encoding utf-8 nebo cp1250 (jinak se pozná); --vehicle SPZ\n"
    "pro záznamy bez vozidla; --fill-empty doplní prázdné údaje nalezených zákazníků a vozidel;\n"
    "--dry-run jen vypíše počty a zprávu.");
}  // namespace
