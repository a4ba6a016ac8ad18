// Whole headless window frames at 1440 x 900 while the workbook is large: an idle frame of a
// sheet of 1,000 cells against one of 11,000,000 (its cost must not grow with the sheet), and
// the frames drawn while an edit read by 1,000,000 formulas is recalculated behind the window
// (each must stay short; the value arrives later).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "tabulon/model/formula.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui::frame_bench {
namespace {

using Clock = std::chrono::steady_clock;

void abort_unless(bool ok) {
  if (!ok) std::abort();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `cells` numbers, eleven columns wide, row by row.
model::Workbook numbers_book(std::uint64_t cells) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  constexpr std::uint32_t kColumns = 11;
  for (std::uint64_t i = 0; i < cells; ++i)
    sheet.put_value(static_cast<std::uint32_t>(i / kColumns), static_cast<std::uint32_t>(i % kColumns),
                    core::Value::number(static_cast<double>(i % 1000)));
  return book;
}

// A1 and `readers` formulas in column B, one group, each reading A1.
model::Workbook readers_book(std::uint32_t readers) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(1));
  const model::FormulaPtr formula = model::share(model::Formula::parse("=$A$1*2+1"));
  for (std::uint32_t row = 0; row < readers; ++row) sheet.set_cell(row, 1, model::Cell{core::Value::number(3), formula, 0});
  return book;
}

struct Window {
  Window(model::Workbook book, bool background) : app(engine_with(std::move(book), background), HostCallbacks{}) {
    app.ui.animations = false;
    platform.size = Size{1440.0f, 900.0f};
    for (int i = 0; i < 4; ++i) platform.run_frame(app);
  }
  static engine::Engine engine_with(model::Workbook book, bool background) {
    engine::Engine engine;
    engine.add_document(engine::Document(std::move(book), std::nullopt, "Frames"));
    engine.recalc_in_background = background;
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

// An idle frame: nothing changed since the last one.
void BM_Frame_Idle(benchmark::State& state) {
  Window window(numbers_book(static_cast<std::uint64_t>(state.range(0))), false);
  for (auto _ : state) window.platform.run_frame(window.app);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame_Idle)->Arg(1'000)->Arg(11'000'000)->Unit(benchmark::kMicrosecond);

// One edit of A1 and the frames until its 1,000,000 readers show the new value: the frames'
// median, 95th percentile and longest, and when the value arrived. The edit's own command
// (storing the input, handing the recalculation over) counts as a frame.
void BM_Frame_WhileRecalculating(benchmark::State& state) {
  constexpr std::uint32_t kReaders = 1'000'000;
  Window window(readers_book(kReaders), true);
  App& app = window.app;
  std::vector<double> frames;
  double arrived_ms = 0.0;
  double input = 1.0;
  for (auto _ : state) {
    input += 1.0;
    const Clock::time_point start = Clock::now();
    abort_unless(app.engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"input", std::to_string(input)}}).has_value());
    frames.push_back(ms_since(start));
    while (app.engine.background_running()) {
      const Clock::time_point frame = Clock::now();
      window.platform.run_frame(app);
      frames.push_back(ms_since(frame));
    }
    arrived_ms = ms_since(start);
    const model::Sheet& sheet = *(*app.engine.active_document())->workbook->sheet(0);
    abort_unless(sheet.value_at(kReaders - 1, 1).as_number() == input * 2 + 1);
  }
  std::ranges::sort(frames);
  const auto at = [&](double q) { return frames[static_cast<std::size_t>(q * static_cast<double>(frames.size() - 1))]; };
  state.counters["frame_median_ms"] = at(0.5);
  state.counters["frame_p95_ms"] = at(0.95);
  state.counters["frame_max_ms"] = frames.back();
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["value_after_ms"] = arrived_ms;
  state.SetItemsProcessed(state.iterations() * kReaders);
}
BENCHMARK(BM_Frame_WhileRecalculating)->Unit(benchmark::kMillisecond)->Iterations(5);

// A fill of 1,000,000 formulas reading A1: how long the command holds the frame, with its
// recalculation behind the window (1) or inside the command (0), and when the values arrive.
void BM_Frame_FillMillionFormulas(benchmark::State& state) {
  constexpr std::uint32_t kRows = 1'000'000;
  const bool background = state.range(0) != 0;
  double command_ms = 0.0, arrived_ms = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    Window window(readers_book(1), background);
    App& app = window.app;
    abort_unless(app.engine.run("selection.set", engine::JsonValue{{"range", "C1:C1000000"}}).has_value());
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    abort_unless(app.engine.run("range.fill", engine::JsonValue{{"input", "=$A$1+ROW()"}}).has_value());
    command_ms = ms_since(start);
    while (app.engine.background_running()) window.platform.run_frame(app);
    arrived_ms = ms_since(start);
    const model::Sheet& sheet = *(*app.engine.active_document())->workbook->sheet(0);
    abort_unless(sheet.value_at(kRows - 1, 2).as_number() == 1.0 + kRows);
  }
  state.counters["command_ms"] = command_ms;
  state.counters["values_after_ms"] = arrived_ms;
}
BENCHMARK(BM_Frame_FillMillionFormulas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tabulon::ui::frame_bench
