#include "cmd/solver/simplex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tabulon::engine::solver {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using Result = SolveOutcome::Result;

SolveOutcome run(LinearModel model, std::vector<double> lower, std::vector<double> upper) {
  std::uint64_t budget = 2'000'000'000ULL;
  model.budget = &budget;
  return simplex_lp(model, lower, upper);
}

TEST(Simplex, SolvesBoundedProgramsAndReportsStatus) {
  // min -x - y  s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0  ->  x = 1.6, y = 1.2
  LinearModel lp{{-1, -1}, {{{1, 2}, RowRelation::Le, 4}, {{3, 1}, RowRelation::Le, 6}}};
  SolveOutcome o = run(lp, {0, 0}, {kInf, kInf});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.point[0], 1.6, 1e-9);
  EXPECT_NEAR(o.point[1], 1.2, 1e-9);
  EXPECT_NEAR(o.objective, -2.8, 1e-9);

  LinearModel infeasible{{1}, {{{1}, RowRelation::Ge, 5}, {{1}, RowRelation::Le, 3}}};
  EXPECT_EQ(run(infeasible, {0}, {kInf}).result, Result::Infeasible);

  LinearModel unbounded{{-1, 0}, {{{1, -1}, RowRelation::Le, 1}}};
  EXPECT_EQ(run(unbounded, {0, 0}, {kInf, kInf}).result, Result::Unbounded);

  EXPECT_EQ(run(lp, {0, 3}, {kInf, 2}).result, Result::Infeasible);  // crossed bounds
}

TEST(Simplex, FreeVariablesFlippedRowsAndFixedBounds) {
  // A free variable may end negative: min x s.t. x >= -7.
  LinearModel free_var{{1}, {{{1}, RowRelation::Ge, -7}}};
  SolveOutcome o = run(free_var, {-kInf}, {kInf});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.point[0], -7, 1e-9);

  // "-x <= -3" is x >= 3 once its right side is made non-negative.
  LinearModel flipped{{1}, {{{-1}, RowRelation::Le, -3}}};
  o = run(flipped, {0}, {kInf});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.point[0], 3, 1e-9);

  // Only an upper bound: x = upper - y.
  LinearModel upper_only{{-1}, {}};
  o = run(upper_only, {-kInf}, {4.5});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.point[0], 4.5, 1e-12);

  LinearModel fixed{{-1, 1}, {{{1, 1}, RowRelation::Le, 10}}};
  o = run(fixed, {2.5, 1}, {2.5, 9});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_DOUBLE_EQ(o.point[0], 2.5);
  EXPECT_NEAR(o.point[1], 1, 1e-12);
}

TEST(Simplex, NormalisingRowsExchangesRelations) {
  std::vector<LinearRow> rows{{{-1, 2}, RowRelation::Le, -3}, {{1}, RowRelation::Ge, -1}, {{1}, RowRelation::Eq, -2}};
  collect_rows_with_nonnegative_rhs(rows);
  EXPECT_EQ(rows[0].relation, RowRelation::Ge);
  EXPECT_EQ(rows[0].coefficients, (std::vector<double>{1, -2}));
  EXPECT_EQ(rows[0].rhs, 3);
  EXPECT_EQ(rows[1].relation, RowRelation::Le);
  EXPECT_EQ(rows[2].relation, RowRelation::Eq);
  EXPECT_EQ(rows[2].rhs, 2);
}

TEST(Simplex, DegenerateProgramTerminates) {
  // A classic cycling example for the most-negative rule; Bland's rule ends it.
  LinearModel lp{{-0.75, 150, -0.02, 6},
                 {{{0.25, -60, -0.04, 9}, RowRelation::Le, 0},
                  {{0.5, -90, -0.02, 3}, RowRelation::Le, 0},
                  {{0, 0, 1, 0}, RowRelation::Le, 1}}};
  SolveOutcome o = run(lp, {0, 0, 0, 0}, {kInf, kInf, kInf, kInf});
  ASSERT_EQ(o.result, Result::Solved);
  EXPECT_NEAR(o.objective, -0.05, 1e-9);
}

TEST(Simplex, WorkBudgetEndsTheRun) {
  LinearModel lp{{-1, -1}, {{{1, 2}, RowRelation::Le, 4}, {{3, 1}, RowRelation::Le, 6}}};
  std::uint64_t budget = 10;
  lp.budget = &budget;
  EXPECT_EQ(simplex_lp(lp, std::vector<double>{0, 0}, std::vector<double>{kInf, kInf}).result,
            Result::LimitWithoutFeasible);
}

