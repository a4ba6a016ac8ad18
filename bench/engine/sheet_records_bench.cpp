// Sheet records at scale: a conditional-format rule over four million cells (one record
// whatever its range) and deleting 100,000 notes over a whole sheet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_support.hpp"

namespace tabulon::engine {
namespace {

constexpr std::uint32_t kNotes = 100'000;

// Runs the command once per iteration, each run timed on its own and undone untimed.
template <class Check>
void time_each(benchmark::State& state, Engine& engine, std::string_view id, const JsonValue& params, Check check) {
  std::vector<double> nanos;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine.execute(id, params);
    nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    bench::abort_if(!result, "the command ran");
    bench::abort_if(!check(), "the command did what it should");
    bench::abort_if(!engine.execute("edit.undo", JsonValue::object()), "edit.undo ran");
    state.ResumeTiming();
  }
  bench::report_percentiles(state, nanos);
}

void BM_ConditionalFormat_Block(benchmark::State& state) {
  Engine engine = bench::engine_with(model::Workbook{});
  const JsonValue params = JsonValue::parse(R"({"range":"A1:D1000000","rule":{"type":"top10","rank":5}})");
  time_each(state, engine, "home.conditionalFormat", params, [&] {
    const model::Sheet& sheet = bench::first_sheet(engine);
    return sheet.cond_formats.size() == 1 && sheet.cond_formats[0].ranges[0].cell_count() == 4'000'000;
  });
  state.SetItemsProcessed(state.iterations() * 4'000'000);
}
BENCHMARK(BM_ConditionalFormat_Block)->Unit(benchmark::kMillisecond);

void BM_DeleteNotes_WholeSheet(benchmark::State& state) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    sheet.comments[core::CellRef{i * 7 % 1'000'000, i % 50}] = model::Comment{"Ann", "note " + std::to_string(i)};
  }
  bench::abort_if(sheet.comments.size() != kNotes, "every note has a cell of its own");
  Engine engine = bench::engine_with(std::move(workbook));
  const JsonValue params = JsonValue::parse(R"({"range":"A1:XFD1048576"})");
  time_each(state, engine, "review.deleteComment", params, [&] { return bench::first_sheet(engine).comments.empty(); });
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_DeleteNotes_WholeSheet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine
