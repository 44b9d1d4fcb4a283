// garvelctl invoice, contract, receipt: issue a record's document exactly as
// the document windows do when confirmed with what they propose; garvelctl
// documents: the rows of a document register.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "documents/ContractForm.h"
#include "documents/DocumentRecords.h"
#include "documents/DocumentRegister.h"
#include "documents/InvoiceForm.h"
#include "documents/ReceiptForm.h"
#include "settings/Config.h"
#include "storage/DateText.h"
#include "storage/FileSystemSetup.h"
#include "storage/NumberText.h"

namespace {

// Opens the stores for writing; while the desktop program holds them nothing
// is issued.
bool OpenForWriting(TDatabaseFolder& db, const char* command) {
  // Failures are reported on stderr by this command, so the stores open without showing messages.
  TStoreOpenOptions options;
  options.showMessages = false;
  if (OpenStores(db.stores, db.fs, db.dir, options)) {
    // The stores can open and still carry a write refusal; they are then closed again before
    // returning false, so no handle stays open when nothing may be written.
    if (db.stores.writeRefusal.empty()) return true;
    std::fprintf(stderr, "garvelctl %s: %s Nic nebylo vystaveno.\n", command, db.stores.writeRefusal.c_str());
    db.stores.CloseAll();
    return false;
  }
  // OpenStores itself failed, so there is nothing to close; the message names the folder.
  std::fprintf(stderr,
               "garvelctl %s: databázi ve složce %s nelze otevřít pro zápis (je spuštěný program Garvel, "
               "nebo složka neobsahuje databázi). Nic nebylo vystaveno.\n",
               command, db.dir.c_str());
  return false;
}

using TIssue = std::function<TIssueResult(const Tautomobil&, const TContactRecord&, Tzaznam&)>;

// Opens the folder for writing, then loads the record with its vehicle and customer. It builds the
// issue step from the stored record through `prepare` and runs it. It saves the record's new
// document number, then prints the number with the HTML path and, when it exists, with the PDF
// path. Exit codes: 1 for an open, load, issue or save failure; 2 when `prepare` gives no step; 3
// when the PDF is missing; 0 otherwise.
int IssueForRecord(const char* command, const std::string& folder, long recordId, TDocumentKind kind,
                   const std::function<TIssue(const Tzaznam&)>& prepare) {
  TDataFolderSession session(folder);
  TDatabaseFolder& db = session.db;
  if (!OpenForWriting(db, command)) return 1;
  Tzaznam record;
  Tautomobil vehicle;
  TContactRecord customer;
  std::string error;
  if (!LoadDocumentSubjects(*db.stores.records, *db.stores.cars, db.stores.customers.get(),
                            static_cast<int32_t>(recordId), record, vehicle, customer, error)) {
    std::fprintf(stderr, "garvelctl %s: %s\n", command, error.c_str());
    return 1;
  }
  // `prepare` runs only after loading, so the form's proposals come from the record as it is
  // stored now.
  TIssue issue = prepare(record);
  // An empty issue step ends with 2, the usage exit code, and nothing is issued.
  if (!issue) return 2;
  // The record is passed by reference; the issue step may change it, which `recordChanged`
  // reports.
  TIssueResult result = issue(vehicle, customer, record);
  if (!result.done) {
    std::fprintf(stderr, "garvelctl %s: doklad nebyl vystaven.\n", command);
    return 1;
  }
  // The number is written back into the record only when the issue says the record changed. A
  // failure here returns 1 even though `result.done` was true.
  if (result.recordChanged && !StoreDocumentNumber(*db.stores.records, record, kind)) {
    std::fprintf(stderr, "garvelctl %s: číslo dokladu se nepodařilo uložit do záznamu.\n", command);
    return 1;
  }
  const std::string html = result.document.RealPath();
  // The PDF path replaces the last five characters of the document path, so it assumes a
  // five-character extension: "…/20250001.html" becomes "…/20250001.PDF".
  const std::string pdf = html.substr(0, html.size() - 5) + ".PDF";
  // The HTML line is printed before the PDF is checked, so exit code 3 still leaves this line on
  // stdout.
  std::printf("%s\t%s\n", RecordDocumentNumber(record.db, kind).c_str(), html.c_str());
  // The PDF's existence is tested by opening it for reading; the handle is closed at once.
  if (FILE* f = std::fopen(pdf.c_str(), "rb")) {
    std::fclose(f);
    std::printf("%s\t%s\n", RecordDocumentNumber(record.db, kind).c_str(), pdf.c_str());
    return 0;
  }
  std::fprintf(stderr, "garvelctl %s: PDF nebylo vytvořeno.\n", command);
  return 3;
}

// Requires exactly one positional argument, the folder, and a `--record` of 0 or more. The default
// of -1 makes a missing `--record` fail the same check.
bool RecordArgument(const TArgs& args, const char* usage, long& id) {
  id = args.Number("--record", -1);
  if (args.positional.size() != 1 || id < 0) {
    std::fprintf(stderr, "Použití: %s\n", usage);
    return false;
  }
  return true;
}

}  // namespace

