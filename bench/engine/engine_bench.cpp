// The engine's per-command overhead and the cost of a single-cell edit in a large
// workbook: time per command (median and p99), bytes allocated per edit (the copies the
// edit makes) and the memory 100 undoable edits keep alive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

using bench::report_percentiles;

// Ignores both arguments and returns an empty value, so the time BM_Execute_NoOp takes around
// "bench.noop" is what execute itself costs.
EngineResult<JsonValue> run_noop(Engine&, const JsonValue&) { return JsonValue(); }

// Parameters of "bench.set". The member names matter only to the table in record_spec, which ties
// each one to its JSON key.
struct SetParams {
  std::uint32_t sheet = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  double value = 0;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SetParams;
    // The table is a function-local static because the method returns a reference into it; it is
    // built on the first call and kept for later ones. A new field also needs its own param entry
    // here.
    static const jsonbook::RecordTable table("SetParams", {param<&P::sheet>("sheet"), param<&P::row>("row"),
                                                           param<&P::col>("col"), param<&P::value>("value")});
    return table.spec();
  }
};

// Writes "value" at ("sheet", "row", "col").
EngineResult<JsonValue> run_set(Engine& engine, const JsonValue& params) {
  TB_TRY(const SetParams p, read_params<SetParams>(params));
  const std::size_t sheet = p.sheet;
  const std::uint32_t row = p.row;
  const std::uint32_t col = p.col;
  const double x = p.value;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // The write goes through sheet_make_mut because the sheet's handle may be shared with an
    // earlier state of the workbook. The copies this causes are what the byte counters of the edit
    // benchmarks measure.
    model::sheet_make_mut(txn.workbook.sheets[sheet]).put_value(row, col, core::Value::number(x));
    txn.changed.push_back({sheet, row, col});
    return JsonValue();
  });
}

void register_bench_commands() {
  // The initializer of a function-local static runs once, so the commands are registered a single
  // time although several benchmarks call this function and the library may enter a benchmark
  // function repeatedly.
  static const bool kDone = [] {
    register_extra_commands({
        {"bench.noop", "No-op", {}, "{}", always_enabled, run_noop, false, false},
        {"bench.set", "Set", {}, "{sheet, row, col, value}", enabled_when_workbook_open, run_set,
         true, true},
    });
    return true;
  }();
  (void)kDone;
}

