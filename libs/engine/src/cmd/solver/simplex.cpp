/*
 * Solves linear problems with a two-phase tableau simplex, adds whole-number variables by branch
 * and bound, and chooses the method for a run. A linear run first measures its coefficients by
 * evaluating the model at a few points and rejects models that do not behave linearly. The
 * resulting matrix is then solved without further evaluations, once or once per branch node, and
 * all these solves draw on one shared work budget. Branch and bound knows its relaxation only as a
 * callback, so it drives the nonlinear method just as well. Everything is minimised internally.
 */
#include "cmd/solver/simplex.hpp"

#include "cmd/solver/solver_methods.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabulon::engine::solver {

namespace {

constexpr double kSimplexInf = std::numeric_limits<double>::infinity();
using Result = SolveOutcome::Result;

bool all_finite(double f, const std::vector<double>& r) {
  return std::isfinite(f) && std::ranges::all_of(r, [](double x) { return std::isfinite(x); });
}

// The allowance grows with the size of the summed terms, because large terms that cancel leave
// large rounding errors. Terms totalling 1e6 around a result of 0 may be off by about 1.
bool close_enough(double actual, double predicted, double scale) {
  return std::isfinite(actual) && std::fabs(actual - predicted) <= (std::fabs(actual) + 1.0 + scale) * 1e-6;
}

// Returns the largest value instead of wrapping around, so a huge tableau can never look cheap.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace

// Evaluates the model n + 2 times: at the start, once per variable and at a check point. When it
// gives up, model stays empty and outcome holds the reason.
LinearBuild build_linear_model(SolverContext& context, SolverGoal goal, double target, std::span<const double> start) {
  LinearBuild out;
  const std::size_t n = start.size();
  const auto limit = [&] { out.outcome = SolveOutcome::of(Result::LimitWithoutFeasible); return out; };
  const auto not_linear = [&] {
    out.outcome = SolveOutcome::of(Result::Infeasible);
    out.outcome.not_linear = true;
    return out;
  };

  const std::vector<double> x0(start.begin(), start.end());
  auto base = evaluate_model(context, x0);
  if (!base) return limit();
  if (!all_finite(base->objective, base->residuals)) return not_linear();
  const std::size_t m = base->residuals.size();

  std::vector<double> c(n, 0.0);
  std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
  std::vector<double> step = x0;
  for (std::size_t j = 0; j < n; ++j) {
    // In a linear model a step of 1 gives the coefficient directly. For 3x + 5 at x = 2 the values
    // 11 and 14 give c = 3, and removing 3 * 2 from 11 leaves the constant k = 5.
    step[j] = x0[j] + 1.0;
    auto e = evaluate_model(context, step);
    // Reset before the next column, so that each difference belongs to one variable alone.
    step[j] = x0[j];
    if (!e) return limit();
    c[j] = e->objective - base->objective;
    for (std::size_t i = 0; i < std::min(m, e->residuals.size()); ++i) a[i][j] = e->residuals[i] - base->residuals[i];
  }
  double k = base->objective;
  for (std::size_t j = 0; j < n; ++j) k -= c[j] * x0[j];
  std::vector<double> b(m);
  for (std::size_t i = 0; i < m; ++i) {
    b[i] = base->residuals[i];
    for (std::size_t j = 0; j < n; ++j) b[i] -= a[i][j] * x0[j];
  }

  std::vector<double> y(n);
  for (std::size_t j = 0; j < n; ++j) {
    // The check point moves the variables by uneven amounts in both directions: +1.7, -0.8, +2.3
    // for the first three. This exposes curvature that single unit steps hide. For x squared at 0
    // the unit step suggests a slope of 1 and predicts 1.7, but the model returns 2.89.
    y[j] = j % 2 == 0 ? x0[j] + 1.7 + 0.3 * static_cast<double>(j % 5) : x0[j] - 0.6 - 0.2 * static_cast<double>(j % 3);
  }
  auto probe = evaluate_model(context, y);
  if (!probe) return limit();
  double p = k, s = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    p += c[j] * y[j];
    s += std::fabs(c[j] * y[j]);
  }
  if (!close_enough(probe->objective, p, s)) return not_linear();
  for (std::size_t i = 0; i < std::min(m, probe->residuals.size()); ++i) {
    double pi = b[i], si = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      pi += a[i][j] * y[j];
      si += std::fabs(a[i][j] * y[j]);
    }
    if (!close_enough(probe->residuals[i], pi, si)) return not_linear();
  }

  LinearModel model;
  const std::size_t rows = std::min(m, context.rows.size());
  // A residual has the form a * x + b and is compared with 0, so the constant moves to the right
  // with its sign changed.
  for (std::size_t i = 0; i < rows; ++i) model.rows.push_back({a[i], context.rows[i].relation, -b[i]});
  switch (goal) {
    case SolverGoal::Max:
      model.objective = c;
      for (double& v : model.objective) v = -v;
      break;
    case SolverGoal::Min: model.objective = c; break;
    case SolverGoal::ValueOf:
      // Reaching a target becomes one more equality row, with the constant k taken off the target.
      // The objective is then all zeros, so any feasible point will do.
      model.rows.push_back({c, RowRelation::Eq, target - k});
      model.objective.assign(n, 0.0);
      break;
  }
  const std::uint64_t mm = model.rows.size();
  // Counted in tableau cells, the unit simplex_iterate charges in. Large models get more than the
  // fixed minimum.
  out.budget = std::max<std::uint64_t>(2'000'000'000ULL, saturating_mul(4 * n + 2 * mm + 1, mm + 2 * n + 1));
  out.model = std::move(model);
  return out;
}