int CmdInvoice(int argc, char** argv) {
  static const char* kUsage =
      "garvelctl invoice SLOŽKA --record ID [--simple] [--proforma] [--number ČÍSLO] [--payment cash|card|transfer]";
  TArgs args(argc, argv, {"--record", "--number", "--payment"});
  long id = -1;
  if (!RecordArgument(args, kUsage, id)) return 2;
  // `--simple` selects type 1, the simplified tax document; otherwise type 0. The type chooses
  // both the document kind and the form that is opened.
  const int type = args.Has("--simple") ? 1 : 0;
  const std::string payment = args.Value("--payment");
  // An unknown payment word is refused before any database is opened.
  if (!payment.empty() && payment != "cash" && payment != "card" && payment != "transfer") {
    std::fprintf(stderr, "Použití: %s\n", kUsage);
    return 2;
  }
  // This combination is refused here, before the folder is touched, rather than left to the form.
  if (type == 1 && args.Has("--proforma")) {
    std::fprintf(stderr, "garvelctl invoice: zjednodušený daňový doklad nemůže být proforma.\n");
    return 2;
  }
  // The lambda captures by reference, but IssueForRecord calls it before returning, so `args` and
  // `payment` are still alive. The issue step it returns captures `state` by value.
  return IssueForRecord("invoice", args.positional[0], id, InvoiceKind(type), [&](const Tzaznam& record) -> TIssue {
    // The form state starts as the invoice window proposes it; the options below overwrite only
    // the fields they name.
    TInvoiceFormState state = OpenInvoiceForm(record, type);
    if (args.Has("--number")) state.number = args.Value("--number");
    if (args.Has("--proforma")) state.proforma = true;
    if (!payment.empty()) {
      state.paymentMethod = payment == "transfer" ? pmTransfer : payment == "card" ? pmCard : pmCash;
      // The payment rule runs after the method changes, so the state's dependent fields follow the
      // chosen method. It does not run when no `--payment` is given, which leaves the proposal
      // untouched.
      ApplyPaymentRule(state);
    }
    return [state](const Tautomobil& v, const TContactRecord& c, Tzaznam& r) { return IssueInvoice(state, v, c, r, false); };
  });
}

int CmdContract(int argc, char** argv) {
  static const char* kUsage = "garvelctl contract SLOŽKA --record ID [--number ČÍSLO]";
  TArgs args(argc, argv, {"--record", "--number"});
  long id = -1;
  if (!RecordArgument(args, kUsage, id)) return 2;
  // Same flow as the invoice, with no options beyond the number.
  return IssueForRecord("contract", args.positional[0], id, TDocumentKind::Contract, [&](const Tzaznam& record) -> TIssue {
    TContractFormState state = OpenContractForm(record);
    if (args.Has("--number")) state.number = args.Value("--number");
    return [state](const Tautomobil& v, const TContactRecord& c, Tzaznam& r) { return IssueContract(state, v, c, r, false); };
  });
}

int CmdReceipt(int argc, char** argv) {
  static const char* kUsage = "garvelctl receipt SLOŽKA --record ID [--number ČÍSLO]";
  TArgs args(argc, argv, {"--record", "--number"});
  long id = -1;
  if (!RecordArgument(args, kUsage, id)) return 2;
  // Same flow as the contract, with the receipt form.
  return IssueForRecord("receipt", args.positional[0], id, TDocumentKind::Receipt, [&](const Tzaznam& record) -> TIssue {
    TReceiptFormState state = OpenReceiptForm(record);
    if (args.Has("--number")) state.number = args.Value("--number");
    return [state](const Tautomobil& v, const TContactRecord& c, Tzaznam& r) { return IssueReceipt(state, v, c, r, false); };
  });
}

