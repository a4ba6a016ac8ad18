// Copy, cut, paste, clear and the format painter at scale: a copy of 2,000,000 cells (text
// capped, record shared), a paste of 1,000,000 cells, a cut moved with 100,000 formulas that
// depend on it, clearAll over whole columns, and the painter over 2,000,000 cells.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "../support/check.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::clipboard_bench {
namespace {

using bench::doc;
using bench::fail;
using bench::first_sheet;
using core::Value;


// Numbers in columns A and B over `rows` rows; with `formulas`, column D holds "=A{n}*2"
// for the first `formulas` rows.
Engine engine_with_numbers(std::uint32_t rows, std::uint32_t formulas = 0) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    // Row n holds n in A and -n in B, so a single value tells a check both the row and the column
    // it came from.
    sheet.cells.append(row, 0, model::Cell{Value::number(row + 1.0)});
    sheet.cells.append(row, 1, model::Cell{Value::number(-(row + 1.0))});
    // Column C stays empty, and cells are still appended in rising column order within the row. A
    // formula count above the row count adds no further rows.
    if (row < formulas) {
      sheet.cells.append(row, 3,
                         model::Cell::from_formula(model::Formula::parse("=A" + std::to_string(row + 1) + "*2")));
    }
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  doc(engine).selection = Selection::single(core::CellRef{0, 0});
  return engine;
}

JsonValue params(std::initializer_list<std::pair<const char*, JsonValue>> members) {
  JsonValue out = JsonValue::object();
  // The elements of an initializer list are const, so each value is copied; if a key is repeated,
  // the last value wins.
  for (const auto& [key, value] : members) out[key] = value;
  return out;
}

void run_or_fail(Engine& engine, const char* id, JsonValue p) {
  if (!engine.execute(id, std::move(p))) fail(id);
}

void BM_Copy_2M(benchmark::State& state) {
  Engine engine = engine_with_numbers(1'000'000);
  for (auto _ : state) run_or_fail(engine, "edit.copy", params({{"range", "A1:B1000000"}}));
  // Looks at the clipboard left by the last copy: 2 columns of 1,000,000 rows.
  if (!engine.clipboard || engine.clipboard->block.cell_count() != 2'000'000) fail("copy recorded the wrong block");
}
BENCHMARK(BM_Copy_2M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Paste_1M(benchmark::State& state) {
  Engine engine = engine_with_numbers(500'000);
  // The copy is made once, before the loop, so only the paste is timed.
  run_or_fail(engine, "edit.copy", params({{"range", "A1:B500000"}}));
  for (auto _ : state) run_or_fail(engine, "edit.pasteSpecial", params({{"at", "E1"}}));
  // Pasting A:B at E1 fills E:F, so F500000, which is row 499'999 and column 5 from zero, must
  // hold the -500,000 of B500000.
  if (first_sheet(engine).value_at(499'999, 5) != Value::number(-500'000.0)) fail("paste wrote the wrong value");
}
BENCHMARK(BM_Paste_1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CutMove_100kDependents(benchmark::State& state) {
  Engine engine = engine_with_numbers(100'000, 100'000);
  // Cut and paste are timed as one move. Nothing is undone, so column A has been moved away after
  // one pass, and the single iteration set below keeps the input valid.
  for (auto _ : state) {
    run_or_fail(engine, "edit.cut", params({{"range", "A1:A100000"}}));
    run_or_fail(engine, "edit.paste", params({{"at", "G1"}}));
  }
  const std::optional<model::Cell> moved = first_sheet(engine).cell(99'999, 3);
  // D100000 began as =A100000*2. With A moved to G its reference must follow, and the stored text
  // carries no equals sign.
  if (!moved || !moved->formula || moved->formula->text != "G100000*2") fail("dependent formulas did not follow");
}
BENCHMARK(BM_CutMove_100kDependents)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClearAll_WholeColumns(benchmark::State& state) {
  Engine engine = engine_with_numbers(1'000'000);
  for (auto _ : state) run_or_fail(engine, "edit.clearAll", params({{"range", "A:B"}}));
  // The workbook has data in A and B only, so clearing both columns must leave the sheet with no
  // cells at all.
  if (!first_sheet(engine).cells.empty()) fail("clearAll left cells");
}
BENCHMARK(BM_ClearAll_WholeColumns)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Painter_2M(benchmark::State& state) {
  // Just ten rows hold data, so nearly all of the 2,000,000 painted cells start out empty.
  Engine engine = engine_with_numbers(10);
  run_or_fail(engine, "edit.formatPainter", params({{"sticky", true}}));
  for (auto _ : state) run_or_fail(engine, "edit.formatPainter", params({{"apply", "A1:B1000000"}}));
}
BENCHMARK(BM_Painter_2M)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tabulon::engine::clipboard_bench