// A relaxation that records the bounds of every node it is asked to solve.
struct Recorder {
  std::vector<std::pair<std::vector<double>, std::vector<double>>> nodes;
  std::function<SolveOutcome(const std::vector<double>&, const std::vector<double>&)> answer;
  RelaxationSolver solver() {
    return [this](const std::vector<double>& lo, const std::vector<double>& hi) {
      nodes.emplace_back(lo, hi);
      return answer(lo, hi);
    };
  }
};

TEST(BranchAndBound, ExploresTheNearerSideFirst) {
  for (const auto& [relaxed, first_is_down] : std::vector<std::pair<double, bool>>{{2.4, true}, {2.6, false}}) {
    Recorder rec;
    rec.answer = [&, relaxed = relaxed](const std::vector<double>& lo, const std::vector<double>& hi) {
      const double x = std::min(std::max(relaxed, lo[0]), hi[0]);
      return SolveOutcome::solved({x}, -x, true);
    };
    SolveOutcome o = branch_and_bound({0}, {10}, {1}, 100, 0, rec.solver());
    ASSERT_GE(rec.nodes.size(), 2u) << relaxed;
    if (first_is_down) EXPECT_EQ(rec.nodes[1].second[0], 2) << relaxed;
    else EXPECT_EQ(rec.nodes[1].first[0], 3) << relaxed;
    ASSERT_EQ(o.result, Result::Solved);
    EXPECT_EQ(o.point[0], 3);  // max x: the up side wins either way
    EXPECT_TRUE(o.completed);
  }
}

TEST(BranchAndBound, IntegerOptimalityPrunesNearNodes) {
  // Root splits on x; the down child is integral at -100, the up child relaxes to `v`.
  for (const auto& [v, explored] : std::vector<std::pair<double, bool>>{{-104, false}, {-106, true}}) {
    Recorder rec;
    rec.answer = [v = v](const std::vector<double>& lo, const std::vector<double>& hi) {
      if (lo[0] == 0 && hi[0] == 10) return SolveOutcome::solved({0.4, 0}, -110, true);
      if (hi[0] == 0) return SolveOutcome::solved({0, 0}, -100, true);
      if (lo[1] > 0 || hi[1] < 1) return SolveOutcome::of(Result::Infeasible);
      return SolveOutcome::solved({1, 0.5}, v, true);
    };
    (void)branch_and_bound({0, 0}, {10, 10}, {1, 1}, 100, 0.05, rec.solver());  // the nodes it visits are what counts
    EXPECT_EQ(rec.nodes.size(), explored ? 5u : 3u) << v;  // explored: it branches on y
  }
}

TEST(BranchAndBound, TiesGoToTheHigherIndexAndLimitsStop) {
  Recorder rec;
  rec.answer = [](const std::vector<double>& lo, const std::vector<double>& hi) {
    if (hi[1] == 10 && lo[1] == 0) return SolveOutcome::solved({0.5, 0.5}, -1, true);
    return SolveOutcome::of(Result::Infeasible);
  };
  SolveOutcome o = branch_and_bound({0, 0}, {10, 10}, {1, 1}, 100, 0, rec.solver());
  ASSERT_EQ(rec.nodes.size(), 3u);
  // Variable 1 was split, up side first (a fraction of one half is not below one half).
  EXPECT_EQ(rec.nodes[1].first, (std::vector<double>{0, 1}));
  EXPECT_EQ(rec.nodes[1].second, (std::vector<double>{10, 10}));
  EXPECT_EQ(rec.nodes[2].second, (std::vector<double>{10, 0}));
  EXPECT_EQ(o.result, Result::Infeasible);

  // The node limit with no incumbent gives a limit without a point; with one, that point.
  rec.nodes.clear();
  EXPECT_EQ(branch_and_bound({0, 0}, {10, 10}, {1, 1}, 1, 0, rec.solver()).result, Result::LimitWithoutFeasible);

  Recorder unb;
  unb.answer = [](const std::vector<double>& lo, const std::vector<double>& hi) {
    if (hi[0] == 0) return SolveOutcome::solved({0}, 0, true);
    if (lo[0] == 0) return SolveOutcome::solved({0.5}, -1, true);
    return SolveOutcome::of(Result::Unbounded);
  };
  // Unbounded below the root only drops that node.
  SolveOutcome u = branch_and_bound({0}, {10}, {1}, 100, 0, unb.solver());
  ASSERT_EQ(u.result, Result::Solved);
  EXPECT_EQ(u.point[0], 0);
}

}  // namespace
}  // namespace tabulon::engine::solver
