// The formulas module at scale: error checking over 5,000,000 stored cells, the dependents
// of a cell read by 100,000 formulas (one formula each, and one filled group), Calculate Now
// over 1,000,000 formulas, and the function catalogue filtered once per keystroke.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/model/formula.hpp"
#include "../support/check.hpp"
#include "bench_support.hpp"

namespace tabulon::engine::formulas_bench {
namespace {

using bench::abort_if;
using core::Value;

JsonValue run(Engine& engine, std::string_view id, JsonValue params) {
  EngineResult<JsonValue> result = engine.execute(id, std::move(params));
  if (!result) bench::fail(result.error().text().c_str());
  return *std::move(result);
}

Engine engine_with(model::Workbook workbook) {
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "bench"));
  return engine;
}

// 5,000,000 stored cells in five columns of 1,000,000 rows: numbers, texts, and one constant
// error per 1,000 rows; 1,000 formulas giving #DIV/0! beside them. 2,000 errors in all, so
// the walk never stops early.
constexpr std::uint32_t kErrorRows = 1'000'000;
constexpr std::size_t kErrorCount = 2'000;

void BM_ErrorChecking_Cells(benchmark::State& state) {
  static Engine engine = [] {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    const Value label = Value::text_from_str("label");
    for (std::uint32_t row = 0; row < kErrorRows; ++row) {
      for (std::uint32_t col = 0; col < 4; ++col) sheet.cells.append(row, col, model::Cell{Value::number(row + col)});
      const Value last = row % 1'000 == 0 ? Value::error(core::CellError::NA) : label;
      sheet.cells.append(row, 4, model::Cell{last});
      if (row % 1'000 == 500) sheet.cells.append(row, 5, model::Cell::from_formula(model::Formula::parse("=1/0")));
    }
    return engine_with(std::move(wb));
  }();
  std::size_t found = 0;
  for (auto _ : state) {
    JsonValue out = run(engine, "formulas.errorChecking", JsonValue::object());
    found = out["errors"].size();
    benchmark::DoNotOptimize(out);
  }
  abort_if(found != kErrorCount, "error cells found");
  state.SetItemsProcessed(state.iterations() * std::int64_t{kErrorRows} * 5);
}
BENCHMARK(BM_ErrorChecking_Cells)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t kReaders = 100'000;

void trace_dependents_of_a1(benchmark::State& state, Engine& engine) {
  std::size_t found = 0;
  for (auto _ : state) {
    JsonValue out = run(engine, "formulas.traceDependents", JsonValue{{"cell", "A1"}});
    found = out.size();
    benchmark::DoNotOptimize(out);
  }
  abort_if(found != kReaders, "dependents of A1");
  state.SetItemsProcessed(state.iterations() * kReaders);
}

// A1 read by 100,000 formulas of their own (no group: each is a different formula).
void BM_TraceDependents_SeparateFormulas(benchmark::State& state) {
  static Engine engine = [] {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    sheet.put_value(0, 0, Value::number(1));
    for (std::uint32_t row = 0; row < kReaders; ++row) {
      sheet.set_cell(row, 1, model::Cell::from_formula(model::Formula::parse("=$A$1+" + std::to_string(row))));
    }
    return engine_with(std::move(wb));
  }();
  trace_dependents_of_a1(state, engine);
}
BENCHMARK(BM_TraceDependents_SeparateFormulas)->Unit(benchmark::kMillisecond);

// A1 read by a filled column of 100,000 formulas, kept as one group.
void BM_TraceDependents_FilledGroup(benchmark::State& state) {
  static Engine engine = [] {
    Engine e;
    e.new_workbook();
    run(e, "cell.set", JsonValue{{"cell", "A1"}, {"value", 1}});
    run(e, "range.fill", JsonValue{{"range", "B1:B100000"}, {"input", "=$A$1*ROW()"}});
    return e;
  }();
  trace_dependents_of_a1(state, engine);
}
BENCHMARK(BM_TraceDependents_FilledGroup)->Unit(benchmark::kMillisecond);

// 1,000,000 formulas (a filled column reading the numbers beside it), recalculated whole.
void BM_CalculateNow_Formulas(benchmark::State& state) {
  static Engine engine = [] {
    Engine e;
    e.new_workbook();
    run(e, "range.fill", JsonValue{{"range", "A1:A1000000"}, {"input", "2"}});
    // A filled formula is written for the active cell, as typing it there would.
    run(e, "selection.set", JsonValue{{"range", "B1"}});
    run(e, "range.fill", JsonValue{{"range", "B1:B1000000"}, {"input", "=A1*3"}});
    return e;
  }();
  std::size_t cells = 0;
  for (auto _ : state) cells = run(engine, "formulas.calculateNow", JsonValue::object())["cells"].get<std::size_t>();
  abort_if(cells != 1'000'000, "formula cells recalculated");
  abort_if(engine.documents[0].workbook->sheet(0)->value_at(999'999, 1).as_number() != 6, "B1000000");
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_CalculateNow_Formulas)->Unit(benchmark::kMillisecond);

// A search box typed into: one listing per keystroke of "vlookup", then cleared.
void BM_FunctionCatalog_FilterPerKeystroke(benchmark::State& state) {
  Engine engine;
  const std::string typed = "vlookup";
  std::vector<double> nanos;
  std::size_t last = 0;
  for (auto _ : state) {
    for (std::size_t n = 1; n <= typed.size(); ++n) {
      const auto start = std::chrono::steady_clock::now();
      JsonValue out = run(engine, "formulas.functions", JsonValue{{"search", typed.substr(0, n)}});
      nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
      last = out.size();
      benchmark::DoNotOptimize(out);
    }
  }
  abort_if(last != 1, "functions matching vlookup");
  bench::report_percentiles(state, nanos);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typed.size()));
}
BENCHMARK(BM_FunctionCatalog_FilterPerKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::engine::formulas_bench