// Lists one document kind's register as tab-separated rows, optionally filtered by date. Files
// that could not be read go to stderr and turn the exit code into 1, after the listing.
int CmdDocuments(int argc, char** argv) {
  static const char* kUsage =
      "garvelctl documents SLOŽKA invoice|simple|contract|receipt [--from D.M.RRRR] [--to D.M.RRRR] [--money]";
  TArgs args(argc, argv, {"--from", "--to"});
  if (args.positional.size() != 2) {
    std::fprintf(stderr, "Použití: %s\n", kUsage);
    return 2;
  }
  // The second positional argument picks the register; any other word is a usage error (exit 2).
  const std::string& which = args.positional[1];
  TDocumentKind kind;
  if (which == "invoice") kind = TDocumentKind::Invoice;
  else if (which == "simple") kind = TDocumentKind::SimpleInvoice;
  else if (which == "contract") kind = TDocumentKind::Contract;
  else if (which == "receipt") kind = TDocumentKind::Receipt;
  else {
    std::fprintf(stderr, "Použití: %s\n", kUsage);
    return 2;
  }
  TDataFolderSession session(args.positional[0]);
  // A missing bound becomes the extreme int32 value, so `--from` alone or `--to` alone filters one
  // side only.
  const int32_t from = args.Has("--from") ? DayNumber(TextDate(args.Value("--from"))) : INT32_MIN;
  const int32_t to = args.Has("--to") ? DayNumber(TextDate(args.Value("--to"))) : INT32_MAX;
  // The register is read from the kind's document folder without opening the database.
  TDocumentRegister reg = ReadDocumentRegister(DocumentFolder(kind));
  // The invoice register's money columns and sum, as the window shows them.
  const bool money = args.Has("--money") && (kind == TDocumentKind::Invoice || kind == TDocumentKind::SimpleInvoice);
  // The database is opened only for the money view. If it does not open, the money columns are
  // still printed, with the paid states as the register read them.
  if (money && session.db.Open(true) && session.db.stores.records)
    ReadPaidStates(*session.db.stores.records, reg.rows);
  std::printf(money ? "Číslo\tDatum\tZákazník\tRZ\tPlatba\tCelkem s DPH\tZaplaceno\tPopis\n" : "Číslo\tDatum\tPopis\n");
  std::vector<size_t> listed;
  for (size_t i = 0; i < reg.rows.size(); ++i) {
    const TDocumentRow& row = reg.rows[i];
    // Both bounds are inclusive: with `--to 31.1.2024`, a row dated that day stays. Rows with date
    // 0 are always listed.
    if (row.date != 0 && (row.date < from || row.date > to)) continue;
    // The indexes of printed rows are kept so that the sum covers exactly what was listed, not the
    // whole register.
    listed.push_back(i);
    if (money)
      std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", row.number.c_str(), row.dateText.c_str(), row.customer.c_str(),
                  row.plate.c_str(), PaymentCaption(row.paymentMethod),
                  row.totalKnown ? FormatFixed(row.total, 2).c_str() : "", PaidCaption(row.paid), row.label.c_str());
    else
      std::printf("%s\t%s\t%s\n", row.number.c_str(), row.dateText.c_str(), row.label.c_str());
  }
  if (money) std::printf("%s\n", RegisterSumText(SumRows(reg.rows, listed), CurrencyText()).c_str());
  for (const std::string& failed : reg.failed) std::fprintf(stderr, "nelze načíst: %s\n", failed.c_str());
  // Unreadable files make the exit code 1 even when every readable row was printed.
  return reg.failed.empty() ? 0 : 1;
}

namespace {
// Namespace-scope constants pair each command name with its description, argument summary, handler
// and optional help text.
const TCtlRegistration kRegisterInvoice(
    "invoice", "vystaví fakturu nebo zjednodušený daňový doklad záznamu",
    "SLOŽKA --record ID [--simple] [--proforma] [--number ČÍSLO] [--payment cash|card|transfer]", CmdInvoice);
const TCtlRegistration kRegisterContract(
    "contract", "vystaví zakázkový list záznamu",
    "SLOŽKA --record ID [--number ČÍSLO]", CmdContract);
const TCtlRegistration kRegisterReceipt(
    "receipt", "vystaví příjmový doklad záznamu",
    "SLOŽKA --record ID [--number ČÍSLO]", CmdReceipt);
const TCtlRegistration kRegisterDocuments(
    "documents", "vypíše vystavené doklady jednoho druhu",
    "SLOŽKA invoice|simple|contract|receipt [--from D.M.RRRR] [--to D.M.RRRR] [--money]", CmdDocuments,
    "--money u faktur a zjednodušených dokladů přidá zákazníka, RZ, platbu, celkovou částku,\n"
    "zaplacení záznamu a nakonec součet vypsaných dokladů, jako je ukazuje seznam faktur.");
}  // namespace
