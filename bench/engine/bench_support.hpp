// Helpers shared by the engine benchmarks.
//
//   std::vector<double> nanos;            // one entry per command, in nanoseconds
//   ... time each command into nanos ...
//   bench::report_percentiles(state, nanos);   // adds median_ns and p99_ns
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace tabulon::bench {

/// Sorts the per-command times and reports their median and 99th percentile as counters.
inline void report_percentiles(benchmark::State& state, std::vector<double>& nanos) {
  if (nanos.empty()) return;
  std::ranges::sort(nanos);
  state.counters["median_ns"] = nanos[nanos.size() / 2];
  state.counters["p99_ns"] = nanos[std::min(nanos.size() - 1, nanos.size() * 99 / 100)];
}

}  // namespace tabulon::bench
