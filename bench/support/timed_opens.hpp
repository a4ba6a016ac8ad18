// A reader timed as an open is timed: each round's workbook is freed, untimed, before the next
// round reads (closing is not opening), and the round's wall time and peak of live bytes are kept.
//
//   bench::time_opens(state, [&] { return xlsx::read_xls(file); },
//                     [](const model::Workbook& wb) { bench::abort_if(wb.sheets.empty(), "sheets"); });
//   // state.counters["read_ms"] and ["peak_MB"] hold the last round's time and the largest peak
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "alloc_counter.hpp"
#include "check.hpp"

namespace tabulon::bench {

/// Runs `read` once a round (it returns an expected workbook import), checks what it read with
/// `check(workbook)` and sets the counters "read_ms" (the last round) and "peak_MB" (the largest).
template <class Read, class Check>
void time_opens(benchmark::State& state, Read read, Check check) {
  std::optional<std::invoke_result_t<Read&>> opened;
  std::int64_t peak = 0;
  double read_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
    const std::int64_t before = restart_peak();
    const auto start = std::chrono::steady_clock::now();
    auto imported = read();
    read_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, peak_live_bytes() - before);
    abort_if(!imported, "read");
    check(imported->workbook);
    opened.emplace(std::move(imported));
  }
  state.counters["read_ms"] = read_ms;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

}  // namespace tabulon::bench
