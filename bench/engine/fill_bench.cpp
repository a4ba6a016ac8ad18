// The fill commands at scale, each one command timed with its recalculation: "edit.autoFill"
// continuing a series down a million rows, "edit.fillDown" over five million cells (numbers,
// texts and relative formulas), and "edit.flashFill" over a block of a million rows. Each
// reports ns per written cell; every run is checked and undone before the next.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::fill_bench {
namespace {

using bench::engine_with;
using bench::fail;
using bench::first_sheet;
using core::Value;


// Times one command per iteration; `check` sees the sheet after it, then it is undone.
template <class Check>
void run_fill(benchmark::State& state, Engine& engine, std::string_view id, const JsonValue& params,
              std::uint64_t written, Check check) {
  double nanos = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute(id, params);
    nanos +=
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("the fill was refused");
    check(first_sheet(engine));
    if (!engine.execute("edit.undo", JsonValue::object())) fail("edit.undo refused");
    state.ResumeTiming();
  }
  const double cells = static_cast<double>(state.iterations()) * static_cast<double>(written);
  state.SetItemsProcessed(static_cast<std::int64_t>(cells));
  state.counters["ns_per_cell"] = nanos / cells;
}

// Seeds 1 and 3 in A1:A2, dragged down to row range(0).
void BM_AutoFill_Series(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  workbook.sheet_mut(0)->put_value(0, 0, Value::number(1));
  workbook.sheet_mut(0)->put_value(1, 0, Value::number(3));
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params{{"source", "A1:A2"}, {"target", "A1:A" + std::to_string(rows)}};
  run_fill(state, engine, "edit.autoFill", params, rows - 2, [rows](const model::Sheet& filled) {
    if (filled.value_at(rows - 1, 0) != Value::number(2.0 * rows - 1))
      fail("the series ends on the wrong number");
  });
}
BENCHMARK(BM_AutoFill_Series)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Row 1 of A:E (a number, a text, two relative formulas and an absolute one) filled down to
// range(0) / 5 rows; F holds the formulas' inputs.
void BM_FillDown(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  const auto rows = static_cast<std::uint32_t>(cells / 5);
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, Value::number(7));
  sheet.put_value(0, 1, Value::text_from_str("kept"));
  sheet.set_cell(0, 2, model::Cell::from_formula(model::Formula::parse("=F1*2")));
  sheet.set_cell(0, 3, model::Cell::from_formula(model::Formula::parse("=C1+A1")));
  sheet.set_cell(0, 4, model::Cell::from_formula(model::Formula::parse("=$A$1+1")));
  for (std::uint32_t row = 0; row < rows; ++row) sheet.put_value(row, 5, Value::number(row));
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params{{"range", "A1:E" + std::to_string(rows)}};
  run_fill(state, engine, "edit.fillDown", params, cells - 5, [rows](const model::Sheet& filled) {
    const std::uint32_t last = rows - 1;
    if (filled.value_at(last, 0) != Value::number(7) ||
        filled.value_at(last, 1) != Value::text_from_str("kept") ||
        filled.value_at(last, 2) != Value::number(2.0 * last) ||
        filled.value_at(last, 3) != Value::number(2.0 * last + 7) ||
        filled.value_at(last, 4) != Value::number(8)) {
      fail("the last filled row holds the wrong values");
    }
  });
}
BENCHMARK(BM_FillDown)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// range(0) names "First{i} Last{i}" in A, the example "L0, F." in B1; Flash Fill from B2.
void BM_FlashFill(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    sheet.put_value(
        row, 0,
        Value::text_from_string("first" + std::to_string(row) + " Last" + std::to_string(row)));
  }
  sheet.put_value(0, 1, Value::text_from_str("LAST0, F."));
  Engine engine = engine_with(std::move(workbook));
  const JsonValue params{{"range", "B2"}};
  run_fill(state, engine, "edit.flashFill", params, rows - 1, [rows](const model::Sheet& filled) {
    const std::string last = std::to_string(rows - 1);
    if (filled.value_at(rows - 1, 1) != Value::text_from_string("LAST" + last + ", F.")) {
      fail("Flash Fill wrote the wrong text");
    }
  });
}
BENCHMARK(BM_FlashFill)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::engine::fill_bench
