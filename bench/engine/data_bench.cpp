// The data commands at scale: sorting 1,000,000 rows of 10 columns by 3 keys, removing the
// duplicates of 1,000,000 rows of 5 columns, splitting 1,000,000 texts into 5 fields each,
// and 10,000 input checks on a workbook of 1,000,000 cells. Each command is undone after its
// iteration, so every iteration starts from the same workbook.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "core/recalc_bridge.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::data_bench {
namespace {

using bench::fail;
using bench::first_sheet;

// Builds large workbooks in memory, runs data commands on them through the engine and fails the
// run when a result is wrong. Most benchmarks hand their command and a check to time_command,
// which leaves the check and the undo out of the time; the validation benchmark keeps its own
// clock around a batch of calls. This row count is also written out as 1000000 in the range texts
// of the commands, so the two must change together.
constexpr std::uint32_t kRows = 1'000'000;


template <class Make>
Engine engine_with(std::uint32_t rows, std::uint32_t cols, Make make) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    // Calls make row by row and left to right. Callers that draw random numbers inside make rely
    // on this order, with their fixed seed, to get the same workbook on every run.
    for (std::uint32_t col = 0; col < cols; ++col) sheet.cells.append(row, col, make(row, col));
  }
  return bench::engine_with(std::move(workbook));
}

model::Cell number_cell(double x) { return model::Cell{core::Value::number(x), nullptr, 0}; }

// Times the command as `bench::time_command` does and reports milliseconds per command.
template <class Check>
void time_command(benchmark::State& state, Engine& engine, std::string_view id, const JsonValue& params,
                  Check check) {
  // The helper returns the sum over all iterations, so 4.5e9 ns over 3 iterations is reported as
  // 1500 ms per command.
  const double nanos = bench::time_command(state, engine, id, params, check);
  state.counters["ms_per_command"] = nanos / 1e6 / static_cast<double>(state.iterations());
}

void BM_Data_Sort_1Mx10_3Keys(benchmark::State& state) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> small(0, 99);
  Engine engine = engine_with(kRows, 10, [&](std::uint32_t row, std::uint32_t col) {
    // The three key columns hold 0 to 99, so rows often tie on the first key and the later keys
    // matter. The other seven columns hold the original row number.
    return number_cell(col < 3 ? small(gen) : row);
  });
  const JsonValue params = JsonValue::parse(
      R"({"range":"A1:J1000000","header":false,"keys":[{"column":"A"},{"column":"B","order":"desc"},{"column":"C"}]})");
  time_command(state, engine, "data.sort", params, [&](const JsonValue&) {
    const model::Sheet& sheet = first_sheet(engine);
    // Samples neighbouring rows 997 apart, about a thousand pairs, and compares them on the first
    // key only; the cell count below shows that the sort lost no cells.
    for (std::uint32_t row = 1; row < kRows; row += 997) {
      if (sheet.value_at(row - 1, 0).as_number() > sheet.value_at(row, 0).as_number()) return false;
    }
    return sheet.cells.size() == std::size_t{kRows} * 10;
  });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
