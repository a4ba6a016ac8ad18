// The evaluator alone: 100,000 ordinary formulas (a priced total with IF, an exact VLOOKUP
// into a 50-row table) evaluated over stored values in one context, without the
// recalculation around them, so the figure is the cost of evaluating one formula.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eval/evaluator.hpp"
#include "recalc/recalc_context.hpp"
#include "tabulon/formula/parser.hpp"
#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"

namespace tabulon::calc {
namespace {

using tabulon::bench::abort_if;
using core::Value;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kKeys = 50;

std::string key(std::uint32_t k) { return "K" + std::to_string(k + 1); }

// Sheet "Data": B category, C amount, D quantity, E rate; sheet "Rates": A key, B rate.
const model::Workbook& book() {
  static const model::Workbook wb = [] {
    model::Workbook out;
    abort_if(!out.rename_sheet(0, "Data"), "rename");
    abort_if(!out.insert_sheet(1, "Rates"), "rates sheet");
    model::Sheet& rates = *out.sheet_mut(1);
    for (std::uint32_t k = 0; k < kKeys; ++k) {
      rates.put_value(k, 0, Value::text_from_str(key(k)));
      rates.put_value(k, 1, Value::number(1.0 + k / 100.0));
    }
    model::Sheet& data = *out.sheet_mut(0);
    for (std::uint32_t row = 0; row < kRows; ++row) {
      const std::uint32_t k = (row * 7919u) % kKeys;
      data.put_value(row, 1, Value::text_from_str(key(k)));
      data.put_value(row, 2, Value::number((row * 37u) % 1000));
      data.put_value(row, 3, Value::number(row % 13));
      data.put_value(row, 4, Value::number(1.0 + k / 100.0));
    }
    return out;
  }();
  return wb;
}

// One tree per row, as a sheet of formulas filled down holds them.
std::vector<formula::Expr> trees(const std::string& (*text)(std::uint32_t row)) {
  std::vector<formula::Expr> out;
  out.reserve(kRows);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    auto tree = formula::formula_parse(text(row), formula::ParseOptions::English);
    abort_if(!tree, "formula parses");
    out.push_back(std::move(*tree));
  }
  return out;
}

const std::string& priced_total(std::uint32_t row) {
  static std::string text;
  const std::string r = std::to_string(row + 1);
  text = "=IF(C" + r + ">500,C" + r + "*E" + r + ",C" + r + "*E" + r + "*0.9)+D" + r;
  return text;
}

const std::string& rate_lookup(std::uint32_t row) {
  static std::string text;
  text = "=VLOOKUP(B" + std::to_string(row + 1) + ",Rates!$A$1:$B$50,2,0)";
  return text;
}

// Evaluates every tree at its row in column F, in one context, and returns the sum.
double evaluate_all(const std::vector<formula::Expr>& formulas) {
  std::uint64_t rng = kOneOffRngState;
  RecalcContext ctx(book(), {}, rng, 0.0);
  double sum = 0;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    Evaluator ev(ctx, 0, row, 5);
    ev.depth = 1;
    const Value v = to_value(ev, eval_node(ev, formulas[row]));
    sum += v.is_number() ? v.as_number() : 1e300;
  }
  return sum;
}

void run(benchmark::State& state, const std::vector<formula::Expr>& formulas, const char* what) {
  const double expected = evaluate_all(formulas);
  abort_if(!(expected < 1e300), what);
  const std::uint64_t bytes_before = tabulon::bench::allocated_bytes();
  for (auto _ : state) {
    const double sum = evaluate_all(formulas);
    abort_if(sum != expected, what);
    benchmark::DoNotOptimize(sum);
  }
  const double bytes = static_cast<double>(tabulon::bench::allocated_bytes() - bytes_before);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
  state.counters["per_formula"] =
      benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_formula"] = bytes / static_cast<double>(state.iterations() * kRows);
}

void BM_Eval_PricedTotal(benchmark::State& state) {
  static const std::vector<formula::Expr> formulas = trees(priced_total);
  run(state, formulas, "IF(C>500,C*E,C*E*0.9)+D gives numbers");
}

void BM_Eval_ExactVlookup(benchmark::State& state) {
  static const std::vector<formula::Expr> formulas = trees(rate_lookup);
  run(state, formulas, "VLOOKUP of a key finds its rate");
}

BENCHMARK(BM_Eval_PricedTotal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Eval_ExactVlookup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::calc
