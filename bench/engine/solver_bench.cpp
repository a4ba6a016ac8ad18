// The solver at scale: point evaluations of a 50-variable model on a sheet of 10,000
// formula cells, the linear method on 200 variables and 1,000 rows, and a 30-item knapsack
// with integer variables through branch and bound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cmd/solver/simplex.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A deterministic value in [0, 1).
double unit(std::uint64_t seed) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 32;
  return static_cast<double>(x >> 11) / 9007199254740992.0;
}

void BM_PointEvaluations(benchmark::State& state) {
  // Variables A1:A50, weights B1:B50, 10,000 formulas in column E over column D, and the
  // objective and two constraint rows over the variables.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t i = 0; i < 50; ++i) {
    sheet.put_value(i, 0, core::Value::number(1));
    sheet.put_value(i, 1, core::Value::number(1 + i % 7));
  }
  for (std::uint32_t r = 0; r < 10'000; ++r) {
    sheet.put_value(r, 3, core::Value::number(r));
    sheet.set_cell(r, 4, model::Cell::from_formula(model::Formula::parse("=D" + std::to_string(r + 1) + "*2+1")));
  }
  sheet.set_cell(0, 6, model::Cell::from_formula(model::Formula::parse("=SUMPRODUCT(A1:A50,B1:B50)")));
  sheet.set_cell(1, 6, model::Cell::from_formula(model::Formula::parse("=SUM(A1:A50)")));
  sheet.set_cell(2, 6, model::Cell::from_formula(model::Formula::parse("=A1-A50")));
  const Document doc(std::move(book), std::nullopt, "Book1");
  std::vector<core::CellRef> vars;
  for (std::uint32_t i = 0; i < 50; ++i) vars.push_back({i, 0});
  SolverContext ctx{WhatIfSnapshot::from_document(doc), vars,
                    {{{1, 6}, 100, false, {}, RowRelation::Le}, {{2, 6}, 0, false, {}, RowRelation::Ge}}, 0,
                    core::CellRef{0, 6}};
  ctx.evaluation_limit = std::numeric_limits<std::uint64_t>::max();
  std::vector<double> point(50, 1.0);
  std::uint64_t k = 0;
  for (auto _ : state) {
    point[k % 50] = static_cast<double>(k % 13);
    ++k;
    benchmark::DoNotOptimize(evaluate_model(ctx, point));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PointEvaluations)->Unit(benchmark::kMicrosecond);

void BM_SimplexLarge(benchmark::State& state) {
  // max c·x with 1,000 dense rows a·x <= b over 200 bounded variables.
  constexpr std::size_t kVars = 200, kRows = 1000;
  LinearModel lp;
  for (std::size_t j = 0; j < kVars; ++j) lp.objective.push_back(-(1 + 9 * unit(j)));
  for (std::size_t i = 0; i < kRows; ++i) {
    LinearRow row{{}, RowRelation::Le, 100 + 900 * unit(7'000 + i)};
    for (std::size_t j = 0; j < kVars; ++j) row.coefficients.push_back(10 * unit(i * kVars + j + 100'000));
    lp.rows.push_back(std::move(row));
  }
  const std::vector<double> lower(kVars, 0.0), upper(kVars, 50.0);
  for (auto _ : state) {
    std::uint64_t budget = 2'000'000'000'000ULL;
    lp.budget = &budget;
    SolveOutcome o = simplex_lp(lp, lower, upper);
    if (o.result != SolveOutcome::Result::Solved) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_SimplexLarge)->Unit(benchmark::kMillisecond);

void BM_Knapsack(benchmark::State& state) {
  // 30 binary items, one weight row at half the total weight.
  constexpr std::size_t kItems = 30;
  LinearModel lp;
  LinearRow weight{{}, RowRelation::Le, 0};
  for (std::size_t j = 0; j < kItems; ++j) {
    const double w = 10 + std::floor(40 * unit(j + 500));
    lp.objective.push_back(-(w + std::floor(10 * unit(j + 900))));
    weight.coefficients.push_back(w);
    weight.rhs += w / 2;
  }
  lp.rows.push_back(weight);
  const std::vector<double> lower(kItems, 0.0), upper(kItems, 1.0);
  const std::vector<std::uint8_t> integer(kItems, 1);
  for (auto _ : state) {
    std::uint64_t budget = 2'000'000'000ULL;
    lp.budget = &budget;
    SolveOutcome o = branch_and_bound(lower, upper, integer, 10000, 0, [&](const auto& lo, const auto& hi) {
      return simplex_lp(lp, lo, hi);
    });
    if (o.result != SolveOutcome::Result::Solved) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(o);
  }
}
BENCHMARK(BM_Knapsack)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine::solver
