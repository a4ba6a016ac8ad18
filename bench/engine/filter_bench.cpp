// Filters and outlines at scale: an AutoFilter over 1,000,000 rows with a 1,000-entry value
// list, a wildcard condition and a top-percent criterion; the filter menu's list of
// 1,000,000 rows; grouping 1,000,000 rows and listing their groups; and subtotals of
// 1,000, 10,000 and 100,000 rows in runs of 10.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "helpers/autofilter.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/filter_lists.hpp"

namespace tabulon::engine::filter_bench {
namespace {

using bench::fail;
using bench::first_sheet;

constexpr std::uint32_t kRows = 1'000'000;

model::Cell text_cell(std::string text) { return model::Cell{core::Value::text_from_string(std::move(text)), nullptr, 0}; }
model::Cell number_cell(double x) { return model::Cell{core::Value::number(x), nullptr, 0}; }

// A header row and 1,000,000 data rows: A a text of 2,000 kinds, B a word, C a number.
model::Workbook filter_book() {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.cells.append(0, 0, text_cell("Item"));
  sheet.cells.append(0, 1, text_cell("Word"));
  sheet.cells.append(0, 2, text_cell("N"));
  for (std::uint32_t row = 1; row <= kRows; ++row) {
    sheet.cells.append(row, 0, text_cell("Item " + std::to_string(row % 2000)));
    sheet.cells.append(row, 1, text_cell(row % 3 == 0 ? "apricot" : "banana"));
    sheet.cells.append(row, 2, number_cell(row % 1000));
  }
  model::AutoFilter filter{core::RangeRef{{0, 0}, {kRows, 2}}, {}};
  sheet.autofilter = filter;
  return workbook;
}

void BM_ApplyAutofilter_1M(benchmark::State& state) {
  model::Workbook book = filter_book();
  model::FilterCriterion::Values values;
  for (int n = 0; n < 1000; ++n) values.values.push_back("item " + std::to_string(n * 2));
  model::FilterCriterion::Custom wildcard;
  wildcard.a = {"=", "a*"};
  wildcard.and_ = true;
  auto& criteria = book.sheet_mut(0)->autofilter->criteria;
  criteria.emplace_back(0, model::FilterCriterion{values});
  criteria.emplace_back(1, model::FilterCriterion{wildcard});
  criteria.emplace_back(2, model::FilterCriterion{model::FilterCriterion::Top10{false, true, 50}});
  std::size_t hidden = 0;
  std::optional<model::Workbook> copy;
  for (auto _ : state) {
    copy.emplace(book);
    apply_autofilter(*copy, 0);
    state.PauseTiming();
    hidden = 0;
    for (const auto& [row, info] : copy->sheet(0)->rows) hidden += info.hidden ? 1 : 0;
    copy.reset();  // the 900,000 row records go outside the timing
    state.ResumeTiming();
  }
  // Even items, every third row, the upper half of 0..999: 1 in 12 rows stay.
  if (kRows - hidden != kRows / 12 + 1 && kRows - hidden != kRows / 12) fail("wrong rows kept");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_ApplyAutofilter_1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterItems_1M(benchmark::State& state) {
  const model::Workbook book = filter_book();
  std::size_t items = 0;
  for (auto _ : state) {
    items = autofilter_column_items(book, 0, 0).size();
    benchmark::DoNotOptimize(items);
  }
  if (items != 2000) fail("wrong item count");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_FilterItems_1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Group_1M(benchmark::State& state) {
  Engine engine = bench::engine_with(model::Workbook{});
  const JsonValue params = JsonValue::parse(R"({"rows":"2:1000001"})");
  const double nanos = bench::time_command(state, engine, "data.group", params, [&](const JsonValue&) {
    return first_sheet(engine).rows.size() == kRows;
  });
  state.counters["ms_per_command"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Group_1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OutlineGroups_1M(benchmark::State& state) {
  model::LineMap lines;
  // Groups of 10 rows at level 2 inside groups of 100 at level 1, each closed by a summary row.
  for (std::uint32_t row = 0; row < kRows; ++row) {
    lines[row].outline = static_cast<std::uint8_t>(row % 100 == 99 ? 0 : (row % 10 == 9 ? 1 : 2));
  }
  std::size_t groups = 0;
  for (auto _ : state) {
    groups = outline_groups(lines).size();
    benchmark::DoNotOptimize(groups);
  }
  if (groups == 0) fail("no groups");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_OutlineGroups_1M)->Unit(benchmark::kMillisecond)->Iterations(10);

// Subtotals of `rows` data rows in runs of 10: the total rows go in as one edit, so the
// time grows with the rows, not with the square of the groups.
void BM_Subtotal(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.cells.append(0, 0, text_cell("Key"));
  sheet.cells.append(0, 1, text_cell("N"));
  for (std::uint32_t row = 1; row <= rows; ++row) {
    sheet.cells.append(row, 0, text_cell("K" + std::to_string((row - 1) / 10)));
    sheet.cells.append(row, 1, number_cell(row));
  }
  Engine engine = bench::engine_with(std::move(workbook));
  const JsonValue params = JsonValue{{"range", "A1:B" + std::to_string(rows + 1)}, {"columns", JsonValue::array({"B"})}};
  const double nanos = bench::time_command(state, engine, "data.subtotal", params, [&](const JsonValue& result) {
    return result == JsonValue{{"groups", rows / 10}};
  });
  state.counters["ms_per_command"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Subtotal)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tabulon::engine::filter_bench
