/*
 * Checks the path from a document to a solved model: a snapshot is taken, trial values are
 * substituted into it, and the recalculated cells come back as the numbers the solver works with.
 * The tests build small one-sheet documents and wrap them in a SolverContext, which also counts
 * evaluations. They first cover the snapshot and the reading of single points, then the
 * minimisation form and the clamping to bounds, and last whole simplex runs. Cells are given as
 * zero-based row and column, so {0, 1} is B1.
 */
#include "cmd/solver/solver_core.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cmd/solver/simplex.hpp"
#include "cmd/solver/solver_model.hpp"
#include "core/whatif_snapshot.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::solver {
namespace {

constexpr double kCoreInf = std::numeric_limits<double>::infinity();
// Stands for "not a number" in the expected values. NaN is unequal to itself, so the tests must
// look for it with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Result = SolveOutcome::Result;

// A one-sheet document; texts starting with "=" are formulas, others numbers.
Document document(std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells,
                  model::CalcMode mode = model::CalcMode::Automatic) {
  model::Workbook book;
  book.calc.mode = mode;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (const auto& [row, col, text] : cells) {
    // The order of the branches matters: formulas and the two marks, TRUE and a lone quote, must
    // be caught before std::stod, which throws on text that is not a number.
    if (text.starts_with("=")) sheet.set_cell(row, col, model::Cell::from_formula(model::Formula::parse(text)));
    else if (text == "TRUE") sheet.put_value(row, col, core::Value::boolean(true));
    else if (text == "'") sheet.put_value(row, col, core::Value::text_from_str("word"));
    else sheet.put_value(row, col, core::Value::number(std::stod(text)));
  }
  return Document(std::move(book), std::nullopt, "Book1");
}

// Takes the snapshot at the time of the call and stores its own copy of the rows, so a caller may
// change its rows afterwards and build another context from them.
SolverContext context_for(const Document& doc, std::vector<core::CellRef> vars, core::CellRef objective,
                          std::vector<ConstraintRow> rows = {}) {
  SolverContext ctx{WhatIfSnapshot::from_document(doc), std::move(vars), std::move(rows), 0, objective};
  return ctx;
}

TEST(WhatIfSnapshot, EditsStayInTheirQuestion) {
  // A1 = 1, B1 = A1 * 2; a manual-calculation workbook still recalculates in the copy.
  Document doc = document({{0, 0, "1"}, {0, 1, "=A1*2"}}, model::CalcMode::Manual);
  model::sheet_make_mut(doc.workbook.make_mut().sheets[0]).set_style_at(0, 0, 0);
  WhatIfSnapshot snap = WhatIfSnapshot::from_document(doc);
  // Reads B1 of the first sheet and A1 of a sheet that does not exist.
  const std::vector<WhatIfCell> read{{0, 0, 1}, {5, 0, 0}};
  std::vector<core::Value> first = evaluate_with_edits(snap, std::vector<Substitution>{{0, 0, 0, core::Value::number(5)}}, read);
  EXPECT_EQ(first[0].as_number(), 10);
  EXPECT_TRUE(first[1].is_empty());  // a sheet past the last reads empty
  // The second question overwrites the formula in B1 itself. Its other edit names a sheet past the
  // last and must have no effect on the answer.
  std::vector<core::Value> second = evaluate_with_edits(
      snap, std::vector<Substitution>{{0, 0, 1, core::Value::number(3)}, {9, 0, 0, core::Value::number(1)}}, read);
  EXPECT_EQ(second[0].as_number(), 3);  // the formula replaced for this question only
  // The document still shows 1 * 2 = 2, its formula and its manual mode, so neither question
  // reached the original.
  EXPECT_EQ(doc.workbook->sheet(0)->value_at(0, 1).as_number(), 2);
  EXPECT_TRUE(doc.workbook->sheet(0)->cell(0, 1)->formula);
  EXPECT_EQ(doc.workbook->calc.mode, model::CalcMode::Manual);
}

TEST(SolverCore, PointsAreWrittenAndReadAsNumbers) {
  // A1 variable; B1 = A1 + 1; C1 text, D1 TRUE, E1 empty as objectives.
  Document doc = document({{0, 0, "0"}, {0, 1, "=A1+1"}, {0, 2, "'"}, {0, 3, "TRUE"}, {0, 5, "=1/A1"}});
  // Each case gives the objective cell, the value put into A1 and the number read back. With 4 in
  // A1, B1 gives 5. Text reads as NaN, TRUE as 1 and an empty cell as 0. A NaN in A1 carries
  // through B1, and the division error in F1 also reads as NaN.
  const struct {
    core::CellRef objective;
    double x;
    double expected;
  } cases[] = {{{0, 1}, 4, 5}, {{0, 2}, 1, kNaN}, {{0, 3}, 1, 1}, {{0, 4}, 1, 0}, {{0, 1}, kNaN, kNaN},
               {{0, 5}, -0.0, kNaN}};
  for (const auto& c : cases) {
    SolverContext ctx = context_for(doc, {{0, 0}}, c.objective);
    auto e = evaluate_model(ctx, std::vector<double>{c.x});
    ASSERT_TRUE(e);
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(e->objective)) << c.objective.col;
    else EXPECT_EQ(e->objective, c.expected) << c.objective.col;
  }
  // NaN shows #NUM! in the copy; -0 is written as 0 (1/-0 would be -inf, 1/0 is #DIV/0!).
  WhatIfSnapshot snap = WhatIfSnapshot::from_document(doc);
  SolverContext ctx = context_for(doc, {{0, 0}}, {0, 0});
  (void)evaluate_model(ctx, std::vector<double>{-0.0});
  // B1 adds 1 to A1, so an error put into A1 must come out of the formula as an error and not as a
  // number.
  auto shown = evaluate_with_edits(snap, std::vector<Substitution>{{0, 0, 0, core::Value::error(core::CellError::Num)}},
                                   std::vector<WhatIfCell>{{0, 0, 1}});
  EXPECT_TRUE(shown[0].is_error());
}

