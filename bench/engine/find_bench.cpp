// Selection and search at scale: Go To Special over a 4,000,000-cell selection, Ctrl+arrow
// jumps down a column of 1,000,000 rows, and find and replace-all over 1,000,000 cells
// (milliseconds per command).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "../support/check.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

using bench::fail;
using core::Value;

// The literals below rest on this value: the range A1:D1000000, the expected cells A1000000 and
// B1000000, the counts in kCounts, the find result and the text "thing 1000000". Change them
// together.
constexpr std::uint32_t kRows = 1'000'000;

// Returns a reference into the engine, so the `reset` lambdas that assign to its selection change
// engine state directly, without running a command.
Document& doc(Engine& engine) { return engine.documents[engine.active]; }

double millis_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Engine engine_with(model::Workbook workbook) {
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  return engine;
}

// Runs the command once per iteration, timed alone; `reset` runs untimed before each.
template <class Reset, class Check>
void time_command(benchmark::State& state, Engine& engine, std::string_view id, const JsonValue& params, Reset reset,
                  Check check) {
  double millis = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    // `execute` is given an rvalue, so each iteration hands it a fresh copy of the parameters,
    // made while the timer is paused.
    JsonValue given = params;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute(id, std::move(given));
    // Stopped before the result is checked, so the counter covers `execute` alone. The library's
    // own time also takes in the destruction of `result` and `given`, which happens after
    // ResumeTiming at the end of the loop body.
    millis += millis_since(start);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail("the command was refused");
    check(*result);
    state.ResumeTiming();
  }
  state.counters["ms_per_command"] = millis / static_cast<double>(state.iterations());
}

// A1:D1000000: numbers in A and C, a text in every second row of B, D empty.
Engine mixed_block() {
  model::Workbook workbook;
  model::CellStore& cells = workbook.sheet_mut(0)->cells;
  const Value label = Value::text_from_str("label");
  for (std::uint32_t row = 0; row < kRows; ++row) {
    cells.append(row, 0, model::Cell{Value::number(row), nullptr, 0});
    if (row % 2 == 0) cells.append(row, 1, model::Cell{label, nullptr, 0});
    // The factor -1.0 makes this a double product; negating the unsigned `row` itself would wrap
    // to a large positive number.
    cells.append(row, 2, model::Cell{Value::number(-1.0 * row), nullptr, 0});
  }
  return engine_with(std::move(workbook));
}

// range(0): 0 constants, 1 blanks, 2 text.
void BM_GoToSpecial_FourMillionCells(benchmark::State& state) {
  static const char* const kKinds[] = {"constants", "blanks", "text"};
  // Same order as kKinds. A and C give 1,000,000 numbers each and B 500,000 texts, so 2,500,000
  // constants; the other 1,500,000 of the 4,000,000 selected cells are blank: half of B and all of
  // D.
  static const std::uint64_t kCounts[] = {2'500'000, 1'500'000, 500'000};
  const auto kind = static_cast<std::size_t>(state.range(0));
  Engine engine = mixed_block();
  state.SetLabel(kKinds[kind]);
  time_command(
      state, engine, "edit.goToSpecial", JsonValue{{"kind", kKinds[kind]}},
      [&] { doc(engine).selection.ranges = {*core::RangeRef::parse_a1("A1:D1000000")}; },
      [&](const JsonValue& result) {
        if (result["count"] != kCounts[kind]) fail("goToSpecial counted the wrong cells");
      });
}
BENCHMARK(BM_GoToSpecial_FourMillionCells)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// range(0): 0 along a full column from A1 to A1000000; 1 across an empty column to the
// one value at its end; 2 from the bottom of the sheet up to that value.
void BM_SelectionMove_JumpMillionRows(benchmark::State& state) {
  model::Workbook workbook;
  model::CellStore& cells = workbook.sheet_mut(0)->cells;
  for (std::uint32_t row = 0; row < kRows; ++row) cells.append(row, 0, model::Cell{Value::number(row), nullptr, 0});
  // Row index 999,999 is B1000000, the only value in column B and so the landing cell of both case
  // 1 (downwards) and case 2 (upwards).
  cells.set(kRows - 1, 1, model::Cell{Value::number(1), nullptr, 0});
  Engine engine = engine_with(std::move(workbook));
  const auto which = state.range(0);
  const core::CellRef from = which == 0 ? core::CellRef{0, 0} : which == 1 ? core::CellRef{0, 1} : core::CellRef{core::kLastRow, 1};
  const std::string expected = which == 0 ? "A1000000" : "B1000000";
  time_command(
      state, engine, "selection.move", JsonValue{{"dr", which == 2 ? -1 : 1}, {"jump", true}},
      [&] { doc(engine).selection = Selection::single(from); },
      [&](const JsonValue& result) {
        if (result["active"] != expected) fail("the jump landed on the wrong cell");
      });
}
BENCHMARK(BM_SelectionMove_JumpMillionRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A1:A1000000 hold "item 1", "item 2", ...
Engine text_column() {
  model::Workbook workbook;
  model::CellStore& cells = workbook.sheet_mut(0)->cells;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    cells.append(row, 0, model::Cell{Value::text_from_str("Item " + std::to_string(row + 1)), nullptr, 0});
  }
  return engine_with(std::move(workbook));
}

void BM_Find_MillionCells(benchmark::State& state) {
  Engine engine = text_column();
  time_command(
      state, engine, "edit.find", JsonValue{{"what", "item 99999?"}}, [&] { doc(engine).selection = Selection::single({}); },
      [&](const JsonValue& result) {
        // "?" stands for exactly one character, so the matches are "Item 999990" to "Item 999999",
        // ten in all, while "Item 99999" is too short. The number in each text is its row's A1
        // number, hence A999990. The stored texts have a capital I, so the count also depends on
        // matching without regard to case.
        if (result["count"] != 10 || result["cell"] != "A999990") fail("find picked the wrong cell");
      });
}
BENCHMARK(BM_Find_MillionCells)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_MillionCells(benchmark::State& state) {
  Engine engine = text_column();
  // Taken before any command runs, as the mark by which `reset` tells whether a replacement is
  // still in place.
  const WorkbookPtr original = doc(engine).workbook;
  time_command(
      state, engine, "edit.replace", JsonValue{{"what", "item"}, {"with", "thing"}},
      [&] {
        // The first iteration finds the original snapshot and skips the undo; each later one first
        // undoes the previous replacement. Without this, "item" would no longer occur in the
        // column and the count would fail. The last replacement stays in place.
        if (!same_snapshot(doc(engine).workbook, original) && !engine.execute("edit.undo", JsonValue::object())) {
          fail("edit.undo refused");
        }
      },
      [&](const JsonValue& result) {
        // Each cell holds "Item" once, so the count of replacements equals the count of rows.
        if (result["replaced"] != kRows) fail("replace counted the wrong cells");
        if (doc(engine).workbook->sheet(0)->value_at(kRows - 1, 0) != Value::text_from_str("thing 1000000")) {
          fail("replace wrote the wrong text");
        }
      });
}
BENCHMARK(BM_ReplaceAll_MillionCells)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine
