// What-if commands at scale: goal seek on a chain of 10,000 dependent cells, and a 100 by
// 100 two-variable data table over a model of 1,000 cells (10,000 substitutions, each
// recalculating only what depends on the two inputs: 100 or all 1,000 of the model's cells).
// The advanced filter over 1,000,000 rows, consolidation by labels of 255 sources of 1,000 by
// 10 cells, and a forecast sheet over 10,000 points with its first recalculation.
// Each run is undone outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

void put_formula(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
}

void BM_GoalSeekChain(benchmark::State& state) {
  // A1 changing; A2 = A1+1, …, A10001 = A10000+1; an unrelated block of 10,000 constants in C.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.put_value(0, 0, core::Value::number(1));
  for (std::uint32_t r = 1; r <= 10'000; ++r) put_formula(sheet, r, 0, "=A" + std::to_string(r) + "+1");
  for (std::uint32_t r = 0; r < 10'000; ++r) sheet.put_value(r, 2, core::Value::number(r));
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = {{"set", "A10001"}, {"to", 25'000}, {"changing", "A1"}};
  const double nanos = bench::time_command(state, engine, "data.goalSeek", params, [](const JsonValue& r) {
    return r["converged"].get<bool>() && r["value"].get<double>() > 14'999 && r["value"].get<double>() < 15'001;
  });
  state.counters["ms_per_seek"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GoalSeekChain)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DataTableTwoVariable(benchmark::State& state) {
  // Inputs B1 and B2; a model of 1,000 formulas in column D, of which the first `range(0)`
  // form a chain over the inputs and the rest a chain over the constant C1; the table in
  // F1:DB101 with its corner on the last cell that depends on the inputs.
  const auto dependent = static_cast<std::uint32_t>(state.range(0));
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.put_value(0, 1, core::Value::number(1));
  sheet.put_value(1, 1, core::Value::number(1));
  sheet.put_value(0, 2, core::Value::number(3));
  put_formula(sheet, 0, 3, "=B1*B2");
  put_formula(sheet, dependent, 3, "=C1*2");
  for (std::uint32_t r = 1; r < 1'000; ++r) {
    if (r == dependent) continue;
    const std::string above = "D" + std::to_string(r);
    put_formula(sheet, r, 3, r > dependent ? "=" + above + "+C1" : r % 2 == 1 ? "=" + above + "+B1" : "=" + above + "*0.5+B2");
  }
  put_formula(sheet, 0, 5, "=D" + std::to_string(dependent));
  for (std::uint32_t k = 1; k <= 100; ++k) {
    sheet.put_value(0, 5 + k, core::Value::number(k));
    sheet.put_value(k, 5, core::Value::number(k * 0.5));
  }
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = {{"range", "F1:DB101"}, {"rowInput", "B1"}, {"columnInput", "B2"}};
  const double nanos = bench::time_command(state, engine, "data.dataTable", params,
                                           [](const JsonValue& r) { return r["cells"].get<int>() == 10'000; });
  state.counters["ms_per_table"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
// Whole-model dependence takes tens of seconds a table: one run each.
BENCHMARK(BM_DataTableTwoVariable)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AdvancedFilterMillionRows(benchmark::State& state) {
  // Name, Amount, Region over 1,000,000 data rows; three criteria rows (OR'ed).
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  const char* names[] = {"apple", "banana", "cherry", "date", "elder", "fig", "grape", "honeydew"};
  const char* regions[] = {"East", "West", "North", "South"};
  sheet.put_value(0, 0, core::Value::text_from_str("Name"));
  sheet.put_value(0, 1, core::Value::text_from_str("Amount"));
  sheet.put_value(0, 2, core::Value::text_from_str("Region"));
  for (std::uint32_t r = 1; r <= 1'000'000; ++r) {
    sheet.put_value(r, 0, core::Value::text_from_str(names[r % 8]));
    sheet.put_value(r, 1, core::Value::number((r * 7919) % 1000));
    sheet.put_value(r, 2, core::Value::text_from_str(regions[(r / 3) % 4]));
  }
  const char* criteria[4][2] = {{"Region", "Amount"}, {"East", ">900"}, {"", "<5"}, {"West", "=500"}};
  for (std::uint32_t r = 0; r < 4; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      if (*criteria[r][c] != 0) sheet.put_value(r, 5 + c, core::Value::text_from_str(criteria[r][c]));
    }
  }
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = {{"range", "A1:C1000001"}, {"criteria", "F1:G4"}};
  const double nanos = bench::time_command(state, engine, "data.advancedFilter", params, [](const JsonValue& r) {
    return r["matched"].get<std::uint64_t>() > 0 && r["hiddenRows"].get<std::uint64_t>() > 900'000;
  });
  state.counters["ms_per_filter"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AdvancedFilterMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConsolidateByLabels(benchmark::State& state) {
  // 255 blocks of 1,000 rows by 10 columns stacked down one sheet, each with a label row and
  // a label column: the same 999 items in every block, each block in another order.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  JsonValue sources = JsonValue::array();
  for (std::uint32_t b = 0; b < 255; ++b) {
    const std::uint32_t top = b * 1'000;
    for (std::uint32_t c = 1; c < 10; ++c) sheet.put_value(top, c, core::Value::text_from_string("Q" + std::to_string(c)));
    for (std::uint32_t r = 1; r < 1'000; ++r) {
      sheet.put_value(top + r, 0, core::Value::text_from_string("Item" + std::to_string((r + b * 37) % 999)));
      for (std::uint32_t c = 1; c < 10; ++c) sheet.put_value(top + r, c, core::Value::number(r + c));
    }
    sources.push_back("A" + std::to_string(top + 1) + ":J" + std::to_string(top + 1'000));
  }
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = {{"sources", sources}, {"destination", "L1"}, {"topRow", true}, {"leftColumn", true}};
  const double nanos = bench::time_command(state, engine, "data.consolidate", params,
                                           [](const JsonValue& r) { return r["columns"].get<int>() == 9 && r["rows"].get<int>() == 999; });
  state.counters["ms_per_consolidate"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConsolidateByLabels)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ForecastSheet10kPoints(benchmark::State& state) {
  // A daily series with a weekly season; the command plans, builds and recalculates the sheet.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.put_value(0, 0, core::Value::text_from_str("Day"));
  sheet.put_value(0, 1, core::Value::text_from_str("Sales"));
  for (std::uint32_t r = 1; r <= 10'000; ++r) {
    sheet.put_value(r, 0, core::Value::number(40'000 + r));
    sheet.put_value(r, 1, core::Value::number(100 + r * 0.01 + (r % 7) * 3.0));
  }
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = {{"range", "A1:B10001"}};
  const double nanos = bench::time_command(state, engine, "data.forecastSheet", params,
                                           [](const JsonValue& r) { return r["periods"].get<int>() == 50; });
  state.counters["ms_per_sheet"] = nanos / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ForecastSheet10kPoints)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tabulon::engine
