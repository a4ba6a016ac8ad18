// The dependency graph at a million formulas: building it from a workbook of windowed sums,
// the dirty closure of one edit there, the closure of a running total (every formula
// dirty), and the incremental update of one retyped formula.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph/dependency_scan.hpp"
#include "tabulon/calc/dependency_graph.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"

namespace {

using tabulon::calc::CalcGraph;
using tabulon::calc::CellKey;

// Works in every build type, unlike assert, and ends the whole process, so a wrong result never
// leaves a timing behind.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "calc_bench: wrong answer: %s\n", what);
  std::abort();
}

// Column A holds numbers; B(i) = SUM(A(i):A(i+99)) for i = 1..n.
const tabulon::model::Workbook& windowed_sums(std::uint32_t n) {
  // Built once, with the n of the first call; later calls get the same book whatever n they pass.
  // The benchmarks here that use it all pass 1,000,000.
  static tabulon::model::Workbook wb = [n] {
    tabulon::model::Workbook book;
    tabulon::model::CellStore& cells = book.sheets[0].make_mut().cells;
    // The 99 extra rows give the last formula a full window: at row n-1 (0-based) it reads rows
    // n-1 to n+98.
    for (std::uint32_t row = 0; row < n + 99; ++row) {
      cells.set(row, 0, {tabulon::core::Value::number(row), nullptr, 0});
    }
    for (std::uint32_t row = 0; row < n; ++row) {
      // Rows are 0-based in the store and 1-based in the text, so row 0 gives "=SUM(A1:A100)".
      const std::string text =
          "=SUM(A" + std::to_string(row + 1) + ":A" + std::to_string(row + 100) + ")";
      cells.set(row, 1, tabulon::model::Cell::from_formula(tabulon::model::Formula::parse(text)));
    }
    return book;
  }();
  return wb;
}

// Wall time of the measured parts only, for the per-formula figure.
class Stopwatch {
 public:
  void start() { begin_ = std::chrono::steady_clock::now(); }
  // Adds to the running total, so start and stop must come in pairs, one pair per measured part.
  void stop() { total_ += std::chrono::steady_clock::now() - begin_; }
  double nanoseconds() const { return std::chrono::duration<double, std::nano>(total_).count(); }

 private:
  std::chrono::steady_clock::time_point begin_;
  std::chrono::steady_clock::duration total_{};
};

// Spreads the summed time over iterations times formulas: 3 iterations of 1,000,000 formulas in
// 1.5e9 ns give 500 ns per formula.
void report_per_formula(benchmark::State& state, const Stopwatch& watch, double formulas) {
  const double count = static_cast<double>(state.iterations()) * formulas;
  state.SetItemsProcessed(static_cast<std::int64_t>(count));
  state.counters["ns_per_formula"] = watch.nanoseconds() / count;
}