TEST(SolverCore, ValuesAtPoint) {
  // A1, A2 variables; B1 = A1 + A2, B2 = text.
  Document doc = document({{0, 0, "0"}, {1, 0, "0"}, {0, 1, "=A1+A2"}, {1, 1, "'"}});
  WhatIfSnapshot snap = WhatIfSnapshot::from_document(doc);
  SolverModel m;
  m.variables = {{0, 0}, {1, 0}};
  const std::vector<core::CellRef> cells{{0, 1}, {1, 1}, {5, 5}};
  // With A1 = 2 and A2 = 3.5 the sum is 5.5. The text cell gives NaN, and F6, which holds nothing,
  // gives 0.
  const std::vector<double> v = values_at_point(snap, m, std::vector<double>{2, 3.5}, cells);
  EXPECT_EQ(v[0], 5.5);
  EXPECT_TRUE(std::isnan(v[1]));
  EXPECT_EQ(v[2], 0);
}

TEST(SolverCore, EvaluationLimitAndObjectiveAtPoint) {
  Document doc = document({{0, 0, "0"}, {0, 1, "=A1*3"}});
  SolverContext ctx = context_for(doc, {{0, 0}}, {0, 1});
  ctx.evaluation_limit = 1;
  EXPECT_TRUE(evaluate_model(ctx, std::vector<double>{1}));
  // The single permitted evaluation is used up, so the next call returns no value at all.
  // objective_at_point below still answers, so the limit does not hold for it, and of the three
  // calls only two are counted.
  EXPECT_FALSE(evaluate_model(ctx, std::vector<double>{1}));
  EXPECT_EQ(objective_at_point(ctx, std::vector<double>{2}), 6);
  EXPECT_EQ(ctx.evaluations, 2u);
}

TEST(SolverCore, MinimisationFormViolationsAndClamping) {
  // B1 = A1 (the objective), rows: A1 >= 5, A1 = 5, A1 <= 5.
  Document doc = document({{0, 0, "0"}, {0, 1, "=A1"}});
  std::vector<ConstraintRow> rows{{{0, 0}, 5, false, {}, RowRelation::Ge},
                                  {{0, 0}, 5, false, {}, RowRelation::Eq},
                                  {{0, 0}, 5, false, {}, RowRelation::Le}};
  SolverContext ctx = context_for(doc, {{0, 0}}, {0, 1}, rows);
  // The relations stand in the same order as the context's rows. A goal of "value of 5" becomes a
  // squared distance to be minimised: at 7 it is (7 - 5)^2 = 4.
  SolverProblem p{SolverGoal::ValueOf, 5, {RowRelation::Ge, RowRelation::Eq, RowRelation::Le}, {}, {}, {}, &ctx};
  auto at7 = objective_as_minimum(p, std::vector<double>{7});
  ASSERT_TRUE(at7);
  EXPECT_EQ(at7->objective, 4);
  // The violation is the largest one and not the sum: at 7 the Eq row is also off by 2, and a sum
  // would give 4.
  EXPECT_EQ(at7->violation, 2);  // the Le row
  auto at3 = objective_as_minimum(p, std::vector<double>{3});
  EXPECT_EQ(at3->violation, 2);  // Ge residual -2, Eq |-2|; Le holds
  p.goal = SolverGoal::Max;
  auto bad = objective_as_minimum(p, std::vector<double>{kNaN});
  // A point that cannot be evaluated must be the worst one in the minimisation form. Infinity
  // keeps its sign even for Max, where a negated infinity would look like the best point.
  EXPECT_EQ(bad->objective, kCoreInf);
  EXPECT_EQ(bad->violation, kCoreInf);

  // The first two variables are integers and the third is not. Halves round away from zero, 2.5 to
  // 3 and -2.5 to -3, and a NaN falls back to its lower bound, here 1. Clamping needs no sheet, so
  // the context may be null.
  SolverProblem b{SolverGoal::Min, 0, {}, {0, -10, 1}, {10, 10, 4}, {1, 1, 0}, nullptr};
  std::vector<double> x{2.5, -2.5, kNaN};
  clamp_point_to_bounds(b, x);
  EXPECT_EQ(x, (std::vector<double>{3, -3, 1}));
}

