// Reading a sheet to import, whole, as the check and the import do:
//
//   garvelctl generate-csv --rows 500000 --vehicles 20000 --customers 8000 /tmp/velka.csv   # about 50 MB
//   GARVEL_BENCH_SHEET=/tmp/velka.csv garvel_bench --benchmark_filter=Sheet
//
// The whole import is measured as a whole process (README: import-csv).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "exchange/SheetFile.h"
#include "exchange/SheetMapping.h"

namespace {

void Sheet_ReadWhole(benchmark::State& state) {
  const char* path = std::getenv("GARVEL_BENCH_SHEET");
  if (!path) {
    state.SkipWithError("GARVEL_BENCH_SHEET: a sheet made by garvelctl generate-csv");
    return;
  }
  for (auto _ : state) {
    TSheet sheet;
    std::string error;
    if (!ReadSheet(path, {}, sheet, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(ProposeMapping(sheet, "").columns.size());
    state.counters["rows"] = static_cast<double>(sheet.Rows());
  }
}
BENCHMARK(Sheet_ReadWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
