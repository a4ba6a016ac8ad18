// Opening a workbook: 100,000 rows of ten numbers and a SUM per row (about 40 MB of sheet XML),
// read, stored and computed. Reports wall time and the peak heap the open adds. Then a hostile
// file: one row of 30 million cells past the last column (0.9 MB zipped), whose cells are
// dropped while the row is read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace {

using namespace tabulon;

// Writes worksheet XML as text, zips it into a small package and times reading it back. The
// regular case goes through sheet_xml and workbook_package, then read_xlsx and recalc_all, and
// checks the last row's total; the oversized row is zipped by one_sheet_package and read once.
// Both take the heap level from restart_peak just before reading and subtract it from
// peak_live_bytes afterwards, so inputs that are already allocated do not count.
constexpr int kNumbers = 10;

std::string sheet_xml(std::size_t rows) {
  // The column letters J and K, the span 1:11 and the constants 45 and 1.25 in the check of the
  // last sum all assume that kNumbers is 10. Changing it means changing them too.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"A1:K" + std::to_string(rows) + "\"/><sheetData>";
  for (std::size_t row = 1; row <= rows; ++row) {
    const std::string r = std::to_string(row);
    xml += "<row r=\"" + r + "\" spans=\"1:11\">";
    double sum = 0;
    for (int col = 0; col < kNumbers; ++col) {
      // Must equal the text written into the cell below. Row 1 holds 7.125 to 16.125; eighths are
      // exact in binary, so the sums carry no rounding.
      const double value = static_cast<double>(row * 7 + col) + 0.125;
      sum += value;
      xml += "<c r=\"" + std::string(1, static_cast<char>('A' + col)) + r + "\"><v>" +
             std::to_string(row * 7 + col) + ".125</v></c>";
    }
    // Stores the formula with its result, as a saved workbook would: for row 1, SUM(A1:J1) and 70
    // + 45 + 1.25, printed as 116.250000.
    xml += "<c r=\"K" + r + "\"><f>SUM(A" + r + ":J" + r + ")</f><v>" + std::to_string(sum) + "</v></c></row>";
  }
  return xml + "</sheetData></worksheet>";
}

std::string workbook_package(std::size_t rows, std::size_t& sheet_bytes) {
  xlsx::ZipWriter zip;
  const std::string sheet = sheet_xml(rows);
  // Hands back the size before zipping, which the caller reports as sheet_MB.
  sheet_bytes = sheet.size();
  auto add = [&](std::string_view name, std::string_view data) {
    bench::abort_if(!zip.add(std::string(name), std::string(data), xlsx::ZipWriter::Method::Deflated), "zip");
  };
  add("_rels/.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
  add("xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  add("xl/_rels/workbook.xml.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
  add("xl/worksheets/sheet1.xml", sheet);
  // finish() is called on an rvalue and uses the writer up, so all parts have to be added before
  // it.
  return std::move(zip).finish();
}

// The package with one sheet part; the part's text is freed once zipped.
std::string one_sheet_package(std::string sheet) {
  xlsx::ZipWriter zip;
  auto add = [&](std::string_view name, std::string_view data) {
    bench::abort_if(!zip.add(std::string(name), std::string(data), xlsx::ZipWriter::Method::Deflated), "zip");
  };
  add("xl/workbook.xml",
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)");
  add("xl/_rels/workbook.xml.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)");
  add("xl/worksheets/sheet1.xml", sheet);
  sheet = std::string();
  return std::move(zip).finish();
}

void BM_ReadXlsx_OneRowPastTheLastColumn(benchmark::State& state) {
  const auto cells = static_cast<std::size_t>(state.range(0));
  // The cells carry no r attribute, so their columns follow from their order. At 15 bytes each,
  // 30,000,000 of them make 450 MB of XML.
  constexpr std::string_view kCell = "<c><v>1</v></c>";
  std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
  sheet.reserve(sheet.size() + cells * kCell.size() + 64);
  for (std::size_t i = 0; i < cells; ++i) sheet += kCell;
  sheet += "</row></sheetData></worksheet>";
  // Taken before the string is moved into the package builder, after which its size no longer
  // means anything.
  const double sheet_mb = static_cast<double>(sheet.size()) / 1e6;
  const std::string package = one_sheet_package(std::move(sheet));
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = bench::restart_peak();
    auto imported = xlsx::read_xlsx(package);
    // Sampled while the imported workbook is still alive, so the peak covers both the result and
    // the working memory of the read.
    peak = std::max(peak, bench::peak_live_bytes() - before);
    // The grid is 16,384 columns wide, so 29,983,616 of the 30,000,000 cells have to be dropped
    // without making the read fail.
    bench::abort_if(!imported || imported->workbook.sheets[0]->cells.size() != 16'384, "the first 16,384 cells kept");
  }
  state.counters["zip_MB"] = static_cast<double>(package.size()) / 1e6;
  state.counters["sheet_MB"] = sheet_mb;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_ReadXlsx_OneRowPastTheLastColumn)->Arg(30'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadXlsx_NumbersAndRowSums(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::size_t sheet_bytes = 0;
  const std::string package = workbook_package(rows, sheet_bytes);
  std::int64_t peak = 0;
  // These two hold the last iteration's times, whereas peak keeps the highest of all iterations.
  double read_ms = 0, calc_ms = 0;
  std::optional<xlsx::ImportedWorkbook> opened;  // freed untimed: closing is not opening
  for (auto _ : state) {
    state.PauseTiming();
    // Has to happen before restart_peak: the previous workbook would otherwise still be in the
    // baseline that the new peak is measured against.
    opened.reset();
    state.ResumeTiming();
    const std::int64_t before = bench::restart_peak();
    const auto start = std::chrono::steady_clock::now();
    auto imported = xlsx::read_xlsx(package);
    bench::abort_if(!imported, "read");
    const auto read = std::chrono::steady_clock::now();
    model::Workbook& wb = imported->workbook;
    calc::CalcGraph graph;
    calc::recalc_all(graph, wb);
    read_ms = std::chrono::duration<double, std::milli>(read - start).count();
    calc_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - read).count();
    // Read after recalculation, with the graph and the workbook both alive, so it covers computing
    // as well as reading.
    peak = std::max(peak, bench::peak_live_bytes() - before);
    const model::Sheet& sheet = *wb.sheets[0];
    bench::abort_if(sheet.cells.size() != rows * (kNumbers + 1), "cell count");
    // Ten values of row * 7 + col + 0.125 add up to row * 70 + 45 + 1.25, where 45 is 0 + 1 + ...
    // + 9. For 100,000 rows the last sum is 7,000,046.25. The cell is looked up from zero: row
    // rows - 1, column 10, which is K.
    const double last = static_cast<double>(rows * 7 * kNumbers) + 45 + 1.25;
    bench::abort_if(sheet.value_at(static_cast<std::uint32_t>(rows - 1), kNumbers) != core::Value::number(last),
                    "last row's sum");
    benchmark::DoNotOptimize(wb);
    // Keeps the workbook past the end of the iteration, so that the reset in the next one's paused
    // section frees it. wb refers into imported and must not be used after this move.
    opened = std::move(*imported);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows * (kNumbers + 1)));
  state.counters["zip_MB"] = static_cast<double>(package.size()) / 1e6;
  state.counters["sheet_MB"] = static_cast<double>(sheet_bytes) / 1e6;
  state.counters["read_ms"] = read_ms;
  state.counters["calc_ms"] = calc_ms;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
// Also a small book (44,000 cells), whose sheet part is read as one piece.
BENCHMARK(BM_ReadXlsx_NumbersAndRowSums)->Arg(4'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