// Negating a row turns its inequality round: -x <= -3 becomes x >= 3. The starting basis takes its
// values straight from the right-hand sides, so none of them may be negative.
void collect_rows_with_nonnegative_rhs(std::vector<LinearRow>& rows) {
  for (LinearRow& row : rows) {
    if (!(row.rhs >= 0.0)) {
      for (double& v : row.coefficients) v = -v;
      row.rhs = -row.rhs;
      if (row.relation == RowRelation::Le) row.relation = RowRelation::Ge;
      else if (row.relation == RowRelation::Ge) row.relation = RowRelation::Le;
    }
  }
}

void simplex_pivot(std::vector<std::vector<double>>& rows, std::vector<double>& objective, std::size_t pivot_row,
                   std::size_t pivot_col) {
  if (pivot_row >= rows.size() || pivot_col >= rows[pivot_row].size()) return;
  std::vector<double>& pr = rows[pivot_row];
  // Copied, because the division below overwrites this cell partway through the row.
  const double pivot = pr[pivot_col];
  if (pivot == 0.0) return;
  for (double& v : pr) v /= pivot;
  const auto eliminate = [&](std::vector<double>& row) {
    if (pivot_col >= row.size()) return;
    // Also a copy, since the loop clears this cell before it reaches the rest of the row.
    const double f = row[pivot_col];
    if (f == 0.0) return;  // NaN still eliminates
    const std::size_t len = std::min(row.size(), pr.size());
    for (std::size_t j = 0; j < len; ++j) row[j] -= f * pr[j];
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r != pivot_row) eliminate(rows[r]);
  }
  // The objective row is reduced like the others, which keeps its last cell at the negated
  // objective value.
  eliminate(objective);
}