// A fixed count stops the library from calling the function again and again to find one, which
// would rebuild the ten million cells each time.
BENCHMARK(BM_Data_Sort_1Mx10_3Keys)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same sort beside 100,000 formulas on another sheet that do not read the block, and
// one that does: only that one recalculates, and the graph is not rebuilt.
void BM_Data_Sort_1Mx10_3Keys_BesideFormulas(benchmark::State& state) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> small(0, 99);
  model::Workbook workbook;
  model::Sheet& data = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) data.cells.append(row, col, number_cell(col < 3 ? small(gen) : row));
  }
  if (!workbook.insert_sheet(1, "Sums")) fail("insert sheet");
  // Fetched after the insert, since index 1 does not exist before it.
  model::Sheet& sums = *workbook.sheet_mut(1);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    sums.cells.append(row, 0, number_cell(row));
    // The reference names no sheet, so it reads column A of the formula's own sheet and the sort
    // of Sheet1 leaves it alone.
    sums.cells.append(row, 1, model::Cell::from_formula(model::Formula::parse("=A" + std::to_string(row + 1) + "*2")));
  }
  // The one formula that reads the sorted block: its first ten rows, in key column A and
  // row-number column D.
  sums.cells.append(0, 2, model::Cell::from_formula(model::Formula::parse("=SUMPRODUCT(Sheet1!A1:A10,Sheet1!D1:D10)")));
  Engine engine = bench::engine_with(std::move(workbook));
  const JsonValue params = JsonValue::parse(
      R"({"range":"A1:J1000000","header":false,"keys":[{"column":"A"},{"column":"B","order":"desc"},{"column":"C"}]})");
  std::size_t computed = 0;
  time_command(state, engine, "data.sort", params, [&](const JsonValue&) {
    // The check runs before the undo, so this is the count left by the sort and not by the undo.
    // It is kept outside the lambda for the counter below, which shows the last iteration.
    computed = engine.documents[engine.active].calc->graph.last_formula_count;
    const model::Sheet& sheet = first_sheet(engine);
    double expected = 0;
    for (std::uint32_t row = 0; row < 10; ++row) expected += sheet.value_at(row, 0).as_number() * sheet.value_at(row, 3).as_number();
    // Exact equality holds because every product is a whole number and ten of them, each at most
    // 99 * 999,999, stay below 1e9, which a double stores exactly.
    return engine.documents[engine.active].workbook->sheet(1)->value_at(0, 2).as_number() == expected;
  });
  state.counters["formulas_computed"] = static_cast<double>(computed);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_Data_Sort_1Mx10_3Keys_BesideFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Data_RemoveDuplicates_1Mx5(benchmark::State& state) {
  // Every other row repeats the row before it, so half the rows go.
  Engine engine = engine_with(kRows, 5, [](std::uint32_t row, std::uint32_t col) {
    // Integer division makes pairs: rows 6 and 7 both give 15, 16, 17, 18 and "Item 3", so they
    // match in all five columns.
    return col == 4 ? model::Cell{core::Value::text_from_str("Item " + std::to_string(row / 2)), nullptr, 0}
                    : number_cell(row / 2 * 5 + col);
  });
  const JsonValue params = JsonValue::parse(R"({"range":"A1:E1000000","header":false})");
  time_command(state, engine, "data.removeDuplicates", params, [](const JsonValue& result) {
    // Compares the whole result object, so a missing or additional member fails as well as a wrong
    // count.
    return result == JsonValue{{"removed", kRows / 2}, {"remaining", kRows / 2}};
  });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_Data_RemoveDuplicates_1Mx5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Data_TextToColumns_1Mx5(benchmark::State& state) {
  Engine engine = engine_with(kRows, 1, [](std::uint32_t row, std::uint32_t) {
    const std::string n = std::to_string(row);
    // Row 7 gives "name7,7,x,2.5,TRUE", which splits into A to E; B to E start out empty.
    return model::Cell{core::Value::text_from_str("name" + n + "," + n + ",x,2.5,TRUE"), nullptr, 0};
  });
  const JsonValue params = JsonValue::parse(R"({"range":"A1:A1000000","delimiters":[","]})");
  time_command(state, engine, "data.textToColumns", params, [&](const JsonValue&) {
    const model::Sheet& sheet = first_sheet(engine);
    // Checks that fields become typed values and not just text: B1000000 must be the number
    // 999,999 and E6 a boolean.
    return sheet.value_at(kRows - 1, 1).as_number() == kRows - 1 && sheet.value_at(5, 4).is_bool();
  });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}
BENCHMARK(BM_Data_TextToColumns_1Mx5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Data_Validate_10000Calls(benchmark::State& state) {
  Engine engine = engine_with(kRows, 1, [](std::uint32_t row, std::uint32_t) { return number_cell(row % 100); });
  // The rule is set once, outside the timing, and stays in place for all the checks.
  if (!engine.execute("data.validation",
                      JsonValue::parse(R"({"range":"A1:A1000000","type":"whole","formula1":"1","formula2":"50"})"))) {
    fail("data.validation refused");
  }
  double nanos = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int rejected = 0;
    for (int i = 0; i < 10'000; ++i) {
      // The step of 97 spreads the calls over the column; the last one, i = 9999, reads A969904,
      // still inside the validated range. Building the parameters is part of the measured time.
      JsonValue params{{"cell", "A" + std::to_string(i * 97 + 1)}, {"input", std::to_string(i % 100)}};
      auto result = engine.execute("data.validate", std::move(params));
      if (!result) fail("data.validate refused");
      // A refused command is an error, while ok = false is a valid verdict on the input and is
      // only counted.
      if (!(*result)["ok"].get<bool>()) ++rejected;
    }
    nanos += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Each run of 100 inputs goes from 0 to 99. With 1 to 50 accepted, 0 and 51 to 99 are
    // rejected, which is 50 per hundred and 5,000 in all.
    if (rejected != 10'000 / 100 * 50) fail("data.validate judged wrongly");
  }
  state.counters["ms_per_10000"] = nanos / 1e6 / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000);
}
BENCHMARK(BM_Data_Validate_10000Calls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::engine::data_bench
