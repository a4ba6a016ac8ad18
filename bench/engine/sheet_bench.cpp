// Structural edits at scale: a row (and 64 rows, which move bands whole) inserted at row 2
// above 1,000,000 cells of which 100,000 are formulas (time, peak memory, cell bands and
// column blocks copied), 1,000 separate row spans deleted in one command, a sheet renamed
// under 1,000,000 formulas that name it, and a copy of a 1,000,000-cell sheet (its bands
// shared, not copied).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::sheet_bench {
namespace {

using bench::fail;
using core::Value;

Document& doc(Engine& engine) { return engine.documents[engine.active]; }

// 100,000 rows: nine columns of numbers and, in column J, "=A{n}+B{n}".
model::Workbook million_cells() {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 9; ++col) sheet.cells.append(row, col, model::Cell{Value::number(row + col)});
    const std::string n = std::to_string(row + 1);
    sheet.cells.append(row, 9, model::Cell::from_formula(model::Formula::parse("=A" + n + "+B" + n)));
  }
  return workbook;
}

using bench::engine_with;
using bench::run_or_fail;

// Bands of the sheet now that were not in the sheet before: copied or new.
std::size_t bands_copied(const model::Sheet& before, const model::Sheet& after) {
  std::set<const model::Band*> old;
  for (const model::BandSlot& slot : before.cells.bands()) old.insert(slot.band.get());
  std::size_t copied = 0;
  for (const model::BandSlot& slot : after.cells.bands()) copied += old.contains(slot.band.get()) ? 0 : 1;
  return copied;
}

// Column input blocks of the sheet now that were not in the sheet before: copied or new.
std::size_t blocks_copied(const model::Sheet& before, const model::Sheet& after) {
  std::set<const model::ColumnInputs*> old;
  for (const model::BandSlot& slot : before.cells.bands()) {
    for (const model::BandColumn& column : slot.band->columns()) old.insert(column.inputs.get());
  }
  std::size_t copied = 0;
  for (const model::BandSlot& slot : after.cells.bands()) {
    for (const model::BandColumn& column : slot.band->columns()) copied += old.contains(column.inputs.get()) ? 0 : 1;
  }
  return copied;
}

// Rows inserted at row 2 (1, or 64: then the bands below the first move whole). Every band
// holds a formula whose text changes, so every band is copied; with 64 rows the nine columns
// of numbers in each keep their blocks.
void BM_InsertRow_1MCells_100kFormulas(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const std::string json = R"({"rows":"2:)" + std::to_string(rows + 1) + R"("})";
  Engine engine = engine_with(million_cells());
  std::size_t copied = 0;
  std::size_t blocks = 0;
  std::int64_t peak = 0;
  for (auto _ : state) {
    const WorkbookPtr before = doc(engine).workbook;
    const std::int64_t base = bench::restart_peak();
    run_or_fail(engine, "home.insertRows", json);
    peak = bench::peak_live_bytes() - base;
    copied = bands_copied(*before->sheet(0), *doc(engine).workbook->sheet(0));
    blocks = blocks_copied(*before->sheet(0), *doc(engine).workbook->sheet(0));
    state.PauseTiming();
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  state.counters["bands_copied"] = static_cast<double>(copied);
  state.counters["blocks_copied"] = static_cast<double>(blocks);
  state.counters["bands"] = static_cast<double>(doc(engine).workbook->sheet(0)->cells.bands().size());
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  run_or_fail(engine, "home.insertRows", json);
  const std::optional<model::Cell> last = doc(engine).workbook->sheet(0)->cell(99'999 + rows, 9);
  const std::string n = std::to_string(100'000 + rows);
  if (!last || !last->formula || last->formula->text != "A" + n + "+B" + n) fail("formulas did not follow the rows");
}
BENCHMARK(BM_InsertRow_1MCells_100kFormulas)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Delete_1000Spans(benchmark::State& state) {
  Engine engine = engine_with(million_cells());
  std::string rows;
  for (std::uint32_t i = 0; i < 1'000; ++i) rows += (i ? "," : "") + std::to_string(i * 100 + 2) + ":" + std::to_string(i * 100 + 2);
  const std::string json = R"({"rows":")" + rows + R"("})";
  for (auto _ : state) {
    run_or_fail(engine, "home.deleteRows", json);
    state.PauseTiming();
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  run_or_fail(engine, "home.deleteRows", json);
  if (doc(engine).workbook->sheet(0)->cells.size() != 1'000'000 - 10'000) fail("wrong number of cells left");
}
BENCHMARK(BM_Delete_1000Spans)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Rename_1MReferencingFormulas(benchmark::State& state) {
  model::Workbook workbook;
  (void)workbook.rename_sheet(0, "Data");
  if (!workbook.insert_sheet(1, "Sums")) fail("insert sheet");
  model::Sheet& sums = *workbook.sheet_mut(1);
  for (std::uint32_t row = 0; row < 100'000; ++row) {
    for (std::uint32_t col = 0; col < 10; ++col) {
      const std::string ref = core::column_letters(col) + std::to_string(row + 1);
      sums.cells.append(row, col, model::Cell::from_formula(model::Formula::parse("=Data!" + ref + "+1")));
    }
  }
  Engine engine = engine_with(std::move(workbook));
  bool flip = false;
  for (auto _ : state) {
    run_or_fail(engine, "sheet.rename", flip ? R"({"sheet":0,"name":"Data"})" : R"({"sheet":0,"name":"My Data"})");
    flip = !flip;
  }
  const std::optional<model::Cell> cell = doc(engine).workbook->sheet(1)->cell(99'999, 9);
  if (!cell || !cell->formula || cell->formula->text.find("Data!J100000") == std::string::npos) fail("rename missed a formula");
}
BENCHMARK(BM_Rename_1MReferencingFormulas)->Unit(benchmark::kMillisecond)->Iterations(2);

// The usual case: a rename that 10 formulas follow, beside 1,000,000 cells and 100,000
// formulas that do not name the sheet and are not recalculated.
void BM_Rename_10Of100kFormulas(benchmark::State& state) {
  model::Workbook workbook = million_cells();
  if (!workbook.insert_sheet(1, "Data")) fail("insert sheet");
  model::Sheet& sums = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < 10; ++row) {
    sums.cells.set(row, 12, model::Cell::from_formula(model::Formula::parse("=Data!A" + std::to_string(row + 1) + "+1")));
  }
  Engine engine = engine_with(std::move(workbook));
  bool flip = false;
  for (auto _ : state) {
    run_or_fail(engine, "sheet.rename", flip ? R"({"sheet":1,"name":"Data"})" : R"({"sheet":1,"name":"My Data"})");
    flip = !flip;
  }
  const std::optional<model::Cell> cell = doc(engine).workbook->sheet(0)->cell(9, 12);
  if (!cell || !cell->formula || cell->formula->text.find("Data!A10") == std::string::npos) fail("rename missed a formula");
}
BENCHMARK(BM_Rename_10Of100kFormulas)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CopySheet_1MCells(benchmark::State& state) {
  Engine engine = engine_with(million_cells());
  std::size_t copied = 0;
  for (auto _ : state) {
    run_or_fail(engine, "sheet.move", R"({"sheet":0,"to":1,"copy":true})");
    const model::Workbook& book = *doc(engine).workbook;
    copied = bands_copied(*book.sheet(0), *book.sheet(1));
    state.PauseTiming();
    run_or_fail(engine, "edit.undo", "{}");
    state.ResumeTiming();
  }
  state.counters["bands_copied"] = static_cast<double>(copied);
}
BENCHMARK(BM_CopySheet_1MCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::engine::sheet_bench
