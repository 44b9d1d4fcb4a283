// garvelctl isdoc: issued invoices, proforma invoices and simplified tax
// documents of a month (or one number) as ISDOC files for the accountant.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "documents/DocumentRegister.h"
#include "documents/IsdocExport.h"
#include "storage/NumberText.h"

namespace {

// The same usage text is printed on stderr for every kind of invalid command line, and the command
// then exits with 2.
constexpr const char* kUsage = "garvelctl isdoc SLOŽKA (--month RRRR-MM | --number ČÍSLO) --to CÍLOVÁ_SLOŽKA";

// "2026-03" -> 2026, 3.
bool ParseMonth(const std::string& text, int& year, int& month) {
  // Only the exact form YYYY-MM passes: "2026-03" gives year 2026 and month 3, while "2026-3" has
  // six characters and fails. The fallback -1 handed to ParseInteger lies outside both ranges
  // below, so it is rejected as well.
  if (text.size() != 7 || text[4] != '-') return false;
  const long long y = ParseInteger(text.substr(0, 4), -1), m = ParseInteger(text.substr(5), -1);
  if (y < 1900 || y > 9999 || m < 1 || m > 12) return false;
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  return true;
}

}  // namespace

int CmdIsdoc(int argc, char** argv) {
  TArgs args(argc, argv, {"--month", "--number", "--to"});
  int year = 0, month = 0;
  const bool byMonth = args.Has("--month");
  // byMonth == Has("--number") is true when both --month and --number are given, or when neither
  // is, so exactly one of them must be present. The month must also parse, or the number must be
  // non-empty.
  if (args.positional.size() != 1 || args.Value("--to").empty() || byMonth == args.Has("--number") ||
      (byMonth && !ParseMonth(args.Value("--month"), year, month)) || (!byMonth && args.Value("--number").empty())) {
    std::fprintf(stderr, "Použití: %s\n", kUsage);
    return 2;
  }
  const std::string target = AbsoluteFolder(args.Value("--to"));
  TDataFolderSession session(args.positional[0]);
  // The register is only read, so the folder is opened read-only; Open has already reported why it
  // failed.
  if (!session.db.Open(true)) return 1;
  std::error_code ec;
  // The error_code overloads do not throw. A folder that already exists is fine, and the
  // is_directory check alone decides success, so a target that is an existing plain file is
  // rejected too.
  std::filesystem::create_directories(target, ec);
  if (!std::filesystem::is_directory(target, ec)) {
    std::fprintf(stderr, "garvelctl isdoc: složku %s nelze vytvořit.\n", target.c_str());
    return 1;
  }
  // The same entry is both the first and the last month, so RowInMonths keeps only that month. In
  // --number mode year and month stay 0 and m is not used.
  const TMonthEntry m{"", year, month};
  int exported = 0, failed = 0;
  for (TDocumentKind kind : {TDocumentKind::Invoice, TDocumentKind::SimpleInvoice}) {
    TDocumentRegister reg = ReadDocumentRegister(DocumentFolder(kind));
    std::vector<TDocumentRow> rows;
    for (const TDocumentRow& row : reg.rows) {
      // In month mode, rows with date 0 never match. In number mode plainNumber must equal the
      // given text exactly, and it can match a row in each of the two kinds.
      if (byMonth ? (row.date != 0 && RowInMonths(row, m, m)) : row.plainNumber == args.Value("--number"))
        rows.push_back(row);
    }
    // Unreadable document files count as failures, so the exit code is 1 even if every other
    // document was exported.
    for (const std::string& path : reg.failed) {
      std::fprintf(stderr, "%s: doklad nelze přečíst\n", path.c_str());
      ++failed;
    }
    for (const TIsdocResult& r : ExportIsdoc(session.db.stores, kind, rows, target)) {
      if (r.problem.empty()) {
        std::printf("%s\t%s\n", r.number.c_str(), r.file.c_str());
        ++exported;
      } else {
        std::fprintf(stderr, "%s: %s\n", r.number.c_str(), r.problem.c_str());
        ++failed;
      }
    }
  }
  // If nothing matched and nothing failed, the command exits with 1 rather than 0. This is kept
  // apart from the usage error, which exits with 2.
  if (exported == 0 && failed == 0) {
    std::fprintf(stderr, "garvelctl isdoc: žádný doklad neodpovídá zadání.\n");
    return 1;
  }
  return failed == 0 ? 0 : 1;
}

namespace {
const TCtlRegistration kRegisterIsdoc("isdoc", "uloží vystavené faktury a zjednodušené doklady jako ISDOC",
                                      "SLOŽKA (--month RRRR-MM | --number ČÍSLO) --to CÍLOVÁ_SLOŽKA", CmdIsdoc);
}  // namespace
