// The solver at scale: point evaluations of a 50-variable model on a sheet of 10,000
// formula cells, the linear method on 200 variables and 1,000 rows, a 30-item knapsack
// with integer variables through branch and bound, GRG Nonlinear on a 50-variable quadratic
// with 20 constraint rows, the Evolutionary search on 10 variables, and a Limits report of
// 20 variables (40 solves).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cmd/solver/simplex.hpp"
#include "tabulon/engine/engine.hpp"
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

// Variables A1:An at 0, targets in B, the objective in E1, constraint rows in E2 onwards.
Document model_sheet(std::uint32_t n, std::uint32_t rows, const std::string& objective) {
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  const std::string last = std::to_string(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    sheet.put_value(i, 0, core::Value::number(0));
    sheet.put_value(i, 1, core::Value::number(std::floor(10 * unit(i + 40)) - 3));
    for (std::uint32_t k = 0; k < rows; ++k) sheet.put_value(i, 6 + k, core::Value::number(std::floor(4 * unit(i * 97 + k))));
  }
  sheet.set_cell(0, 4, model::Cell::from_formula(model::Formula::parse(objective)));
  for (std::uint32_t k = 0; k < rows; ++k) {
    const std::string col = core::column_letters(6 + k);
    sheet.set_cell(1 + k, 4, model::Cell::from_formula(model::Formula::parse(
                                 "=SUMPRODUCT(A1:A" + last + "," + col + "1:" + col + last + ")")));
  }
  return Document(std::move(book), std::nullopt, "Book1");
}

void BM_GrgQuadratic(benchmark::State& state) {
  // min Σ (x_i - b_i)² over 50 free variables with 20 rows a_k·x <= 150.
  constexpr std::uint32_t kVars = 50, kRows = 20;
  const Document doc = model_sheet(kVars, kRows, "=SUMPRODUCT((A1:A50-B1:B50)^2)");
  std::vector<core::CellRef> vars;
  for (std::uint32_t i = 0; i < kVars; ++i) vars.push_back({i, 0});
  std::vector<ConstraintRow> rows;
  for (std::uint32_t k = 0; k < kRows; ++k) rows.push_back({{1 + k, 4}, 150, false, {}, RowRelation::Le});
  const std::vector<double> start(kVars, 0.0), lower(kVars, -kInf), upper(kVars, kInf);
  for (auto _ : state) {
    SolverContext ctx{WhatIfSnapshot::from_document(doc), vars, rows, 0, core::CellRef{0, 4}};
    const SolveOutcome o = solve(ctx, SolverGoal::Min, 0, SolverMethod::Grg, start, lower, upper,
                                 std::vector<std::uint8_t>(kVars, 0), 0);
    if (o.result != SolveOutcome::Result::Solved || !o.completed) state.SkipWithError("not solved");
    state.counters["evaluations"] = static_cast<double>(ctx.evaluations);
  }
}
BENCHMARK(BM_GrgQuadratic)->Unit(benchmark::kMillisecond);

void BM_EvolutionaryTen(benchmark::State& state) {
  // min Σ |x_i - b_i| + MAX(x) over 10 variables in [-5, 5], the default population.
  constexpr std::uint32_t kVars = 10;
  const Document doc = model_sheet(kVars, 0, "=SUMPRODUCT(ABS(A1:A10-B1:B10))+MAX(A1:A10)");
  std::vector<core::CellRef> vars;
  for (std::uint32_t i = 0; i < kVars; ++i) vars.push_back({i, 0});
  const std::vector<double> start(kVars, 0.0), lower(kVars, -5), upper(kVars, 5);
  for (auto _ : state) {
    SolverContext ctx{WhatIfSnapshot::from_document(doc), vars, {}, 0, core::CellRef{0, 4}};
    const SolveOutcome o = solve(ctx, SolverGoal::Min, 0, SolverMethod::Evolutionary, start, lower, upper,
                                 std::vector<std::uint8_t>(kVars, 0), 0, EvolutionaryOptions{});
    if (o.result != SolveOutcome::Result::Solved) state.SkipWithError("not solved");
    state.counters["evaluations"] = static_cast<double>(ctx.evaluations);
  }
}
BENCHMARK(BM_EvolutionaryTen)->Unit(benchmark::kMillisecond);

void BM_LimitsReport(benchmark::State& state) {
  // A Limits report of 20 variables: two GRG solves each, then undone.
  Engine engine;
  engine.add_document(model_sheet(20, 1, "=SUMPRODUCT((A1:A20-B1:B20)^2)"));
  const JsonValue params = JsonValue::parse(
      R"({"reports":["limits"],"objective":"E1","variables":"A1:A20","goal":"min","constraints":["A1:A20 <= 10","E2 <= 60"],"values":{"A1":1,"A2":2}})");
  for (auto _ : state) {
    if (!engine.execute("data.solverReport", params)) state.SkipWithError("no report");
    state.PauseTiming();
    if (!engine.execute("edit.undo", JsonValue::object())) state.SkipWithError("no undo");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LimitsReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::engine::solver
