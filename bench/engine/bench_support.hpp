// Helpers shared by the engine benchmarks.
//
//   std::vector<double> nanos;            // one entry per command, in nanoseconds
//   ... time each command into nanos ...
//   bench::report_percentiles(state, nanos);   // adds median_ns and p99_ns
//   Engine engine = bench::engine_with(std::move(workbook));   // the workbook's document, active
//   bench::run_or_fail(engine, "edit.undo", "{}");
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/check.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::bench {

/// Sorts the per-command times and reports their median and 99th percentile as counters.
inline void report_percentiles(benchmark::State& state, std::vector<double>& nanos) {
  if (nanos.empty()) return;
  std::ranges::sort(nanos);
  state.counters["median_ns"] = nanos[nanos.size() / 2];
  state.counters["p99_ns"] = nanos[std::min(nanos.size() - 1, nanos.size() * 99 / 100)];
}

/// An engine holding one document made from the workbook, active, with A1 selected.
inline engine::Engine engine_with(model::Workbook workbook) {
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(workbook), std::nullopt, "Book1"));
  engine.documents[engine.active].selection = engine::Selection::single(core::CellRef{0, 0});
  return engine;
}

/// The active document and its first sheet.
inline engine::Document& doc(engine::Engine& engine) { return engine.documents[engine.active]; }
inline const model::Sheet& first_sheet(engine::Engine& engine) { return *doc(engine).workbook->sheet(0); }

/// Runs the command once per iteration, checks its result (`check(result)` true when right)
/// and undoes it outside the timing; returns the time the command took, in nanoseconds.
template <class Check>
double time_command(benchmark::State& state, engine::Engine& engine, std::string_view id,
                    const engine::JsonValue& params, Check check) {
  double nanos = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute(id, params);
    nanos += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (!result) fail((std::string(id) + " refused: " + result.error().text()).c_str());
    if (!check(*result)) fail((std::string(id) + " gave a wrong result").c_str());
    if (!engine.execute("edit.undo", engine::JsonValue::object())) fail("edit.undo refused");
    state.ResumeTiming();
  }
  return nanos;
}

/// Runs a command that must succeed; a failure stops the program as a wrong answer.
inline void run_or_fail(engine::Engine& engine, const char* id, const std::string& json) {
  if (!engine.execute(id, engine::JsonValue::parse(json))) fail(id);
}

}  // namespace tabulon::bench
