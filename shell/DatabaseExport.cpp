/*
 * Exports the customer, vehicle and record stores to three Windows-1250 CSV files with CR LF
 * lines. TExportFile writes each file under a temporary name in the target folder and renames it
 * into place only after all three are finished. A failure before that leaves existing exports
 * untouched, and the temporary files are deleted. Vehicle and record lines end with the owner's
 * full customer line, kept in a map while customers are written.
 */
#include "shell/DatabaseExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "exchange/SpreadsheetText.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/File.h"
#include "storage/NumberText.h"
#include "storage/Random.h"

namespace {

// Quoted adds the comma itself, so a run of Quoted fields ends with a comma, ready for the next
// part.
std::string Quoted(const std::string& value) { return "\"" + value + "\","; }

// A file written under a temporary name in the target folder, in large
// blocks.
class TExportFile {
 public:
  TExportFile(const std::string& folder, const std::string& name)
      : path_(folder + name), temporary_(folder + "." + name + "." + DotInteger(RandomBelow(1000000000)) + ".tmp") {}
  ~TExportFile() {
    if (!published_) std::remove(temporary_.c_str());
  }

  bool Open() {
    file_.Assign(temporary_);
    // Fail always returns false, so a failed open records the message and yields false.
    return file_.Open(TFile::Mode::Create) || Fail();
  }
  bool Line(const std::string& utf8) {
    buffer_ += Utf8ToCp1250(utf8);
    buffer_ += "\r\n";
    // Lines are collected and written in one go once the buffer reaches kBlock (1 MiB).
    return buffer_.size() < kBlock || Flush();
  }
  bool Finish() {
    if (!Flush() || !file_.Flush()) return Fail();
    file_.Close();
    return true;
  }
  bool Publish() {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
    published_ = true;
    return true;
  }
  const std::string& Error() const { return error_; }

 private:
  static constexpr size_t kBlock = 1 << 20;
  bool Flush() {
    if (!buffer_.empty() && !file_.Write(buffer_.data(), buffer_.size())) return Fail();
    buffer_.clear();
    return true;
  }
  bool Fail() {
    // Only the first error is kept. The reason comes from TFile when it has one, otherwise from
    // errno.
    const std::string reason = file_.Error().empty() ? std::strerror(errno) : file_.Error();
    if (error_.empty()) error_ = "Soubor \"" + path_ + "\" nelze zapsat (" + reason + ").";
    return false;
  }

  std::string path_, temporary_;
  TFile file_;
  std::string buffer_;
  std::string error_;
  bool published_ = false;
};

std::string CustomerLine(const TContactRecord& c) {
  std::string line = DotInteger(c.ID) + ",";
  for (const std::string* f : {&c.company, &c.surname, &c.firstName, &c.street, &c.city, &c.phones, &c.email, &c.other, &c.ico})
    line += Quoted(CsvText(*f));
  return line + "\"" + CsvText(c.dic) + "\"";
}

std::string DocumentNumber(int32_t number, const std::string& text) {
  // Numbers of 1 or more are written as digits; otherwise the typed text is used, cut by
  // CsvNumberText.
  return number >= 1 ? DotInteger(number) : CsvText(CsvNumberText(text));
}

}  // namespace

std::string CsvText(const std::string& value) {
  std::string out;
  out.reserve(value.size() + 1);
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Double quotes are dropped, so a value cannot close its quoted cell.
    if (c == '"') continue;
    if (c == '\r') {
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
      // CR LF, a lone CR and a lone LF each become one space: "a\r\nb" gives "a b".
      out += ' ';
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  // Spreadsheets run a cell that begins like a formula.
  if (SpreadsheetFormulaLike(out)) out.insert(out.begin(), '\'');
  return out;
}

std::string CsvNumberText(const std::string& text) {
  static const std::u32string kCapitals = U"ŠŤŽÁČÉĚÍĎŇÓŘŮÚÝ";
  const std::string bytes = Utf8ToCp1250(text);
  size_t end = 0;
  while (end < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[end]);
    // Bytes below 0x80 and the listed capitals are kept, and the text ends at the first other
    // byte. Example: "FA12ž3" gives "FA12", because lower-case ž is not in the list.
    if (b >= 0x80 && kCapitals.find(Cp1250ToUnicode(b)) == std::u32string::npos) break;
    ++end;
  }
  return Cp1250ToUtf8(bytes.substr(0, end));
}

std::string ExportDoneText(const std::string& folder) { return "Export databáze dokončen - " + folder; }

