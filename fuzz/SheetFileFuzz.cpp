// Reads arbitrary bytes as a sheet to import: detects its dialect, reads
// its rows, proposes a mapping and checks every row in a dry run against
// empty stores, once as proposed and once with every field mapped to some
// column, so that each value reader sees the bytes. Nothing may crash, hang
// or read out of bounds; nothing is written.
//
// Seeds: files of "garvelctl export-csv" and "garvelctl generate-csv".
#include <cstdint>
#include <string>

#include "exchange/SheetImport.h"
#include "fuzz/FuzzFile.h"
#include "servicebook/Stores.h"
#include "storage/RealFileSystem.h"

namespace {

TStoreSet& EmptyStores() {
  static TStoreSet* stores = [] {
    static CRealFileSystem fs;
    auto* s = new TStoreSet;
    const std::string folder = FuzzFolder() + "db/";
    fs.ForceDirectories(folder);
    TStoreOpenOptions options;
    options.showMessages = false;
    if (!OpenStores(*s, fs, folder, options)) std::abort();
    return s;
  }();
  return *stores;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TQuietNotifier quiet;
  SetNotifier(&quiet);
  std::vector<TSheetSource> sources(1);
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!ParseSheet(bytes, {}, sources[0].sheet, error)) return 0;
  sources[0].mapping = ProposeMapping(sources[0].sheet, "");
  TSheetImportOptions options;
  options.defaultPlate = "1A1 1111";
  ImportSheets(EmptyStores(), sources, options, false);
  const std::vector<TSheetField>& fields = AllSheetFields();
  for (size_t c = 0; c < sources[0].sheet.MaxColumns() && c < fields.size(); ++c)
    sources[0].mapping.Set(c, fields[(c + size) % fields.size()]);
  ImportSheets(EmptyStores(), sources, options, false);
  return 0;
}
