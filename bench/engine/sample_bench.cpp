// The sample workbooks, built at start-up when asked for: one whole build (private engine,
// script, copy) per iteration, for each sample.
#include <benchmark/benchmark.h>

#include "../support/check.hpp"
#include "sample/sample.hpp"

namespace tabulon::engine {
namespace {

void BM_BuildSample(benchmark::State& state) {
  const std::string_view name = sample::names().at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(std::string(name));
  for (auto _ : state) {
    std::optional<model::Workbook> book = sample::build(name);
    bench::abort_if(!book || book->sheets.size() != 1, "sample built");
    benchmark::DoNotOptimize(book);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildSample)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine
