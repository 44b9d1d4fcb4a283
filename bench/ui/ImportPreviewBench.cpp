// The preview of "Import z tabulky" for a large sheet, on the offscreen
// platform: from adding the file to the painted window with its first 20
// rows and the field choosers.
//
//   garvelctl generate-csv --rows 500000 --vehicles 20000 --customers 8000 /tmp/velka.csv   # about 50 MB
//   GARVEL_BENCH_SHEET=/tmp/velka.csv garvel_ui_bench --benchmark_filter=ImportPreview

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <cstdlib>

#include "bench/ui/BenchApplication.h"
#include "servicebook/Stores.h"
#include "ui/exchange/ImportForm.h"

namespace {

void ImportPreview_LargeSheet(benchmark::State& state) {
  BenchApplication();
  const char* sheet = std::getenv("GARVEL_BENCH_SHEET");
  if (!sheet) {
    state.SkipWithError("GARVEL_BENCH_SHEET: a sheet made by garvelctl generate-csv");
    return;
  }
  TStoreSet stores;  // the preview reads no store
  for (auto _ : state) {
    TfImportSheet window(stores, TImportWindowServices{});
    window.show();
    window.AddFiles({sheet});
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.Preview()->rowCount());
  }
}
BENCHMARK(ImportPreview_LargeSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
