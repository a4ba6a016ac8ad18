// What-if commands at scale: goal seek on a chain of 10,000 dependent cells, and a 100 by
// 100 two-variable data table over a model of 1,000 cells (10,000 substitutions, each
// recalculating only what depends on the two inputs: 100 or all 1,000 of the model's cells).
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

}  // namespace
}  // namespace tabulon::engine
