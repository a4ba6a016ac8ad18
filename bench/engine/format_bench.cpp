// Formatting at scale: "home.bold" over the block A1:D1000000 (four million cells, each
// stored with its new style) and over the whole columns B:E holding range(0) stored cells
// (one line style per column plus the stored cells). The whole-column cost follows the
// stored cells and their style runs, never the million rows of the columns.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "tabulon/engine/engine.hpp"
#include "../support/check.hpp"

namespace tabulon::engine::format_bench {
namespace {

using bench::fail;

constexpr std::uint32_t kColumnsBtoE = 4;

Document& doc(Engine& engine) { return engine.documents[engine.active]; }
const model::Sheet& first_sheet(Engine& engine) { return *doc(engine).workbook->sheet(0); }

// One document whose columns B to E hold `cells` numbers, row after row from B1.
Engine engine_with_numbers(std::uint64_t cells) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  const auto rows = static_cast<std::uint32_t>(cells / kColumnsBtoE);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 1; col <= kColumnsBtoE; ++col) {
      sheet.cells.append(row, col, model::Cell{core::Value::number(row + col), nullptr, 0});
    }
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  doc(engine).selection = Selection::single(core::CellRef{0, 0});
  return engine;
}

bool bold_at(Engine& engine, std::uint32_t row, std::uint32_t col) {
  const model::Workbook& workbook = *doc(engine).workbook;
  return workbook.styles.get(workbook.sheet(0)->style_index_at(row, col)).font.bold;
}

// Runs "home.bold" with the range once per iteration, checks and undoes it.
template <class Check>
double time_bold(benchmark::State& state, Engine& engine, std::string_view range, Check wrote_right) {
  double nanos = 0;
  for (auto _ : state) {
    JsonValue params{{"range", std::string(range)}, {"on", true}};
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("home.bold", std::move(params));
    nanos += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("home.bold refused");
    if (!wrote_right()) fail("home.bold left a cell without bold, or changed a value");
    if (!engine.execute("edit.undo", JsonValue::object())) fail("edit.undo refused");
    if (bold_at(engine, 0, 1)) fail("edit.undo kept the bold");
    state.ResumeTiming();
  }
  return nanos;
}

void BM_Format_Block(benchmark::State& state) {
  Engine engine = engine_with_numbers(0);
  const double nanos = time_bold(state, engine, "A1:D1000000", [&engine] {
    return bold_at(engine, 0, 0) && bold_at(engine, 999'999, 3) && !bold_at(engine, 1'000'000, 3) &&
           first_sheet(engine).cells.size() == 4'000'000;
  });
  const double cells = static_cast<double>(state.iterations()) * 4'000'000.0;
  state.SetItemsProcessed(static_cast<std::int64_t>(cells));
  state.counters["ns_per_cell"] = nanos / cells;
}
BENCHMARK(BM_Format_Block)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Format_WholeColumns(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  const auto last_row = static_cast<std::uint32_t>(cells / kColumnsBtoE - 1);
  Engine engine = engine_with_numbers(cells);
  const double nanos = time_bold(state, engine, "B:E", [&engine, last_row, cells] {
    const model::Sheet& sheet = first_sheet(engine);
    return bold_at(engine, 0, 1) && bold_at(engine, last_row, 4) && bold_at(engine, 1'048'575, 4) &&
           !bold_at(engine, 0, 0) && sheet.value_at(last_row, 4) == core::Value::number(last_row + 4.0) &&
           sheet.cells.size() == cells;
  });
  const double stored = static_cast<double>(state.iterations()) * static_cast<double>(cells);
  state.SetItemsProcessed(static_cast<std::int64_t>(stored));
  state.counters["ns_per_stored_cell"] = nanos / stored;
}
BENCHMARK(BM_Format_WholeColumns)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::engine::format_bench
