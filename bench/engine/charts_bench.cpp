// Charts at scale: the recommended kinds of a 1,000,000-cell block (every cell read once
// for its number), and a switch of rows and columns on a whole-column chart over 100,000
// used rows.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::charts_bench {
namespace {

using bench::engine_with;
using bench::fail;
using core::Value;

// Columns A:J of 100,000 rows: a text header row over numbers, 1,000,000 cells in all.
model::Workbook numbers_book(std::uint32_t rows, std::uint32_t cols) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      sheet.cells.append(row, col, model::Cell{row == 0 ? Value::text_from_str("H" + std::to_string(col))
                                                        : Value::number(row * 0.5 + col)});
    }
  }
  return workbook;
}

void BM_ChartRecommendations_1MCells(benchmark::State& state) {
  Engine engine = engine_with(numbers_book(100'000, 10));
  const JsonValue params = JsonValue::parse(R"({"range":"A1:J100000"})");
  for (auto _ : state) {
    auto result = engine.execute("insert.chartRecommendations", params);
    if (!result || result->empty() || (*result)[0]["label"] != "Line") fail("wrong recommendations");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

// A chart whose source is the whole columns A:C, with 100,000 used rows under a header row.
void BM_SwitchRowColumn_WholeColumns100kRows(benchmark::State& state) {
  model::Workbook workbook = numbers_book(100'001, 3);
  model::Chart chart;
  chart.id = 1;
  chart.source = "Sheet1!A:C";
  chart.by_rows = true;  // the switch turns it to one series per column
  chart.series.push_back(model::Series{.values = "Sheet1!$A:$A"});
  workbook.sheet_mut(0)->charts.push_back(chart);
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params = JsonValue::object();
  for (auto _ : state) {
    auto result = engine.execute("chart.switchRowColumn", params);
    state.PauseTiming();
    if (!result) fail("chart.switchRowColumn refused");
    if (bench::first_sheet(engine).charts[0].series.size() != 3) fail("wrong series");
    if (!engine.execute("edit.undo", JsonValue::object())) fail("edit.undo refused");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}

BENCHMARK(BM_ChartRecommendations_1MCells)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SwitchRowColumn_WholeColumns100kRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tabulon::engine::charts_bench