// Returns 0 at the optimum, 1 when the objective can fall without limit and 2 when the budget runs
// out. The last cell of each row is its right-hand side. The objective row must hold zeros in the
// basic columns on entry, and basis[r] names the column that row r solves for.
int simplex_iterate(std::vector<std::vector<double>>& rows, std::vector<std::size_t>& basis,
                    std::vector<double>& objective, const std::vector<std::uint8_t>& allowed, std::uint64_t& budget) {
  const std::size_t len = objective.size();
  const std::uint64_t work = std::max<std::uint64_t>(1, saturating_mul(rows.size() + 1, len));
  std::size_t degenerate = 0;
  for (;;) {
    // The cost of one full pivot is charged before the work begins, so the budget cannot drop
    // below zero.
    if (budget < work) return 2;
    budget -= work;
    if (len < 2) return 0;
    std::size_t enter = len;
    for (std::size_t j = 0; j + 1 < len; ++j) {
      // The small negative threshold keeps rounding leftovers from being taken for a possible
      // improvement.
      if (j >= allowed.size() || allowed[j] == 0 || !(objective[j] < -1e-9)) continue;
      // After more than 50 pivots in a row without progress, the first eligible column enters
      // instead of the steepest. Together with the lowest-index choice among tied rows this is
      // Bland's rule, which prevents endless cycling.
      if (degenerate > 50) {
        enter = j;
        break;
      }
      if (enter == len || objective[j] < objective[enter]) enter = j;
    }
    if (enter == len) return 0;
    std::size_t leave = rows.size();
    double best = kSimplexInf;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const double e = enter < rows[r].size() ? rows[r][enter] : 0.0;
      if (!(e > 1e-9)) continue;
      // The smallest ratio tells how far the entering variable can grow before a basic one reaches
      // 0. Entries 2 and 1 with right-hand sides 6 and 5 give 3 and 5, so the first row leaves;
      // picking the second would make the first negative.
      const double ratio = rows[r].back() / e;
      if (leave == rows.size() || ratio < best - 1e-12) {
        leave = r;
        best = ratio;
      } else if (std::fabs(ratio - best) <= 1e-12 && basis[r] < basis[leave]) {
        leave = r;
        best = std::min(best, ratio);
      }
    }
    // No row restrains the entering variable, so the objective has no lower limit.
    if (leave == rows.size()) return 1;
    degenerate = best > 1e-9 ? 0 : degenerate + 1;
    simplex_pivot(rows, objective, leave, enter);
    basis[leave] = enter;
  }
}

