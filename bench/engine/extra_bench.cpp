// Stored scripts and get data at scale: a script of 1,000 cell.set steps run once, and a
// 50 MB CSV text imported to a new sheet as a table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "../support/alloc_counter.hpp"
#include "bench_support.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

using bench::fail;

void BM_RunScript_1000CellSets(benchmark::State& state) {
  JsonValue steps = JsonValue::array();
  for (int i = 0; i < 1000; ++i) {
    steps.push_back(JsonValue{{"command", "cell.set"},
                              {"params", {{"cell", "A" + std::to_string(i + 1)}, {"value", i}}}});
  }
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    if (!engine.execute("automate.newScript", JsonValue{{"name", "s"}, {"commands", steps}})) fail("no script");
    state.ResumeTiming();
    auto ran = engine.execute("automate.runScript", JsonValue{{"name", "s"}});
    if (!ran || (*ran)["ran"] != 1000) fail("script not run");
  }
}
BENCHMARK(BM_RunScript_1000CellSets)->Unit(benchmark::kMillisecond)->Iterations(3);

// Five columns of mixed numbers and texts, about 50 MB.
std::string csv_text() {
  std::string text = "id,name,amount,city,flag\n";
  for (std::uint64_t row = 1; text.size() < 50'000'000; ++row) {
    text += std::to_string(row) + ",name" + std::to_string(row % 977) + "," + std::to_string(row * 0.25) +
            ",city" + std::to_string(row % 31) + "," + (row % 2 ? "yes" : "no") + "\n";
  }
  return text;
}

// Peak memory: the most bytes live at once during the import beyond those live before it
// (the parameters holding the text among them), the workbook it leaves included.
void BM_FromTextCsv_50MB(benchmark::State& state) {
  const JsonValue params{{"text", csv_text()}};
  std::int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.new_workbook();
    JsonValue given = params;  // handed over, as a caller that read the request does
    state.ResumeTiming();
    const std::int64_t before = bench::restart_peak();
    auto imported = engine.execute("data.fromTextCsv", std::move(given));
    if (!imported) fail(imported.error().text().c_str());
    peak = std::max(peak, bench::peak_live_bytes() - before);
  }
  state.SetBytesProcessed(state.iterations() * 50'000'000);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1048576.0;
}
BENCHMARK(BM_FromTextCsv_50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tabulon::engine
