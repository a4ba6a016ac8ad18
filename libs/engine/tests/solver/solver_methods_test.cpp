// GRG Nonlinear and the Evolutionary search on small sheets: non-smooth optima, the polish
// and the bounds' one-sided differences.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cmd/solver/simplex.hpp"
#include "cmd/solver/solver_methods.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

constexpr double kMethodsInf = std::numeric_limits<double>::infinity();
using Result = SolveOutcome::Result;

// Variables in A1:An holding zeros, the objective in B1.
Document sheet_with(std::size_t n, std::string_view objective) {
  // The sheet reference points into `book`, so all cells are written before the workbook is moved
  // into the document.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t i = 0; i < n; ++i) sheet.put_value(i, 0, core::Value::number(0));
  sheet.set_cell(0, 1, model::Cell::from_formula(model::Formula::parse(std::string(objective))));
  return Document(std::move(book), std::nullopt, "Book1");
}

// Relies on the layout of sheet_with: variables down column A and the objective in B1. The context
// has no rows, so only the bounds passed to the solver limit the search.
SolverContext context_of(const Document& doc, std::size_t n) {
  std::vector<core::CellRef> vars;
  for (std::uint32_t i = 0; i < n; ++i) vars.push_back({i, 0});
  return SolverContext{WhatIfSnapshot::from_document(doc), vars, {}, 0, core::CellRef{0, 1}};
}

TEST(EvolutionaryMethod, ComesWithinAPercentOfNonSmoothOptima) {
  // The optima lie at (1.5, -2), (2, 0), (1, 2) and (3, 0), all inside the bounds of -5 to 5. The
  // IF formula equals 3 * |A1 - 2| + A2^2. The first, third and fourth formulas have kinks at
  // their optimum, and so has the second in A1, so a slope there gives no reliable direction.
  const struct {
    std::string_view formula;
    SolverGoal goal;
    double optimum;
  } cases[] = {
      {"=ABS(A1-1.5)+ABS(A2+2)", SolverGoal::Min, 0},
      {"=IF(A1>2,A1-2,2-A1)*3+A2^2", SolverGoal::Min, 0},
      {"=MAX(ABS(A1-1),ABS(A2-2))+3", SolverGoal::Min, 3},
      {"=10-ABS(A1-3)-ABS(A2)", SolverGoal::Max, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const Document doc = sheet_with(2, c.formula);
    SolverContext ctx = context_of(doc, 2);
    const SolveOutcome o = solve(ctx, c.goal, 0, SolverMethod::Evolutionary, std::vector<double>{0, 0}, {-5, -5},
                                 {5, 5}, {0, 0}, 0, EvolutionaryOptions{});
    ASSERT_EQ(o.result, Result::Solved);
    const std::optional<double> value = objective_at_point(ctx, o.point);
    ASSERT_TRUE(value);
    // One percent of the optimum, but never less than 0.01: the optimum 10 allows 0.1, and the
    // optimum 0 allows 0.01.
    EXPECT_NEAR(*value, c.optimum, 0.01 * std::max(1.0, std::fabs(c.optimum)));
    // The count is read after objective_at_point has run, so it is not the search's own count
    // alone.
    EXPECT_LE(ctx.evaluations, 20001u);
  }
}

TEST(EvolutionaryMethod, ThePolishLeavesIntegersWhole) {
  // The best whole A1 is 3; the polish refines A2 alone.
  const Document doc = sheet_with(2, "=ABS(A1-3.4)+ABS(A2-0.25)");
  SolverContext ctx = context_of(doc, 2);
  EvolutionaryOptions options;
  options.random_seed = 3;
  // evolutionary is called directly, and unlike solve it takes the start, the bounds and the
  // integer flags before the goal. A1 = 3 costs 0.4 and A1 = 4 costs 0.6, so 3 is the best whole
  // value.
  const SolveOutcome o = evolutionary(ctx, std::vector<double>{0, 0}, std::vector<double>{0, 0},
                                      std::vector<double>{10, 1}, std::vector<std::uint8_t>{1, 0}, SolverGoal::Min, 0,
                                      options);
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_EQ(o.point[0], 3);
  // This is much tighter than the one percent asked of the search above, so it checks that the
  // refinement of the continuous variable took place.
  EXPECT_NEAR(o.point[1], 0.25, 1e-6);
}

TEST(EvolutionaryMethod, SeededDrawsRepeat) {
  std::uint64_t a = 5, b = 5, c = 6;
  const std::vector<double> pa{0, 0}, pb{1, 1}, width{1, 1};
  // `a` and `b` start equal and are advanced by the draws. Equal points alone would not be enough:
  // the states must match afterwards too, or later draws would drift apart.
  EXPECT_EQ(fold_random_points_in_bounds(pa, pb, width, a, 0.5), fold_random_points_in_bounds(pa, pb, width, b, 0.5));
  EXPECT_EQ(a, b);
  EXPECT_NE(next_uniform(a), next_uniform(c));
  for (int k = 0; k < 1000; ++k) {
    const double u = next_uniform(a);
    ASSERT_GE(u, 0.0);
    // The range is half open. 1 itself must not occur, while 0 may.
    ASSERT_LT(u, 1.0);
  }
}

TEST(GrgMethod, AVariableAtItsBoundDifferencesInward) {
  // Minimising A1^2 from the upper bound 1 over [-inf, 1] reaches 0; maximising stays at 1.
  const Document doc = sheet_with(1, "=A1^2");
  // A step upwards from 1 would leave the bounds, so the slope has to be taken from below. For Max
  // the slope of 2 points outward and the point stays. Far more negative values of A1 would give a
  // larger square, but GRG looks only for a local optimum.
  for (const auto& [goal, want] : {std::pair{SolverGoal::Min, 0.0}, std::pair{SolverGoal::Max, 1.0}}) {
    SolverContext ctx = context_of(doc, 1);
    const SolveOutcome o = grg_nonlinear(ctx, std::vector<double>{1}, std::vector<double>{-kMethodsInf},
                                         std::vector<double>{1}, goal, 0);
    ASSERT_EQ(o.result, Result::Solved);
    EXPECT_TRUE(o.completed);
    EXPECT_NEAR(o.point[0], want, 1e-6);
  }
}

TEST(GrgMethod, AnErrorInAConstraintIsNeverFeasible) {
  // C1 shows #DIV/0! at every point: the start must not be reported as a solution.
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.set_cell(0, 1, model::Cell::from_formula(model::Formula::parse("=A1^2")));
  // An error cell reads as NaN, and NaN > 5 is false. A plain comparison would therefore count the
  // row as satisfied.
  sheet.set_cell(0, 2, model::Cell::from_formula(model::Formula::parse("=A1/0")));
  const Document doc(std::move(book), std::nullopt, "Book1");
  SolverContext ctx{WhatIfSnapshot::from_document(doc), {{0, 0}}, {{{0, 2}, 5, false, {}, RowRelation::Le}}, 0,
                    core::CellRef{0, 1}};
  // B1 has a good value at every point and the variable is free in both directions, so only the
  // constraint on C1 can make the result infeasible.
  const SolveOutcome o = grg_nonlinear(ctx, std::vector<double>{1}, std::vector<double>{-kMethodsInf},
                                       std::vector<double>{kMethodsInf}, SolverGoal::Min, 0);
  EXPECT_EQ(o.result, Result::Infeasible);
}

}  // namespace
}  // namespace tabulon::engine::solver
