// Package reading throughput: inflating a part, tokenising a large sheet part with rows handed
// over one at a time, and opening a package of many entries. Memory is measured apart, in
// xlsx_memory_bench, because counting every allocation slows the tokeniser.
#include <benchmark/benchmark.h>

#include <string>

#include "../support/check.hpp"
#include "sheet_part.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::xlsx;
using bench::kColumns;
using bench::sheet_part;

void BM_InflatePart(benchmark::State& state) {
  std::size_t rows = 0;
  const std::string sheet = sheet_part(static_cast<std::size_t>(state.range(0)), rows);
  ZipWriter writer;
  bench::abort_if(!writer.add("xl/worksheets/sheet1.xml", sheet).has_value(), "deflate");
  // Finishing consumes the writer, so it cannot take further parts after this.
  const std::string zip = std::move(writer).finish();
  for (auto _ : state) {
    // The archive is opened again in each iteration, so the time covers finding the part as well
    // as inflating it.
    auto package = open_package(zip);
    auto part = read_part_bytes(*package, "xl/worksheets/sheet1.xml", 1u << 30);
    // The order matters: a failed read and an absent part are ruled out before the size is read.
    bench::abort_if(!part || !*part || (*part)->size() != sheet.size(), "inflated size");
    benchmark::DoNotOptimize(part);
  }
  // Throughput is counted in inflated bytes, not in the smaller compressed ones.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size()));
  state.counters["ratio"] = static_cast<double>(sheet.size()) / static_cast<double>(zip.size());
}
BENCHMARK(BM_InflatePart)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_ParseSheet_RowIntercepted(benchmark::State& state) {
  std::size_t rows = 0;
  const std::string sheet = sheet_part(static_cast<std::size_t>(state.range(0)), rows);
  // Elements with this name go to the callback and are not kept in the tree.
  const std::string_view intercepted[] = {"row"};
  for (auto _ : state) {
    std::size_t cells = 0;
    auto root = parse_xml(sheet, intercepted, [&](XmlElement&& row) -> XlsxStatus {
      // The children of a row are its cells, so ten are added for each row. The empty status
      // returned below lets parsing go on.
      cells += row.children.size();
      return {};
    });
    bench::abort_if(!root || cells != rows * kColumns, "cell count");
    // sheetData itself must still be in the tree but without children; rows that were both handed
    // over and kept would pass the cell count alone.
    bench::abort_if(!root->child("sheetData") || !root->child("sheetData")->children.empty(),
                    "rows handed over");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.size()));
}
BENCHMARK(BM_ParseSheet_RowIntercepted)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_OpenPackage(benchmark::State& state) {
  const auto entries = static_cast<int>(state.range(0));
  ZipWriter writer(1);
  // The lookup below asks for sheet 7, so the argument has to be at least 8.
  for (int i = 0; i < entries; ++i)
    bench::abort_if(
        !writer.add("xl/worksheets/sheet" + std::to_string(i) + ".xml", "<worksheet/>").has_value(),
        "entry");
  const std::string zip = std::move(writer).finish();
  for (auto _ : state) {
    auto package = open_package(zip);
    // The part was added in lower case, so this passes only if names are matched without regard to
    // case.
    bench::abort_if(!package || !package_has_part(*package, "XL/Worksheets/Sheet7.xml"), "lookup");
    benchmark::DoNotOptimize(package);
  }
  // Items are archive entries, so the rate shows the cost of opening per entry.
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_OpenPackage)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