// Rewrites the problem over non-negative columns, finds a feasible basis in phase one, optimises
// in phase two and maps the result back. model.budget must point to a live counter, which is
// reduced even though the model itself is const. The returned value is the minimised objective
// without the constant of the measured model.
SolveOutcome simplex_lp(const LinearModel& model, std::span<const double> lower, std::span<const double> upper) {
  const std::size_t n = model.objective.size();
  for (std::size_t i = 0; i < std::min(lower.size(), upper.size()); ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::of(Result::Infeasible);
  }

  // Shift each variable onto non-negative columns: x = lower + y, x = upper - y, or y+ - y-.
  struct Column {
    // Model variable this column belongs to. A variable without bounds owns two columns with
    // opposite signs.
    std::size_t var;
    double sign;
  };
  std::vector<Column> columns;
  std::vector<double> shift(n, 0.0);
  std::vector<LinearRow> bound_rows;
  for (std::size_t i = 0; i < n; ++i) {
    const double lo = i < lower.size() ? lower[i] : -kSimplexInf;
    const double hi = i < upper.size() ? upper[i] : kSimplexInf;
    if (std::isfinite(lo)) {
      shift[i] = lo;
      columns.push_back({i, 1.0});
      // A variable from 2 to 7 becomes y >= 0 with the extra row y <= 5.
      if (std::isfinite(hi)) bound_rows.push_back({{}, RowRelation::Le, hi - lo});
      // The width of a full row is not known until all columns exist, so the single coefficient
      // holds the column index for now.
      if (std::isfinite(hi)) bound_rows.back().coefficients.assign(1, static_cast<double>(columns.size() - 1));
    } else if (std::isfinite(hi)) {
      // With only an upper bound, x = upper - y needs no extra row, because y >= 0 already
      // enforces it.
      shift[i] = hi;
      columns.push_back({i, -1.0});
    } else {
      columns.push_back({i, 1.0});
      columns.push_back({i, -1.0});
    }
  }
  const std::size_t ncols = columns.size();

  // Dense rows over the columns; bound rows carry their column index in coefficients[0].
  std::vector<LinearRow> dense;
  dense.reserve(model.rows.size() + bound_rows.size());
  for (const LinearRow& row : model.rows) {
    LinearRow d{std::vector<double>(ncols, 0.0), row.relation, row.rhs};
    for (std::size_t c = 0; c < ncols; ++c) {
      const std::size_t v = columns[c].var;
      d.coefficients[c] = (v < row.coefficients.size() ? row.coefficients[v] : 0.0) * columns[c].sign;
    }
    // Moves the shift to the right-hand side: with x = 4 + y, the row 3x <= 20 becomes 3y <= 8.
    for (std::size_t v = 0; v < std::min(n, row.coefficients.size()); ++v) d.rhs -= row.coefficients[v] * shift[v];
    dense.push_back(std::move(d));
  }
  for (const LinearRow& b : bound_rows) {
    LinearRow d{std::vector<double>(ncols, 0.0), RowRelation::Le, b.rhs};
    d.coefficients[static_cast<std::size_t>(b.coefficients[0])] = 1.0;
    dense.push_back(std::move(d));
  }
  // Has to come before the counting below, because turning a relation round changes whether the
  // row needs an artificial column.
  collect_rows_with_nonnegative_rhs(dense);

  std::size_t slacks = 0, artificials = 0;
  double largest_rhs = 0.0;
  for (const LinearRow& r : dense) {
    if (r.relation != RowRelation::Eq) ++slacks;
    if (r.relation != RowRelation::Le) ++artificials;
    largest_rhs = std::max(largest_rhs, std::fabs(r.rhs));
  }
  const std::size_t total = ncols + slacks + artificials;
  std::vector<std::vector<double>> rows(dense.size(), std::vector<double>(total + 1, 0.0));
  std::vector<std::size_t> basis(dense.size(), 0);
  std::size_t next_slack = ncols, next_art = ncols + slacks;
  for (std::size_t r = 0; r < dense.size(); ++r) {
    std::ranges::copy(dense[r].coefficients, rows[r].begin());
    rows[r][total] = dense[r].rhs;
    switch (dense[r].relation) {
      case RowRelation::Le:
        rows[r][next_slack] = 1.0;
        basis[r] = next_slack++;
        break;
      case RowRelation::Ge:
        // The surplus enters with -1 and cannot start in the basis, where it would take a negative
        // value. An artificial column starts there instead.
        rows[r][next_slack++] = -1.0;
        rows[r][next_art] = 1.0;
        basis[r] = next_art++;
        break;
      case RowRelation::Eq:
        rows[r][next_art] = 1.0;
        basis[r] = next_art++;
        break;
    }
  }

  std::uint64_t& budget = *model.budget;
  const std::size_t structural_and_slack = ncols + slacks;
  const auto is_artificial = [&](std::size_t col) { return col >= structural_and_slack && col < total; };
  if (artificials > 0) {
    std::vector<double> obj(total + 1, 0.0);
    // Phase one minimises the sum of the artificials. Subtracting their rows gives the basic
    // columns a zero cost, as simplex_iterate requires.
    for (std::size_t j = structural_and_slack; j < total; ++j) obj[j] = 1.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!is_artificial(basis[r])) continue;
      for (std::size_t j = 0; j <= total; ++j) obj[j] -= rows[r][j];
    }
    const std::vector<std::uint8_t> allowed(total, 1);
    // Only the budget result matters here, since a sum of non-negative values cannot fall without
    // limit.
    if (simplex_iterate(rows, basis, obj, allowed, budget) == 2) return SolveOutcome::of(Result::LimitWithoutFeasible);
    const double tolerance = 1e-7 * (dense.empty() ? 1.0 : std::max(1.0, largest_rhs));
    // The last cell holds the negated sum of the artificials. If a real amount remains, no point
    // satisfies all rows.
    if (-obj[total] > tolerance) return SolveOutcome::of(Result::Infeasible);
    // An artificial can stay in the basis at about zero, and it is swapped for a real column where
    // the row offers one. A row with no usable entry merely repeats others and keeps its
    // artificial.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!is_artificial(basis[r])) continue;
      for (std::size_t j = 0; j < structural_and_slack; ++j) {
        if (std::fabs(rows[r][j]) > 1e-9) {
          simplex_pivot(rows, obj, r, j);
          basis[r] = j;
          break;
        }
      }
    }
  }

  std::vector<double> cost(total + 1, 0.0);
  for (std::size_t c = 0; c < ncols; ++c) cost[c] = model.objective[columns[c].var] * columns[c].sign;
  std::vector<double> obj = cost;
  // Clears the cost of each basic column, so the objective row matches the basis that phase one
  // left behind.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double cb = cost[basis[r]];
    if (cb == 0.0) continue;
    for (std::size_t j = 0; j <= total; ++j) obj[j] -= cb * rows[r][j];
  }
  std::vector<std::uint8_t> allowed(total, 0);
  // Artificial columns stay barred in phase two; letting one back in would allow its row to be
  // broken again.
  std::fill_n(allowed.begin(), structural_and_slack, 1);
  const int phase2 = simplex_iterate(rows, basis, obj, allowed, budget);
  if (phase2 == 2) return SolveOutcome::of(Result::LimitWithoutFeasible);
  if (phase2 == 1) return SolveOutcome::of(Result::Unbounded);

  std::vector<double> values(total, 0.0);
  // Columns outside the basis are 0 at a vertex, so the others can be read from the right-hand
  // sides.
  for (std::size_t r = 0; r < rows.size(); ++r) values[basis[r]] = rows[r][total];
  std::vector<double> x = shift;
  // Reverses the shift: an upper bound of 9 with y = 2 gives x = 7, and a split variable sums its
  // two columns.
  for (std::size_t c = 0; c < ncols; ++c) x[columns[c].var] += values[c] * columns[c].sign;
  double value = 0.0;
  for (std::size_t i = 0; i < n; ++i) value += model.objective[i] * x[i];
  return SolveOutcome::solved(std::move(x), value, true);
}

