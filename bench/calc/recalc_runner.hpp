// What the recalculation benchmarks share: writing a formula cell, and timing recalc_all
// over a fresh clone of a built workbook.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "../support/check.hpp"

namespace tabulon::calc::bench {

inline void put_formula(model::Sheet& sheet, std::uint32_t row, std::uint32_t col, const std::string& text) {
  sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
}

// Runs recalc_all on `threads` threads on a fresh clone of `base` per iteration (the clone
// shares every band, so write-back copies what it changes, as an edit transaction would).
// Returns the last recalculated workbook for the caller's checks.
inline model::Workbook run_recalc_all(benchmark::State& state, const model::Workbook& base,
                                      std::uint32_t formulas, unsigned threads = 1) {
  CalcGraph graph(7);
  graph.budget.threads = threads;
  model::Workbook wb;
  for (auto _ : state) {
    state.PauseTiming();
    wb = base;
    state.ResumeTiming();
    recalc_all(graph, wb);
    benchmark::DoNotOptimize(wb);
  }
  tabulon::bench::abort_if(graph.last_formula_count != formulas, "every formula computed once");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * formulas);
  state.counters["formulas"] = formulas;
  state.counters["threads"] = threads;
  // Seconds per formula cell (shown as e.g. 1.4u for 1.4 microseconds).
  state.counters["per_formula"] =
      benchmark::Counter(formulas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  return wb;
}

}  // namespace tabulon::calc::bench