// One document holding `sheets` sheets of `rows` x 10 numbers.
Engine make_engine(std::size_t sheets, std::uint32_t rows) {
  model::Workbook workbook;
  // Counting starts at 1 because a new Workbook already holds one sheet: for sheets = 10 the loop
  // adds nine.
  for (std::size_t s = 1; s < sheets; ++s) workbook.sheets.emplace_back(model::Sheet(workbook.unused_sheet_name()));
  for (auto& handle : workbook.sheets) {
    model::Sheet& sheet = model::sheet_make_mut(handle);
    for (std::uint32_t row = 0; row < rows; ++row) {
      // The cell at row 3, column 4 holds 7. No starting value is negative, so the -1.0 that
      // BM_Edit_SingleCell writes differs from what make_engine stored.
      for (std::uint32_t col = 0; col < 10; ++col) sheet.put_value(row, col, core::Value::number(row + col));
    }
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  return engine;
}

void BM_Execute_NoOp(benchmark::State& state) {
  register_bench_commands();
  Engine engine = make_engine(1, 1);
  std::vector<double> nanos;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("bench.noop", JsonValue());
    // The clock is read while the argument is evaluated, before push_back runs, so growth of the
    // vector stays out of the sample. It does count in the library's own mean, as does the check
    // below.
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    if (!result) std::abort();
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  report_percentiles(state, nanos);
}
BENCHMARK(BM_Execute_NoOp);

// A single-cell undoable edit in 1,000,000 cells: range(0) sheets of 1,000,000 / range(0) rows.
void BM_Edit_SingleCell(benchmark::State& state) {
  register_bench_commands();
  const auto sheets = static_cast<std::size_t>(state.range(0));
  // The total stays at 1,000,000 cells whatever the sheet count: one sheet gets 100,000 rows, ten
  // sheets get 10,000 each. Differences between the cases therefore come from how the cells are
  // split.
  const auto rows = static_cast<std::uint32_t>(1'000'000 / 10 / sheets);
  Engine engine = make_engine(sheets, rows);
  std::vector<double> nanos;
  std::uint64_t allocated = 0;
  std::uint64_t edits = 0;
  for (auto _ : state) {
    // 7919 shares no factor with 100,000 or 10,000, so a row comes up again only after `rows`
    // edits. With 100,000 rows the first edits hit rows 0, 7919 and 15838, which keeps them from
    // gathering in one region of the sheet.
    const std::uint32_t row = static_cast<std::uint32_t>((edits * 7919) % rows);
    const std::size_t sheet = edits % sheets;
    // Built before the byte count and the clock are read, then moved into execute, so making the
    // parameters is charged to neither figure.
    JsonValue params{{"sheet", sheet}, {"row", row}, {"col", edits % 10}, {"value", -1.0}};
    const std::uint64_t before = bench::allocated_bytes();
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute("bench.set", std::move(params));
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    allocated += bench::allocated_bytes() - before;
    ++edits;
    // edits has already been incremented, so the column just written is (edits - 1) % 10: after
    // the third edit, edits is 3 and column 2 is read. row and sheet were computed before the
    // increment and still name the edited cell.
    if (!result || engine.documents[0].workbook->sheet(sheet)->value_at(row, 0 + (edits - 1) % 10).as_number() != -1.0) {
      std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_allocated_per_edit"] = static_cast<double>(allocated) / static_cast<double>(edits);
  report_percentiles(state, nanos);
}
BENCHMARK(BM_Edit_SingleCell)->Arg(1)->Arg(10)->ArgNames({"sheets"})->Unit(benchmark::kMicrosecond);

// Memory 100 undoable edits keep alive, per edit, against one workbook record, one sheet
// record and one band of 64 rows.
void BM_Edit_UndoMemory(benchmark::State& state) {
  register_bench_commands();
  const auto sheets = static_cast<std::size_t>(state.range(0));
  const auto rows = static_cast<std::uint32_t>(1'000'000 / 10 / sheets);
  double retained_per_edit = 0;
  double band_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = make_engine(sheets, rows);
    // Done before live_before is read below, so anything this assignment allocates is not counted
    // as retained by the edits.
    engine.documents[0].saved = engine.documents[0].workbook;
    // Bytes of one band: a copy of a shared band, measured alone.
    {
      model::Workbook probe = *engine.documents[0].workbook;
      // Read after the probe workbook was copied, so the difference holds only what the first
      // write to the probe allocates. The probe is freed at the end of this block, before the
      // baseline for the 100 edits is taken.
      const std::int64_t live_before = bench::live_bytes();
      model::sheet_make_mut(probe.sheets[0]).put_value(0, 0, core::Value::number(1));
      band_bytes = static_cast<double>(bench::live_bytes() - live_before);
    }
    const std::int64_t live_before = bench::live_bytes();
    state.ResumeTiming();
    for (std::uint64_t edit = 0; edit < 100; ++edit) {
      // Consecutive edits of one sheet land hundreds of rows or more apart, well over one band of
      // 64 rows, so neighbouring edits do not share a band.
      JsonValue params{{"sheet", edit % sheets}, {"row", (edit * 7919) % rows}, {"col", edit % 10}, {"value", 1.5}};
      if (!engine.execute("bench.set", std::move(params))) std::abort();
    }
    state.PauseTiming();
    // The division by 100 below holds only if each edit left its own undo entry; a merged or
    // dropped entry would distort the figure, so the run aborts.
    if (engine.documents[0].undo.size() != 100) std::abort();
    retained_per_edit = static_cast<double>(bench::live_bytes() - live_before) / 100.0;
    state.ResumeTiming();
  }
  state.counters["retained_bytes_per_edit"] = retained_per_edit;
  state.counters["sheet_copy_with_one_band_bytes"] = band_bytes;
  // sizeof covers the record itself, not the memory its members point to.
  state.counters["workbook_record_bytes"] = static_cast<double>(sizeof(model::Workbook));
}
BENCHMARK(BM_Edit_UndoMemory)->Arg(1)->Arg(10)->ArgNames({"sheets"})->Unit(benchmark::kMillisecond)->Iterations(3);

// The chain K(r) = K(r-1)+A(r)*B(r)/1000 over range(0) rows, edited at its first input by
// "cell.set": time per edit (every link recomputed) and the bytes each undo entry keeps;
// then the time of one undo.
void BM_Edit_ChainFirstInput(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t row = 0; row < rows; ++row) {
    sheet.put_value(row, 0, core::Value::number(1));
    sheet.put_value(row, 1, core::Value::number(1000));
    const std::string r = std::to_string(row + 1);
    // row counts from 0 and cell names from 1, so std::to_string(row) names the row above: row 1
    // gives "=K1+A2*B2/1000". With A = 1 and B = 1000 each link adds 1, so the chain ends at the
    // number of rows.
    const std::string text = row == 0 ? "=A1*B1/1000" : "=K" + std::to_string(row) + "+A" + r + "*B" + r + "/1000";
    sheet.set_cell(row, 10, model::Cell::from_formula(model::Formula::parse(text)));
  }
  Engine engine;
  engine.add_document(Document(std::move(workbook), std::nullopt, "Book1"));
  constexpr int kEdits = 10;
  double retained = 0;
  double undo_nanos = 0;
  std::vector<double> nanos;
  for (auto _ : state) {
    state.PauseTiming();
    // Drops the entries of the previous iteration, including the redo entry its undo left, before
    // the baseline is read; otherwise freeing them later would lower the retained figure.
    engine.documents[0].undo.clear();
    engine.documents[0].redo.clear();
    const std::int64_t live_before = bench::live_bytes();
    state.ResumeTiming();
    for (int edit = 0; edit < kEdits; ++edit) {
      const auto start = std::chrono::steady_clock::now();
      // The inputs run from 2 to 11, so each edit changes A1, which is 1 at first and 10 after an
      // earlier iteration's undo.
      if (!engine.execute("cell.set", JsonValue{{"cell", "A1"}, {"input", std::to_string(edit + 2)}})) std::abort();
      nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    retained = static_cast<double>(bench::live_bytes() - live_before) / kEdits;
    const double last = engine.documents[0].workbook->sheet(0)->value_at(rows - 1, 10).as_number();
    // A1 is now 11 and the other rows - 1 links add 1 each: for 100,000 rows the end is 100,010.
    // This proves that the last edit reached the end of the chain.
    if (last != rows + kEdits) std::abort();
    const auto start = std::chrono::steady_clock::now();
    // Timed by hand while the library's timer is paused, so undo shows only in undo_ns, which
    // keeps the last iteration's value. Afterwards A1 is 10 and the end of the chain is one lower.
    if (!engine.execute("edit.undo", JsonValue::object())) std::abort();
    undo_nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (engine.documents[0].workbook->sheet(0)->value_at(rows - 1, 10).as_number() != rows + kEdits - 1) std::abort();
    state.ResumeTiming();
  }
  state.counters["retained_bytes_per_edit"] = retained;
  state.counters["undo_ns"] = undo_nanos;
  report_percentiles(state, nanos);
}
BENCHMARK(BM_Edit_ChainFirstInput)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace tabulon::engine