// Searches depth first for the lowest objective, with relax solving each node while ignoring the
// whole-number rule. The best whole-number point so far is the incumbent, returned with a last
// argument of false if the search stops early.
SolveOutcome branch_and_bound(const std::vector<double>& lower, const std::vector<double>& upper,
                              const std::vector<std::uint8_t>& integer, std::size_t node_limit, double optimality,
                              const RelaxationSolver& relax) {
  struct Node {
    std::vector<double> lower, upper;
  };
  std::vector<Node> stack{{lower, upper}};
  std::optional<std::vector<double>> incumbent;
  double incumbent_value = 0.0;
  std::size_t nodes = 0;
  bool incomplete = false;
  const auto stopped = [&] {
    if (incumbent) return SolveOutcome::solved(*incumbent, incumbent_value, false);
    return SolveOutcome::of(Result::LimitWithoutFeasible);
  };

  bool root = true;
  while (!stack.empty()) {
    if (nodes >= node_limit) return stopped();
    Node node = std::move(stack.back());
    stack.pop_back();
    SolveOutcome r = relax(node.lower, node.upper);
    ++nodes;
    const bool at_root = std::exchange(root, false);
    // A relaxation that ran out of its limit ends the whole search, not just this node.
    if (r.result == Result::LimitWithoutFeasible) return stopped();
    if (r.result == Result::Unbounded) {
      if (at_root) return SolveOutcome::of(Result::Unbounded);
      continue;
    }
    if (r.result != Result::Solved) continue;
    // A relaxation that is not known to be optimal may hide a better branch, so the final answer
    // can no longer count as proven.
    if (!r.completed) incomplete = true;
    const double v = r.objective;
    if (incumbent) {
      const double best = incumbent_value;
      // Skips nodes that cannot beat the incumbent by more than the requested share. With an
      // incumbent of 100 and optimality 0.05, a node at 96 is dropped and one at 94 is explored.
      if (v >= best - std::max(std::fabs(best), 1e-12) * optimality - 1e-9 * (std::fabs(best) + 1.0)) continue;
    }
    const std::size_t count = std::min(integer.size(), r.point.size());
    std::size_t branch = count;
    double widest = 1e-6;
    for (std::size_t j = 0; j < count; ++j) {
      if (integer[j] == 0) continue;
      const double frac = std::fabs(r.point[j] - round_half_away(r.point[j]));
      // Branches on the variable farthest from a whole number: 2.5 is chosen over 3.2. On a tie
      // the later variable wins.
      if (frac > 1e-6 && (branch == count || frac >= widest)) {
        branch = j;
        widest = frac;
      }
    }
    if (branch == count) {
      std::vector<double> x(r.point.begin(), r.point.begin() + static_cast<std::ptrdiff_t>(count));
      for (std::size_t j = 0; j < count; ++j) {
        // Removes the remaining deviation of up to 1e-6, so callers receive exact whole numbers.
        // The stored objective is still that of the relaxation.
        if (integer[j] != 0) x[j] = round_half_away(x[j]);
      }
      incumbent = std::move(x);
      incumbent_value = v;
      continue;
    }
    const double a = r.point[branch];
    Node down = node, up = std::move(node);
    // At 2.3 one child is capped at 2 and the other starts at 3. No whole number is lost, and the
    // fractional point lies in neither child.
    down.upper[branch] = std::min(down.upper[branch], std::floor(a));
    up.lower[branch] = std::max(up.lower[branch], std::ceil(a));
    // The stack pops the last entry first, so the child nearer to the relaxed value is pushed last
    // and explored next.
    if (a - std::floor(a) < 0.5) {
      stack.push_back(std::move(up));
      stack.push_back(std::move(down));
    } else {
      stack.push_back(std::move(down));
      stack.push_back(std::move(up));
    }
  }
  if (incumbent) return SolveOutcome::solved(*incumbent, incumbent_value, !incomplete);
  // An empty stack without an incumbent proves infeasibility only if every solved relaxation was
  // complete.
  return SolveOutcome::of(incomplete ? Result::LimitWithoutFeasible : Result::Infeasible);
}

