// Borders, autofit and merging at their limits: "home.borders" over a rectangle of
// 2,000,000 cells, "home.autofitColumnWidth" over four columns of 100,000 rows, and
// "home.mergeCells" over a block of 1,000,000 stored cells, every one of which it empties.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::format_layout_bench {
namespace {

using bench::doc;
using bench::engine_with;
using bench::fail;
using bench::first_sheet;
using bench::time_command;

const model::Style& style_at(Engine& engine, std::uint32_t row, std::uint32_t col) {
  const model::Workbook& workbook = *doc(engine).workbook;
  return workbook.styles.get(workbook.sheet(0)->style_index_at(row, col));
}

// "all" on A1:T100000 of an empty sheet: every one of the 2,000,000 positions becomes a
// stored cell with its four lines.
void BM_Borders_All(benchmark::State& state) {
  Engine engine = engine_with(model::Workbook());
  const JsonValue params{{"range", "A1:T100000"}, {"preset", "all"}};
  const double nanos = time_command(state, engine, "home.borders", params, [&engine](const JsonValue&) {
    const model::Style& corner = style_at(engine, 99'999, 19);
    return first_sheet(engine).cells.size() == 2'000'000 && corner.borders.right.style == model::BorderStyle::Thin &&
           corner.borders.top.style == model::BorderStyle::Thin &&
           style_at(engine, 100'000, 0).borders.top.style == model::BorderStyle::None;
  });
  const double cells = static_cast<double>(state.iterations()) * 2'000'000.0;
  state.SetItemsProcessed(static_cast<std::int64_t>(cells));
  state.counters["ns_per_cell"] = nanos / cells;
}
BENCHMARK(BM_Borders_All)->Unit(benchmark::kMillisecond)->Iterations(3);

// Columns A to D, 100,000 rows: texts of varying length in A and C, numbers in B and D.
void BM_Autofit_Columns(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::string text = "Item " + std::to_string(row) + std::string(row % 17, 'x');
    sheet.cells.append(row, 0, model::Cell{core::Value::text_from_str(text), nullptr, 0});
    sheet.cells.append(row, 1, model::Cell{core::Value::number(row * 1.25), nullptr, 0});
    sheet.cells.append(row, 2, model::Cell{core::Value::text_from_str(std::to_string(row)), nullptr, 0});
    sheet.cells.append(row, 3, model::Cell{core::Value::number(row), nullptr, 0});
  }
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params{{"cols", "A:D"}};
  const double nanos = time_command(state, engine, "home.autofitColumnWidth", params, [&engine](const JsonValue&) {
    const model::Sheet& fitted = first_sheet(engine);
    // The longest text, "Item 99993" and sixteen x (13.63 ems at 11 points), is 206 wide.
    return fitted.col_width(0) == 206.0f && fitted.col_width(1) > fitted.col_width(3) &&
           fitted.col_width(3) > 8.0f && fitted.col_width(4) == fitted.default_col_width;
  });
  const double cells = static_cast<double>(state.iterations()) * rows * 4.0;
  state.SetItemsProcessed(static_cast<std::int64_t>(cells));
  state.counters["ns_per_cell"] = nanos / cells;
}
BENCHMARK(BM_Autofit_Columns)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A1:J100000 full of numbers merged: 999,999 cells emptied, each a changed cell that the
// recalculation visits.
void BM_Merge_Cells(benchmark::State& state) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) {
      sheet.cells.append(row, col, model::Cell{core::Value::number(row + col), nullptr, 0});
    }
  }
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params{{"range", "A1:J100000"}};
  const double nanos = time_command(state, engine, "home.mergeCells", params, [&engine](const JsonValue&) {
    const model::Sheet& merged = first_sheet(engine);
    return merged.merges.size() == 1 && merged.cells.size() == 1 && merged.value_at(0, 0) == core::Value::number(0);
  });
  const double cells = static_cast<double>(state.iterations()) * 1'000'000.0;
  state.SetItemsProcessed(static_cast<std::int64_t>(cells));
  state.counters["ns_per_cell"] = nanos / cells;
}
BENCHMARK(BM_Merge_Cells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::engine::format_layout_bench