void BM_Graph_BuildWindowedSums(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const tabulon::model::Workbook& wb = windowed_sums(n);
  Stopwatch watch;
  // Declared outside the loop so that the last graph built is still there for the checks after it.
  CalcGraph graph(1);
  for (auto _ : state) {
    state.PauseTiming();
    graph = CalcGraph(1);  // freeing the previous graph is not part of the build
    state.ResumeTiming();
    watch.start();
    tabulon::calc::rebuild_dependency_graph(graph, wb);
    watch.stop();
    benchmark::DoNotOptimize(graph.deps.formula_count());
  }
  check(graph.deps.formula_count() == n, "one record per formula");
  // No window is broken up into per-cell edges, and one column index is enough because every
  // formula reads column A only.
  check(graph.deps.cell_edge_count() == 0 && graph.deps.column_index_count() == 1,
        "ranges stored as intervals");
  report_per_formula(state, watch, n);
}
BENCHMARK(BM_Graph_BuildWindowedSums)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same windowed sums as one formula group: the graph built, and the heap it keeps per
// formula cell.
void BM_Graph_BuildGroupedWindowedSums(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  tabulon::model::Workbook wb;
  tabulon::model::CellStore& cells = wb.sheets[0].make_mut().cells;
  for (std::uint32_t row = 0; row < n + 99; ++row) cells.set(row, 0, {tabulon::core::Value::number(row), nullptr, 0});
  // The group is anchored at {0, 1}, which is B1, and its text is written as seen from there; the
  // member in B52 therefore reads A52:A151.
  const tabulon::model::FormulaPtr group =
      tabulon::model::make_group(tabulon::model::Formula::parse("=SUM(A1:A100)").cached, {0, 1});
  for (std::uint32_t row = 0; row < n; ++row) cells.set(row, 1, {tabulon::core::Value(), group, 0});
  Stopwatch watch;
  CalcGraph graph(1);
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    graph = CalcGraph(1);
    // Read after the old graph is freed, so the difference taken after the build counts only what
    // the new graph holds. Each iteration overwrites the figure, and the last one is reported.
    const auto before = static_cast<double>(mallinfo2().uordblks);
    state.ResumeTiming();
    watch.start();
    tabulon::calc::rebuild_dependency_graph(graph, wb);
    watch.stop();
    state.PauseTiming();
    kept = static_cast<double>(mallinfo2().uordblks) - before;
    state.ResumeTiming();
    benchmark::DoNotOptimize(graph.deps.formula_count());
  }
  check(graph.deps.formula_count() == n, "one record per formula");
  std::vector<CellKey> found;
  graph.dependents_of(0, 150, 0, found);
  // The window at 0-based row r covers r to r+99, so row 150 lies in those of rows 51 to 150,
  // which is 100 formulas. This needs n of at least 151.
  check(found.size() == 100, "A151 feeds B52:B151");
  report_per_formula(state, watch, n);
  state.counters["graph_bytes_per_formula"] = kept / n;
}
BENCHMARK(BM_Graph_BuildGroupedWindowedSums)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Graph_ClosureOfOneEditInWindowedSums(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  CalcGraph graph(1);
  tabulon::calc::rebuild_dependency_graph(graph, windowed_sums(n));
  const std::vector<CellKey> edit = {{0, n / 2, 0}};
  for (auto _ : state) {
    const std::vector<CellKey> closure = tabulon::calc::dirty_closure(graph, edit);
    benchmark::DoNotOptimize(closure.data());
    // The formulas read column A and nothing reads column B, so the closure ends after one step.
    // The count is of formulas; the edited cell is not among them.
    check(closure.size() == 100, "an edit in column A dirties the 100 windows over it");
  }
  state.counters["closure_cells"] = 100;
}
BENCHMARK(BM_Graph_ClosureOfOneEditInWindowedSums)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// B1 = A1, B(i) = B(i-1) + A(i): editing A1 dirties every formula.
void BM_Graph_ClosureOfRunningTotal(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  CalcGraph graph(1);
  for (std::uint32_t row = 0; row < n; ++row) {
    std::vector<tabulon::calc::Area> reads = {{row, 0, row, 0, 0}};
    // Row 0 has no cell above it, and row - 1 would wrap around in unsigned arithmetic.
    if (row > 0) reads.push_back({row - 1, 1, row - 1, 1, 0});
    graph.deps.add_formula_cell({0, row, 1}, std::move(reads), false);
  }
  // The records were added directly instead of through rebuild_dependency_graph, so the indexes
  // are flushed here before the first closure is asked for.
  graph.deps.flush_interval_indexes();
  const std::vector<CellKey> edit = {{0, 0, 0}};
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    const std::vector<CellKey> closure = tabulon::calc::dirty_closure(graph, edit);
    watch.stop();
    benchmark::DoNotOptimize(closure.data());
    check(closure.size() == n, "the whole running total is dirty");
  }
  report_per_formula(state, watch, n);
}
BENCHMARK(BM_Graph_ClosureOfRunningTotal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Retyping one windowed sum: remove, re-add and flush, as an edit does.
void BM_Graph_RetypeOneFormula(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const tabulon::model::Workbook& wb = windowed_sums(n);
  CalcGraph graph(1);
  tabulon::calc::rebuild_dependency_graph(graph, wb);
  const CellKey cell{0, n / 2, 1};
  // The tree is fetched before the loop, so parsing is not timed, while scanning it is.
  const auto tree = wb.sheets[0]->cells.get(cell.row, cell.col)->formula->parsed();
  for (auto _ : state) {
    // Scanned afresh in each iteration because the precedents are moved into the graph below.
    tabulon::calc::ScannedFormula scanned = tabulon::calc::scan_formula(*tree, 0, wb.sheets);
    tabulon::calc::add_formula_cell(graph.deps, cell, std::move(scanned.precedents),
                                    scanned.is_volatile);
    tabulon::calc::flush_interval_indexes(graph.deps);
  }
  // Looks at column A, the column being read, not column B where the formula sits. However many
  // times the cell was retyped, the index must still have n entries, with none left removed or
  // pending.
  const auto stats = graph.deps.column_index_stats(0, 0);
  check(stats && stats->entries == n && stats->removed == 0 && stats->pending == 0,
        "entries revived in place");
}
BENCHMARK(BM_Graph_RetypeOneFormula)->Arg(1'000'000);

}  // namespace