SolveOutcome solve(SolverContext& context, SolverGoal goal, double target, SolverMethod method,
                   std::span<const double> start, const std::vector<double>& lower, const std::vector<double>& upper,
                   const std::vector<std::uint8_t>& integer, double optimality, const EvolutionaryOptions& options) {
  // Crossed bounds are rejected before the model is evaluated at all.
  for (std::size_t i = 0; i < std::min(lower.size(), upper.size()); ++i) {
    if (lower[i] > upper[i]) return SolveOutcome::of(Result::Infeasible);
  }
  const bool has_integers = std::ranges::any_of(integer, [](std::uint8_t f) { return f != 0; });
  if (method == SolverMethod::Evolutionary) {
    return evolutionary(context, start, lower, upper, integer, goal, target, options);
  }
  if (method == SolverMethod::Grg) {
    if (!has_integers) return grg_nonlinear(context, start, lower, upper, goal, target);
    // Each node starts from the caller's point moved into the node's bounds.
    return branch_and_bound(lower, upper, integer, 200, optimality,
                            [&](const std::vector<double>& lo, const std::vector<double>& hi) {
                              std::vector<double> from(start.begin(), start.end());
                              for (std::size_t i = 0; i < from.size(); ++i) {
                                if (i < lo.size() && from[i] < lo[i]) from[i] = lo[i];
                                if (i < hi.size() && from[i] > hi[i]) from[i] = hi[i];
                              }
                              // Nodes share one context, so they also share its evaluation limit
                              // rather than each getting a fresh one.
                              return grg_nonlinear(context, from, lo, hi, goal, target);
                            });
  }
  // The coefficients do not depend on the bounds, so one build serves all branch nodes.
  LinearBuild built = build_linear_model(context, goal, target, start);
  if (!built.model) return built.outcome;
  // The pointer is set here, once the struct is in its final place; it refers to a member of
  // built, which must outlive every solve below. Branch nodes therefore use up a common budget.
  built.model->budget = &built.budget;
  if (!has_integers) return simplex_lp(*built.model, lower, upper);
  const LinearModel& model = *built.model;
  return branch_and_bound(lower, upper, integer, 10000, optimality,
                          [&](const std::vector<double>& lo, const std::vector<double>& hi) {
                            return simplex_lp(model, lo, hi);
                          });
}

}  // namespace tabulon::engine::solver
