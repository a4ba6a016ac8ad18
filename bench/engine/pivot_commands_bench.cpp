// The pivot field commands end to end on a 100,000-row source: each command's parse, target,
// transaction copy, record edit, source check, report placement and commit. And the memory
// that 1,000 addField/removeField pairs leave: undo entries share the untouched source sheet,
// so it stays flat once the history is full. Then the suggestions for a 1,000,000-row source
// and the refresh of 20 reports of 10,000-row sources in one command.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {
namespace {

using core::Value;

// Data!A1:E(rows + 1): Region (10 texts), Rep (1,000 texts), Sales, Units, Cost; a PivotTable
// of Sales by Region on Sheet1.
Engine engine_with_pivot(std::uint32_t rows = 100'000) {
  model::Workbook book;
  model::Sheet& data = model::sheet_make_mut(book.sheets[0]);
  data.name = "Data";
  const char* headers[] = {"Region", "Rep", "Sales", "Units", "Cost"};
  for (std::uint32_t col = 0; col < 5; ++col) data.put_value(0, col, Value::text_from_str(headers[col]));
  for (std::uint32_t row = 1; row <= rows; ++row) {
    data.put_value(row, 0, Value::text_from_str("Region " + std::to_string(row % 10)));
    data.put_value(row, 1, Value::text_from_str("Rep " + std::to_string(row % 1000)));
    data.put_value(row, 2, Value::number(row % 97));
    data.put_value(row, 3, Value::number(row % 7));
    data.put_value(row, 4, Value::number(row % 13));
  }
  Engine engine = bench::engine_with(std::move(book));
  bench::run_or_fail(engine, "insert.pivotTable",
                     R"({"source":"Data!A1:E)" + std::to_string(rows + 1) + R"(","rows":"Region","values":"Sales"})");
  return engine;
}

// One command timed, then its inverse run untimed, so every round starts alike.
void time_pair(benchmark::State& state, const char* id, const char* params, const char* undo_id,
               const char* undo_params) {
  Engine engine = engine_with_pivot();
  std::vector<double> nanos;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bench::run_or_fail(engine, id, params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    bench::run_or_fail(engine, undo_id, undo_params);
    state.ResumeTiming();
  }
  bench::report_percentiles(state, nanos);
}

void BM_PivotAddField_100kRows(benchmark::State& state) {
  time_pair(state, "pivot.addField", R"({"field":"Units","area":"values"})", "pivot.removeField",
            R"({"field":"Sum of Units","area":"values"})");
}
void BM_PivotRemoveField_100kRows(benchmark::State& state) {
  time_pair(state, "pivot.removeField", R"({"field":"Region"})", "pivot.addField",
            R"({"field":"Region","area":"rows","position":0})");
}
void BM_PivotMoveField_100kRows(benchmark::State& state) {
  time_pair(state, "pivot.moveField", R"({"field":"Region","from":"rows","to":"columns"})", "pivot.moveField",
            R"({"field":"Region","from":"columns","to":"rows"})");
}
void BM_PivotValueSettings_100kRows(benchmark::State& state) {
  time_pair(state, "pivot.valueSettings", R"({"func":"average"})", "pivot.valueSettings", R"({"func":"sum"})");
}
void BM_PivotCalculatedField_100kRows(benchmark::State& state) {
  time_pair(state, "pivot.calculatedField", R"({"name":"Margin","formula":"=Sales-Cost"})", "pivot.calculatedField",
            R"({"name":"Margin","delete":true})");
}

// Live heap bytes after 1,000 more addField/removeField pairs than it took to fill the undo
// history, on a 10,000-row source: the growth counter stays near zero when undo entries
// share the unchanged sheets. The action log, which keeps its own bounded list of the
// commands, is emptied before each count.
void BM_PivotAddRemove_1000Pairs_Memory(benchmark::State& state) {
  for (auto _ : state) {
    Engine engine = engine_with_pivot(10'000);
    const auto pair = [&] {
      bench::run_or_fail(engine, "pivot.addField", R"({"field":"Rep","area":"rows"})");
      bench::run_or_fail(engine, "pivot.removeField", R"({"field":"Rep","area":"rows"})");
    };
    for (std::size_t i = 0; i < kMaxUndoEntries; ++i) pair();
    engine.action_log.clear();
    const std::int64_t full = bench::live_bytes();
    for (int i = 0; i < 1000; ++i) pair();
    engine.action_log.clear();
    state.counters["growth_bytes"] = static_cast<double>(bench::live_bytes() - full);
    state.counters["history_bytes"] = static_cast<double>(full);
  }
}

// Data!A1:D1000001: Region (10 texts), Product (100 texts), Date (dated day numbers), Sales.
void BM_RecommendedPivotTables_1MRows(benchmark::State& state) {
  constexpr std::uint32_t kRows = 1'000'000;
  model::Workbook book;
  model::Sheet& data = model::sheet_make_mut(book.sheets[0]);
  data.name = "Data";
  const char* headers[] = {"Region", "Product", "Date", "Sales"};
  for (std::uint32_t col = 0; col < 4; ++col) data.put_value(0, col, Value::text_from_str(headers[col]));
  std::vector<Value> regions, products;
  for (int i = 0; i < 10; ++i) regions.push_back(Value::text_from_str("Region " + std::to_string(i)));
  for (int i = 0; i < 100; ++i) products.push_back(Value::text_from_str("Product " + std::to_string(i)));
  model::Style dated;
  dated.num_fmt = model::make_format_code("yyyy-mm-dd");
  const std::uint32_t date_style = book.styles.intern(dated);
  for (std::uint32_t row = 1; row <= kRows; ++row) {
    data.put_value(row, 0, regions[row % 10]);
    data.put_value(row, 1, products[row % 100]);
    data.put_value(row, 2, Value::number(45000 + row % 730));
    data.set_style_at(row, 2, date_style);
    data.put_value(row, 3, Value::number(row % 97));
  }
  Engine engine = bench::engine_with(std::move(book));
  const JsonValue params = JsonValue::parse(R"({"source":"Data!A1:D1000001"})");
  std::vector<double> nanos;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("insert.recommendedPivotTables", params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (!result || (*result)["suggestions"].size() != 5) bench::fail("insert.recommendedPivotTables gave a wrong result");
  }
  bench::report_percentiles(state, nanos);
}

// Twenty PivotTables down Sheet1, each over its own 10,000-row block of Data, all refreshed by
// one data.refreshAll; the reports keep their size, so every round rewrites all twenty.
void BM_RefreshAll_20Reports_10kRows(benchmark::State& state) {
  constexpr std::uint32_t kRows = 10'000;
  constexpr std::uint32_t kReports = 20;
  model::Workbook book;
  model::Sheet& data = model::sheet_make_mut(book.sheets[0]);
  data.name = "Data";
  for (std::uint32_t block = 0; block < kReports; ++block) {
    const std::uint32_t left = block * 4;
    const char* headers[] = {"Region", "Rep", "Sales", "Units"};
    for (std::uint32_t col = 0; col < 4; ++col) data.put_value(0, left + col, Value::text_from_str(headers[col]));
    for (std::uint32_t row = 1; row <= kRows; ++row) {
      data.put_value(row, left, Value::text_from_str("Region " + std::to_string(row % 10)));
      data.put_value(row, left + 1, Value::text_from_str("Rep " + std::to_string(row % 50)));
      data.put_value(row, left + 2, Value::number(row % 97 + block));
      data.put_value(row, left + 3, Value::number(row % 7));
    }
  }
  (void)book.insert_sheet(1, "Sheet1");
  Engine engine = bench::engine_with(std::move(book));
  for (std::uint32_t block = 0; block < kReports; ++block) {
    const std::string first = core::column_letters(block * 4);
    const std::string last = core::column_letters(block * 4 + 3);
    bench::run_or_fail(engine, "insert.pivotTable",
                       R"({"source":"Data!)" + first + "1:" + last + std::to_string(kRows + 1) +
                           R"(","destination":"Sheet1!A)" + std::to_string(block * 20 + 1) +
                           R"(","rows":"Region","columns":"Units","values":["Sales","Units"]})");
  }
  const JsonValue params = JsonValue::object();
  std::vector<double> nanos;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("data.refreshAll", params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (!result || (*result)["refreshed"] != kReports) bench::fail("data.refreshAll gave a wrong result");
  }
  bench::report_percentiles(state, nanos);
}

BENCHMARK(BM_PivotAddField_100kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotRemoveField_100kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotMoveField_100kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotValueSettings_100kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotCalculatedField_100kRows)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PivotAddRemove_1000Pairs_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecommendedPivotTables_1MRows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefreshAll_20Reports_10kRows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace tabulon::engine
