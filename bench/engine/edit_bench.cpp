// Cell entry by command at scale: "range.fill" of relative formulas and its undo (ns per
// formula cell, bytes per filled cell), and a long run of "cell.set" on one document
// (time per command, median and p99, and the memory the run keeps with the undo list
// capped at 100 entries).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/formula.hpp"
#include "../support/check.hpp"

namespace tabulon::engine {
namespace {

using bench::fail;

using core::Value;

double nanos_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

Document& doc(Engine& engine) { return engine.documents[engine.active]; }
const model::Sheet& first_sheet(Engine& engine) { return *doc(engine).workbook->sheet(0); }

// One document whose columns C and D hold `rows` numbers (C = row + 1, D = -(row + 1)),
// the inputs of the filled formulas, with A1 active.
Engine engine_with_inputs(std::uint32_t rows) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    sheet.put_value(row, 2, Value::number(row + 1.0));
    sheet.put_value(row, 3, Value::number(-(row + 1.0)));
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  doc(engine).selection = Selection::single(core::CellRef{0, 0});
  return engine;
}

// "=C1*2" over A1:B{rows}: every cell moves the reference by its own offset from A1.
JsonValue fill_params(std::uint32_t rows) {
  JsonValue params = JsonValue::object();
  params["range"] = "A1:B" + std::to_string(rows);
  params["input"] = "=C1*2";
  return params;
}

bool formula_is(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  const std::optional<model::Cell> cell = sheet.cell(row, col);
  return cell.has_value() && cell->formula && cell->formula->text == text;
}

void check_filled(Engine& engine, std::uint32_t rows) {
  const model::Sheet& sheet = first_sheet(engine);
  const std::string last = std::to_string(rows);
  if (!formula_is(sheet, 0, 0, "C1*2") || !formula_is(sheet, rows - 1, 1, "D" + last + "*2")) {
    fail("range.fill wrote the wrong formula text");
  }
  if (sheet.value_at(0, 0) != Value::number(2) || sheet.value_at(rows - 1, 1) != Value::number(-2.0 * rows) ||
      sheet.value_at(rows / 2, 0) != Value::number(2.0 * (rows / 2 + 1))) {
    fail("filled formulas hold the wrong values");
  }
}

// Undo must give back the snapshot from before the fill: columns A and B empty again.
void check_undone(Engine& engine, const WorkbookPtr& before, std::uint32_t rows) {
  const model::Sheet& sheet = first_sheet(engine);
  const auto used = sheet.used_range();
  if (!same_snapshot(doc(engine).workbook, before) || !used || used->start.col != 2 ||
      sheet.cell(0, 0).has_value() || sheet.cell(rows - 1, 1).has_value() || !sheet.value_at(rows / 2, 0).is_empty()) {
    fail("edit.undo did not restore the sheet as it was before the fill");
  }
}

// Fills range(0) formula cells (two columns) in one command.
void BM_RangeFill_RelativeFormulas(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  const auto rows = static_cast<std::uint32_t>(cells / 2);
  Engine engine = engine_with_inputs(rows);
  double nanos = 0;
  double kept_bytes = 0;
  for (auto _ : state) {
    const WorkbookPtr before = doc(engine).workbook;
    JsonValue params = fill_params(rows);
    const std::int64_t live_before = bench::live_bytes();
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("range.fill", std::move(params));
    nanos += nanos_since(start);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("range.fill refused");
    kept_bytes += static_cast<double>(bench::live_bytes() - live_before);
    check_filled(engine, rows);
    if (!engine.execute("edit.undo", JsonValue::object())) fail("edit.undo refused");
    check_undone(engine, before, rows);
    state.ResumeTiming();
  }
  const double filled = static_cast<double>(state.iterations()) * static_cast<double>(cells);
  state.SetItemsProcessed(static_cast<std::int64_t>(filled));
  state.counters["ns_per_cell"] = nanos / filled;
  state.counters["kept_bytes_per_cell"] = kept_bytes / filled;
}
BENCHMARK(BM_RangeFill_RelativeFormulas)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Undoes a fill of range(0) formula cells: the earlier snapshot and its calculation state
// come back.
void BM_RangeFill_Undo(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  const auto rows = static_cast<std::uint32_t>(cells / 2);
  Engine engine = engine_with_inputs(rows);
  double nanos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const WorkbookPtr before = doc(engine).workbook;
    if (!engine.execute("range.fill", fill_params(rows))) fail("range.fill refused");
    check_filled(engine, rows);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("edit.undo", JsonValue::object());
    nanos += nanos_since(start);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("edit.undo refused");
    check_undone(engine, before, rows);
    state.ResumeTiming();
  }
  const double undone = static_cast<double>(state.iterations()) * static_cast<double>(cells);
  state.SetItemsProcessed(static_cast<std::int64_t>(undone));
  state.counters["ns_per_cell"] = nanos / undone;
}
BENCHMARK(BM_RangeFill_Undo)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Block writes of plain numbers: "range.fill" of range(0) cells over 1000 columns, and
// "range.setValues" of a range(0) x range(0) square. Each written block is searched once for
// spills it may unblock, so the time grows with the cells written only.
template <class MakeParams, class Check>
void run_block_write(benchmark::State& state, std::string_view id, std::uint64_t cells, MakeParams make_params,
                     Check wrote_right) {
  Engine engine = engine_with_inputs(1);
  double nanos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    JsonValue params = make_params();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute(id, std::move(params));
    nanos += nanos_since(start);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("the block write was refused");
    if (!wrote_right(first_sheet(engine))) fail("the block write left the wrong number");
    if (!engine.execute("edit.undo", JsonValue::object())) fail("edit.undo refused");
    state.ResumeTiming();
  }
  const double written = static_cast<double>(state.iterations()) * static_cast<double>(cells);
  state.SetItemsProcessed(static_cast<std::int64_t>(written));
  state.counters["ns_per_cell"] = nanos / written;
}

