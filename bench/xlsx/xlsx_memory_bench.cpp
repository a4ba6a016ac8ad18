// Memory of reading a sheet part: with rows handed over one at a time the peak stays the size
// of one row whatever the part's size; the whole tree is the comparison.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "sheet_part.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;
using bench::kColumns;
using bench::sheet_part;

void BM_ParseSheetMemory_RowIntercepted(benchmark::State& state) {
  std::size_t rows = 0;
  const std::string sheet = sheet_part(static_cast<std::size_t>(state.range(0)), rows);
  const std::string_view intercepted[] = {"row"};
  // Kept outside the loop, so the counter reports the highest peak of all iterations, not the last
  // one.
  std::int64_t peak = 0;
  for (auto _ : state) {
    // The sheet text is live already and falls into the baseline; the peak covers what the parser
    // itself allocates.
    const std::int64_t before = bench::restart_peak();
    std::size_t cells = 0;
    // Just the number of cells is kept. Storing the rows here would make the peak grow with the
    // part and defeat the measurement.
    auto root = parse_xml(sheet, intercepted, [&](XmlElement&& row) -> XlsxStatus {
      cells += row.children.size();
      return {};
    });
    peak = std::max(peak, bench::peak_live_bytes() - before);
    bench::abort_if(!root || cells != rows * kColumns, "cell count");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size()));
  state.counters["peak_KiB"] = static_cast<double>(peak) / 1024.0;
}
// Two sizes ten times apart show whether the peak depends on the size of the part.
BENCHMARK(BM_ParseSheetMemory_RowIntercepted)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ParseSheetMemory_WholeTree(benchmark::State& state) {
  std::size_t rows = 0;
  const std::string sheet = sheet_part(static_cast<std::size_t>(state.range(0)), rows);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::restart_peak();
    // Without a list of intercepted names the rows stay in the tree, so the peak includes all of
    // them at once.
    auto root = parse_xml(sheet);
    peak = std::max(peak, bench::peak_live_bytes() - before);
    // Counts rows, not cells, because here they are still children of sheetData.
    bench::abort_if(!root || root->child("sheetData")->children.size() != rows, "row count");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size()));
  state.counters["peak_KiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ParseSheetMemory_WholeTree)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
