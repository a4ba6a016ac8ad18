// Placing PivotTable reports: a 100,000-row report written onto an empty sheet, and the
// refresh of a placed 1,000-row report after one source cell changed, end to end (the
// transaction's copy, compute, clear, write, widen and a bound chart's series).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "../support/check.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_report.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;

// Data!A1:C(rows + 1): Key (`keys` distinct texts), Group (10 texts), Amount.
model::Workbook book_with_pivot(std::uint32_t rows, std::uint32_t keys) {
  model::Workbook book;
  model::Sheet& data = model::sheet_make_mut(book.sheets[0]);
  data.name = "Data";
  data.put_value(0, 0, Value::text_from_str("Key"));
  data.put_value(0, 1, Value::text_from_str("Group"));
  data.put_value(0, 2, Value::text_from_str("Amount"));
  for (std::uint32_t row = 1; row <= rows; ++row) {
    data.put_value(row, 0, Value::text_from_str("Key " + std::to_string(row % keys)));
    data.put_value(row, 1, Value::text_from_str("Group " + std::to_string(row % 10)));
    data.put_value(row, 2, Value::number(row % 97));
  }
  if (!book.insert_sheet(1, "Report")) bench::fail("insert sheet");
  model::Sheet& report = model::sheet_make_mut(book.sheets[1]);
  model::PivotTable pivot;
  pivot.source = "Data!A1:C" + std::to_string(rows + 1);
  pivot.rows = {{"Key"}};
  pivot.values = {{"Amount", model::PivotFunc::Sum, "Sum of Amount"}};
  report.pivots.push_back(pivot);
  model::Chart chart;
  chart.source = "Report!PivotTable1";
  report.charts.push_back(chart);
  return book;
}

void BM_PivotPlace_100kRows(benchmark::State& state) {
  const model::Workbook book = book_with_pivot(100'000, 100'000);
  for (auto _ : state) {
    model::Workbook copy = book;
    const auto placed = refresh_and_place(copy, 1, 0, false);
    bench::abort_if(!placed || placed->end.row != 100'001, "placed range");
    benchmark::DoNotOptimize(copy);
  }
}

// The report alone, to tell the computation's share from the placement's.
void BM_PivotCompute_100kRows(benchmark::State& state) {
  const model::Workbook book = book_with_pivot(100'000, 100'000);
  for (auto _ : state) {
    auto report = compute(book, book.sheets[1]->pivots[0], 1);
    bench::abort_if(!report || report->rows.size() != 100'002, "report rows");
    benchmark::DoNotOptimize(report);
  }
}

void BM_PivotSummary_100kRows(benchmark::State& state) {
  const model::Workbook book = book_with_pivot(100'000, 100'000);
  for (auto _ : state) {
    auto summary = summarize(book, book.sheets[1]->pivots[0], 1);
    bench::abort_if(!summary, "summary");
    benchmark::DoNotOptimize(summary);
  }
}

void BM_PivotRefresh_1kRowsAfterOneEdit(benchmark::State& state) {
  model::Workbook book = book_with_pivot(10'000, 998);  // header, 998 items and the grand total
  if (!refresh_and_place(book, 1, 0, false)) bench::fail("first placement");
  double x = 0;
  for (auto _ : state) {
    model::Workbook copy = book;
    model::sheet_make_mut(copy.sheets[0]).put_value(5, 2, Value::number(x += 1));
    const auto placed = refresh_and_place(copy, 1, 0, false);
    bench::abort_if(!placed || placed->end.row != 999, "placed range");
    bench::abort_if(copy.sheets[1]->charts[0].series.size() != 1, "chart series");
    book = std::move(copy);
  }
}

BENCHMARK(BM_PivotPlace_100kRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PivotCompute_100kRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PivotSummary_100kRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PivotRefresh_1kRowsAfterOneEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tabulon::engine::pivot