TEST(SolverSolve, LinearModelsThroughTheSheet) {
  // A1, A2 variables; B1 = 3*A1 + 2*A2 (objective); B2 = A1 + A2 <= 4; B3 = A1 + 3*A2 <= 6.
  Document doc = document({{0, 0, "0"}, {1, 0, "0"}, {0, 1, "=3*A1+2*A2"}, {1, 1, "=A1+A2"}, {2, 1, "=A1+3*A2"},
                           {3, 1, "=A1*A2"}, {4, 1, "=1/0"}});
  const std::vector<core::CellRef> vars{{0, 0}, {1, 0}};
  std::vector<ConstraintRow> rows{{{1, 1}, 4, false, {}, RowRelation::Le}, {{2, 1}, 6, false, {}, RowRelation::Le}};
  const std::vector<double> lo{0, 0}, hi{kCoreInf, kCoreInf}, start{0, 0};

  SolverContext ctx = context_for(doc, vars, {0, 1}, rows);
  // At (4, 0) the objective is 12, while the corner (3, 1), where both rows are tight, gives only
  // 11.
  SolveOutcome o = solve(ctx, SolverGoal::Max, 0, SolverMethod::Simplex, start, lo, hi, {0, 0}, 0);
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.point[0], 4, 1e-9);
  EXPECT_NEAR(o.point[1], 0, 1e-9);
  // The sheet is evaluated a number of times that depends on the variables alone, here 2 + 2 = 4.
  EXPECT_EQ(ctx.evaluations, 4u);  // n + 2

  SolverContext goal = context_for(doc, vars, {0, 1}, rows);
  o = solve(goal, SolverGoal::ValueOf, 7, SolverMethod::Simplex, start, lo, hi, {0, 0}, 0);
  ASSERT_EQ(o.result, Result::Solved);
  // Many points reach 7, so the test checks the objective's value and not a particular point.
  EXPECT_NEAR(3 * o.point[0] + 2 * o.point[1], 7, 1e-9);

  // B4 multiplies the two variables and B5 is always an error. Simplex must refuse both, and
  // `not_linear` tells this refusal from a model whose constraints truly conflict.
  for (core::CellRef refused : {core::CellRef{3, 1}, core::CellRef{4, 1}}) {
    SolverContext bad = context_for(doc, vars, refused, rows);
    o = solve(bad, SolverGoal::Max, 0, SolverMethod::Simplex, start, lo, hi, {0, 0}, 0);
    EXPECT_EQ(o.result, Result::Infeasible);
    EXPECT_TRUE(o.not_linear) << refused.row;
  }

  // Integers: max 3x + 2y with x + 3y <= 6, x + y <= 4.5 -> (4, 0) relaxes to (4.5, 0).
  rows[0].rhs_constant = 4.5;
  // The context is built after the right side was changed, because it holds its own copy of the
  // rows.
  SolverContext ints = context_for(doc, vars, {0, 1}, rows);
  o = solve(ints, SolverGoal::Max, 0, SolverMethod::Simplex, start, lo, hi, {1, 1}, 0);
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_TRUE(o.completed);
  // Rounding 4.5 up would break the first row, and (3, 1) gives 11 against 12 here. The comparison
  // is exact, so integer variables must come back as whole numbers without a rounding residue.
  EXPECT_EQ(o.point, (std::vector<double>{4, 0}));

  // The second variable has the lower bound 2 and the upper bound 1. This must be noticed before
  // the sheet is evaluated even once.
  SolverContext crossed = context_for(doc, vars, {0, 1}, rows);
  EXPECT_EQ(solve(crossed, SolverGoal::Max, 0, SolverMethod::Simplex, start, {0, 2}, {1, 1}, {0, 0}, 0).result,
            Result::Infeasible);
  EXPECT_EQ(crossed.evaluations, 0u);
}

}  // namespace
}  // namespace tabulon::engine::solver
