// What a formula that stays alone costs to hold: 200,000 distinct formulas of ordinary
// shapes parsed and stored as a cell holds them (a shared model::Formula with its tree),
// measured as live heap bytes (as requested, without the allocator's own overhead) and
// allocations per formula, the time to build them and the time to free them. Items are
// formulas.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "../support/lone_formulas.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::model {
namespace {

using tabulon::bench::abort_if;

std::vector<std::string> lone_texts(std::uint32_t n) {
  std::vector<std::string> out;
  out.reserve(n);
  for (std::uint32_t row = 0; row < n; ++row) out.push_back(bench::lone_formula(row));
  return out;
}

std::vector<FormulaPtr> build(const std::vector<std::string>& texts) {
  std::vector<FormulaPtr> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(share(Formula::parse(text)));
  return out;
}

void BM_LoneFormulas_Build(benchmark::State& state) {
  const auto texts = lone_texts(static_cast<std::uint32_t>(state.range(0)));
  const double n = static_cast<double>(texts.size());
  double bytes = 0, allocations = 0, blocks = 0;
  for (auto _ : state) {
    std::vector<FormulaPtr> formulas;
    formulas.reserve(texts.size());
    const std::int64_t live_before = bench::live_bytes();
    const std::uint64_t count_before = bench::allocation_count();
    const std::int64_t blocks_before = bench::live_allocations();
    for (const std::string& text : texts) formulas.push_back(share(Formula::parse(text)));
    bytes = static_cast<double>(bench::live_bytes() - live_before) / n;
    allocations = static_cast<double>(bench::allocation_count() - count_before) / n;
    blocks = static_cast<double>(bench::live_allocations() - blocks_before) / n;
    abort_if(!formulas.back()->cached, "every formula parses");
    state.PauseTiming();
    formulas.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes_per_formula"] = bytes;
  // Allocations made while building (parsing included), and the blocks a formula holds.
  state.counters["allocs_per_formula"] = allocations;
  state.counters["blocks_per_formula"] = blocks;
}
BENCHMARK(BM_LoneFormulas_Build)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_LoneFormulas_Free(benchmark::State& state) {
  const auto texts = lone_texts(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FormulaPtr> formulas = build(texts);
    abort_if(formulas.size() != texts.size(), "built");
    state.ResumeTiming();
    formulas.clear();
    benchmark::DoNotOptimize(formulas);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoneFormulas_Free)->Arg(200'000)->Unit(benchmark::kMillisecond);

// A group member handed out as a formula of its own (what the general cell readers do, and
// what a member moved out of its group keeps): the group's tree copied, moved and kept.
void BM_LoneFormulas_FromGroup(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const FormulaPtr group = make_group(Formula::parse(bench::lone_formula(0)).cached, {0, 9});
  for (auto _ : state) {
    std::size_t text_bytes = 0;
    for (std::uint32_t row = 0; row < n; ++row) text_bytes += formula_for_cell(group, row, 9)->text.size();
    benchmark::DoNotOptimize(text_bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoneFormulas_FromGroup)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::model