TDatabaseExportResult ExportDatabase(TStoreSet& stores, const std::string& folderName, const TVatSettings& vat,
                                     const std::function<void(long long, long long)>& progress) {
  TDatabaseExportResult result;
  if (!stores.customers || !stores.cars || !stores.records) {
    result.error = "Databáze zákazníků není otevřena, export nelze provést.";
    return result;
  }
  std::string folder = folderName;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  TExportFile customersFile(folder, "export_zakaznici.csv");
  TExportFile vehiclesFile(folder, "export_vozidla.csv");
  TExportFile recordsFile(folder, "export_zaznamy.csv");
  auto fail = [&](const TExportFile& f) {
    result.error = f.Error();
    return result;
  };
  for (TExportFile* f : {&customersFile, &vehiclesFile, &recordsFile})
    if (!f->Open()) return fail(*f);

  const std::vector<TContactRecord> contacts = LoadContacts(*stores.customers);
  TCustomCarDb& cars = *stores.cars;
  // Every car slot is counted, loaded or not, so done reaches total. With a total of 130, progress
  // is called at 64, 128 and 130.
  const long long total = static_cast<long long>(contacts.size()) + cars.Count();
  long long done = 0;
  auto step = [&] {
    ++done;
    if (progress && (done % 64 == 0 || done == total)) progress(done, total);
  };

  std::unordered_map<int32_t, std::string> customerLines;
  int32_t highestCustomer = -1;
  for (const TContactRecord& c : contacts) {
    std::string line = CustomerLine(c);
    if (!customersFile.Line(line)) return fail(customersFile);
    highestCustomer = std::max(highestCustomer, c.ID);
    customerLines[c.ID] = std::move(line);
    ++result.customers;
    step();
  }
  auto ownerPart = [&](int32_t ownerID) -> std::string {
    // An owner ID outside 0 to the highest customer ID is written as a quoted number. One inside
    // that range with no customer gives an empty part.
    if (ownerID < 0 || ownerID > highestCustomer) return "\"" + DotInteger(ownerID) + "\"";
    auto it = customerLines.find(ownerID);
    return it == customerLines.end() ? std::string() : it->second;
  };

  Tautomobil v;
  AZaznamy records;
  for (int slot = 0; slot < cars.Count(); ++slot) {
    const int32_t id = cars.IDAt(slot);
    // Empty slots (negative ID) and cars that fail to load are skipped but still counted for
    // progress.
    if (id < 0 || !cars.LoadCar(id, v)) {
      step();
      continue;
    }
    const std::string owner = ownerPart(v.ownerID);
    const std::string tag = CsvText(v.tag);
    std::string line = DotInteger(v.ID) + "," + Quoted(tag);
    for (const std::string* f : {&v.manufacturer, &v.model, &v.subtype, &v.engine, &v.color}) line += Quoted(CsvText(*f));
    line += Quoted(DotInteger(v.year));
    for (const std::string* f : {&v.vin, &v.engineNumber, &v.comments}) line += Quoted(CsvText(*f));
    if (!vehiclesFile.Line(line + owner)) return fail(vehiclesFile);
    ++result.vehicles;

    // The list is cleared for each car, so records of one car never carry over to the next.
    records.clear();
    stores.records->LoadCarRecords(v.ID, records);
    for (const Tzaznam& r : records) {
      const TzaznamDb& d = r.db;
      std::string rl = DotInteger(v.ID) + "," + Quoted(tag) + Quoted(DotInteger(d.km)) + Quoted(DateText(d.date)) +
                       Quoted(DotInteger(d.kind)) + Quoted(FormatFixed(d.priceWrk, 2)) +
                       Quoted(FormatFixed(d.priceMat, 2)) + Quoted(DocumentNumber(d.invoiceNr, d.invoiceNrText)) +
                       Quoted(DocumentNumber(d.simpleInvoiceNr, d.simpleInvoiceNrText)) +
                       Quoted(DocumentNumber(d.contractNr, d.contractNrText)) +
                       Quoted(DocumentNumber(d.receiptNr, d.receiptNrText)) +
                       Quoted(CsvText(ActivitiesOneLine(d.kind, d.flags, r.description, vat))) +
                       Quoted(CsvText(r.material));
      if (!recordsFile.Line(rl + owner)) return fail(recordsFile);
      ++result.records;
    }
    step();
  }
  for (TExportFile* f : {&customersFile, &vehiclesFile, &recordsFile})
    if (!f->Finish()) return fail(*f);
  for (TExportFile* f : {&customersFile, &vehiclesFile, &recordsFile})
    if (!f->Publish()) return fail(*f);
  result.ok = true;
  return result;
}