void BM_RangeFill_Numbers(benchmark::State& state) {
  const auto cells = static_cast<std::uint64_t>(state.range(0));
  const auto rows = static_cast<std::uint32_t>(cells / 1000);
  run_block_write(
      state, "range.fill", cells,
      [rows] { return JsonValue{{"range", "A1:ALL" + std::to_string(rows)}, {"input", "7"}}; },
      [rows](const model::Sheet& sheet) { return sheet.value_at(rows - 1, 999) == Value::number(7); });
}
BENCHMARK(BM_RangeFill_Numbers)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RangeSetValues_Square(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  JsonValue values = JsonValue::array();
  for (std::uint32_t row = 0; row < side; ++row) {
    JsonValue items = JsonValue::array();
    for (std::uint32_t col = 0; col < side; ++col) items.push_back(static_cast<double>(row) * side + col);
    values.push_back(std::move(items));
  }
  run_block_write(
      state, "range.setValues", std::uint64_t{side} * side,
      [&values] { return JsonValue{{"range", "E1"}, {"values", values}}; },
      [side](const model::Sheet& sheet) {
        return sheet.value_at(side - 1, side + 3) == Value::number(static_cast<double>(side) * side - 1);
      });
}
BENCHMARK(BM_RangeSetValues_Square)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

// The A1 name of the k-th target cell: ten columns (A to J), row after row.
std::string target_cell(std::uint64_t k) {
  std::string name(1, static_cast<char>('A' + k % 10));
  return name + std::to_string(k / 10 + 1);
}

// range(0) "cell.set" commands typed one after another into range(1) cells, cycling: with
// fewer cells than commands the cells are overwritten and the document stops growing, so
// what the run keeps is the history (100 undo entries, the action log).
void BM_CellSet_Sequence(benchmark::State& state) {
  const auto commands = static_cast<std::uint64_t>(state.range(0));
  const auto cells = static_cast<std::uint64_t>(state.range(1));
  std::vector<double> nanos;
  nanos.reserve(commands);
  double kept_bytes = 0;
  double late_growth = 0;
  double allocated = 0;
  std::optional<Engine> fresh;  // outside the loop, so that tearing it down is not timed
  for (auto _ : state) {
    state.PauseTiming();
    Engine& engine = fresh.emplace();
    engine.new_workbook();
    // One command first, so that what any first command sets up once is not counted.
    if (!engine.execute("cell.set", JsonValue{{"cell", "L1"}, {"input", "0"}})) fail("cell.set refused");
    nanos.clear();
    const std::uint64_t allocated_before = bench::allocated_bytes();
    const std::int64_t live_before = bench::live_bytes();
    std::int64_t live_halfway = live_before;
    state.ResumeTiming();
    for (std::uint64_t i = 0; i < commands; ++i) {
      if (i == commands / 2) live_halfway = bench::live_bytes();
      JsonValue params{{"cell", target_cell(i % cells)}, {"input", std::to_string(i)}};
      const auto start = std::chrono::steady_clock::now();
      auto result = engine.execute("cell.set", std::move(params));
      nanos.push_back(nanos_since(start));
      if (!result) fail("cell.set refused");
      benchmark::DoNotOptimize(result);
    }
    state.PauseTiming();
    const std::int64_t live_after = bench::live_bytes();
    allocated += static_cast<double>(bench::allocated_bytes() - allocated_before);
    kept_bytes += static_cast<double>(live_after - live_before);
    late_growth += static_cast<double>(live_after - live_halfway);
    // The last command's cell holds its number, and the cell before it in the cycle the
    // number typed one command earlier.
    const std::uint64_t last = (commands - 1) % cells;
    const model::Sheet& sheet = first_sheet(engine);
    if (sheet.value_at(static_cast<std::uint32_t>(last / 10), last % 10) != Value::number(commands - 1.0)) {
      fail("cell.set left the wrong value in the last cell");
    }
    const std::uint64_t before_last = (commands - 2) % cells;
    if (sheet.value_at(static_cast<std::uint32_t>(before_last / 10), before_last % 10) !=
        Value::number(commands - 2.0)) {
      fail("cell.set left the wrong value in the cell before the last");
    }
    if (doc(engine).undo.size() != kMaxUndoEntries) fail("the undo list is not at its cap");
    state.counters["action_log_entries"] = static_cast<double>(engine.action_log.size());
    state.ResumeTiming();
  }
  const double run = static_cast<double>(state.iterations()) * static_cast<double>(commands);
  state.SetItemsProcessed(static_cast<std::int64_t>(run));
  state.counters["kept_bytes_per_command"] = kept_bytes / run;
  state.counters["late_kept_bytes_per_command"] = late_growth / (run / 2);
  state.counters["allocated_bytes_per_command"] = allocated / run;
  bench::report_percentiles(state, nanos);
}
BENCHMARK(BM_CellSet_Sequence)
    ->Args({1'000'000, 10'000})
    ->Args({1'000'000, 1'000'000})
    ->ArgNames({"commands", "cells"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tabulon::engine
