// GRG Nonlinear: an augmented Lagrangian whose outer passes adjust the multipliers and the
// penalty weight, each pass a projected-gradient search with Barzilai-Borwein step lengths
// and Armijo backtracking. Derivatives are finite differences through the evaluation core,
// so every probe counts against the run's one evaluation limit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/solver/solver_methods.hpp"

namespace tabulon::engine::solver {

namespace {

constexpr double kGrgInf = std::numeric_limits<double>::infinity();
constexpr int kOuterPasses = 40;
constexpr int kInnerSteps = 500;
// Each rejected trial quarters the step, so the last of the 40 is about 3e23 times shorter than
// the first.
constexpr int kLineTrials = 40;
using Result = SolveOutcome::Result;

double bound_at(std::span<const double> bounds, std::size_t i, double missing) {
  return i < bounds.size() ? bounds[i] : missing;
}

// Raised to the lower bound, then lowered to the upper one, by plain comparisons.
void project(std::vector<double>& x, std::span<const double> lower, std::span<const double> upper) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i < lower.size() && x[i] < lower[i]) x[i] = lower[i];
    if (i < upper.size() && x[i] > upper[i]) x[i] = upper[i];
  }
}

// Brings every problem to one form: f is to be minimised, and a positive s on an inequality row is
// the amount by which it is broken. Returns nothing when the model evaluation does.
std::optional<PenaltyPoint> penalty_point(const PenaltyEnvironment& env, SolverContext& context,
                                          std::span<const double> x) {
  auto eval = evaluate_model(context, x);
  if (!eval) return std::nullopt;
  PenaltyPoint p;
  switch (env.goal) {
    case SolverGoal::Max: p.f = -eval->objective; break;
    case SolverGoal::Min: p.f = eval->objective; break;
    // The squared distance is smallest at the target: an objective of 7 with target 10 gives 9.
    case SolverGoal::ValueOf: p.f = (eval->objective - env.target) * (eval->objective - env.target); break;
  }
  p.s = std::move(eval->residuals);
  for (std::size_t i = 0; i < p.s.size() && i < env.relations.size(); ++i) {
    // A residual of -2 on a >= row becomes 2, a violation of 2, so the code below can treat it
    // like a <= row.
    if (env.relations[i] == RowRelation::Ge) p.s[i] = -p.s[i];
  }
  return p;
}

// The function the inner search minimises. Its value depends on lambda and mu, so two results are
// comparable only when both were computed with the same pair.
double penalised(const PenaltyEnvironment& env, const PenaltyPoint& p, std::span<const double> lambda, double mu) {
  double phi = p.f;
  for (std::size_t i = 0; i < p.s.size() && i < env.relations.size(); ++i) {
    const double s = p.s[i];
    const double l = i < lambda.size() ? lambda[i] : 0.0;
    if (env.relations[i] == RowRelation::Eq) {
      phi += l * s + mu / 2 * s * s;
    } else {
      // An inequality with slack and a zero multiplier adds nothing. With l = 0 and mu = 10, s =
      // -1 gives 0, while s = 0.5 gives shifted = 5 and adds 25 / 20 = 1.25. The division needs a
      // positive mu, which starts at 10 and never falls.
      const double shifted = std::max(0.0, l + mu * s);
      phi += (shifted * shifted - l * l) / (2 * mu);
    }
  }
  return phi;
}

// `strict`: a row that cannot be computed (an error in its cells) counts as violated without
// limit, so a point is never called feasible while a constraint shows an error.
double violation_of(const PenaltyEnvironment& env, const PenaltyPoint& p, bool strict = false) {
  double v = 0.0;
  for (std::size_t i = 0; i < p.s.size() && i < env.relations.size(); ++i) {
    if (strict && !std::isfinite(p.s[i])) return kGrgInf;
    const double term = env.relations[i] == RowRelation::Eq ? std::fabs(p.s[i]) : std::max(p.s[i], 0.0);
    if (!std::isnan(term)) v = std::max(v, term);
  }
  return v;
}

}  // namespace

// Takes a central difference per variable, at a cost of up to two model evaluations each. It works
// on a copy of the point and returns nothing as soon as one evaluation fails, so callers never see
// a partial gradient.
std::optional<std::vector<double>> finite_difference_gradient(const PenaltyEnvironment& env, SolverContext& context,
                                                              std::span<const double> point,
                                                              std::span<const double> multipliers, double mu) {
  const std::size_t n = context.variables.size();
  std::vector<double> x(n, 0.0);
  std::copy_n(point.begin(), std::min(n, point.size()), x.begin());
  std::vector<double> g(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const double xj = x[j];
    // The step grows with the coordinate so that it is not lost in rounding: 0.002 at 2000, but
    // never less than 1e-6.
    const double h = 1e-6 * std::max(std::fabs(xj), 1.0);
    double a = xj - h;
    double b = xj + h;
    // At a bound the difference becomes one-sided. With x at a lower bound of 0, a stays 0 and b
    // is 1e-6, and the division uses the actual distance b - a.
    if (a < bound_at(env.lower, j, -kGrgInf)) a = xj;
    if (b > bound_at(env.upper, j, kGrgInf)) b = xj;
    if (!(a < b)) continue;  // no room to move: the entry stays 0
    x[j] = a;
    auto pa = penalty_point(env, context, x);
    if (!pa) return std::nullopt;
    x[j] = b;
    auto pb = penalty_point(env, context, x);
    // The coordinate goes back before the next variable is probed; otherwise that slope would be
    // taken at a shifted point.
    x[j] = xj;
    if (!pb) return std::nullopt;
    const double d = (penalised(env, *pb, multipliers, mu) - penalised(env, *pa, multipliers, mu)) / (b - a);
    // A slope that cannot be computed leaves its variable still for this step instead of spreading
    // NaN through the next point.
    g[j] = std::isfinite(d) ? d : 0.0;
  }
  return g;
}

// x, current and phi_x describe the same point throughout and are replaced together after an
// accepted step. The returned objective is the minimised f, so for Max it is the negated objective
// and for ValueOf the squared distance.
SolveOutcome grg_nonlinear(SolverContext& context, std::span<const double> start, std::span<const double> lower,
                           std::span<const double> upper, SolverGoal goal, double target) {
  PenaltyEnvironment env{goal, target, {}, lower, upper};
  env.relations.reserve(context.rows.size());
  for (const ConstraintRow& row : context.rows) env.relations.push_back(row.relation);
  const std::size_t n = context.variables.size();
  const std::size_t m = context.rows.size();

  std::vector<double> x(start.begin(), start.end());
  x.resize(n, 0.0);
  project(x, lower, upper);
  auto at_x = penalty_point(env, context, x);
  if (!at_x) return SolveOutcome::of(Result::LimitWithoutFeasible);
  // Every later test compares against the start's value, so the search cannot begin from an error.
  if (!std::isfinite(at_x->f)) return SolveOutcome::of(Result::Infeasible);
  PenaltyPoint current = std::move(*at_x);

  // Past these the objective or a coordinate counts as running away without limit.
  const double f_limit = (std::fabs(current.f) + 1.0) * 1e15;
  std::vector<double> x_limit(n);
  for (std::size_t i = 0; i < n; ++i) x_limit[i] = (std::fabs(i < start.size() ? start[i] : 0.0) + 1.0) * 1e15;

  double scale = 1.0;
  for (const ConstraintRow& row : context.rows) scale = std::max(scale, std::fabs(row.rhs_constant));

  std::vector<double> lambda(m, 0.0);
  double mu = 10.0;
  double t = 1.0;
  double previous_violation = violation_of(env, current);
  bool limited = false;
  bool finished = false;
  const auto budget_spent = [&] { return context.evaluations >= context.evaluation_limit; };

  for (int pass = 1; pass <= kOuterPasses && !limited && !finished; ++pass) {
    // The multipliers and weight changed after the last pass, so the old phi_x belongs to a
    // different function and must be recomputed.
    double phi_x = penalised(env, current, lambda, mu);
    auto gradient = finite_difference_gradient(env, context, x, lambda, mu);
    if (!gradient) {
      limited = true;
      break;
    }
    std::vector<double> g = std::move(*gradient);
    if (pass == 1) {
      double largest = 0.0;
      for (double v : g) largest = std::max(largest, std::fabs(v));
      // Scales the first step so that no coordinate moves by more than 1: a largest slope of 50
      // gives t = 0.02. Later passes inherit t.
      t = largest > 0.0 ? 1.0 / largest : 1.0;
    }

    bool converged = false;
    int small_steps = 0;
    bool spent = false;
    for (int step = 1; step <= kInnerSteps && !converged; ++step) {
      std::vector<double> y(n);
      std::optional<PenaltyPoint> accepted;
      double phi_y = 0.0;
      double trial = t;
      for (int k = 0; k < kLineTrials; ++k) {
        for (std::size_t i = 0; i < n; ++i) y[i] = x[i] - trial * g[i];
        project(y, lower, upper);
        auto at_y = penalty_point(env, context, y);
        if (!at_y) {
          limited = true;
          break;
        }
        phi_y = penalised(env, *at_y, lambda, mu);
        double descent = 0.0;
        // The decrease is measured to the projected point, so a coordinate held at its bound adds
        // nothing to what is demanded.
        for (std::size_t i = 0; i < n; ++i) descent += (x[i] - y[i]) * g[i];
        if (std::isfinite(phi_y) && phi_y <= phi_x - 1e-4 * descent) {
          accepted = std::move(at_y);
          break;
        }
        trial *= 0.25;
      }
      if (limited) break;
      // If no step length lowers phi, the point counts as stationary, unless the evaluation budget
      // has run out.
      if (!accepted) {
        if (budget_spent()) limited = true;
        else converged = true;
        break;
      }
      if (std::fabs(accepted->f) > f_limit) return SolveOutcome::of(Result::Unbounded);
      for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(y[i]) > x_limit[i]) return SolveOutcome::of(Result::Unbounded);
      }
      double moved = 0.0, size = 1.0;
      for (std::size_t i = 0; i < n; ++i) {
        moved = std::max(moved, std::fabs(y[i] - x[i]));
        size = std::max(size, std::fabs(y[i]));
      }
      const bool small = moved <= 1e-10 * size || std::fabs(phi_x - phi_y) <= (std::fabs(phi_x) + 1.0) * 1e-13;
      // Three small steps in a row are needed, since a single one may only reflect a poor step
      // length.
      small_steps = small ? small_steps + 1 : 0;
      if (small_steps >= 3) converged = true;
      std::vector<double> old_x = std::exchange(x, y);
      current = std::move(*accepted);
      phi_x = phi_y;
      // The step is kept, and the pass may still converge. Only a pass that ends without
      // converging turns this into a limit.
      if (budget_spent()) spent = true;
      if (converged) break;

      auto next = finite_difference_gradient(env, context, x, lambda, mu);
      if (!next) {
        limited = true;
        break;
      }
      double ss = 0.0, sd = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double si = x[i] - old_x[i];
        ss += si * si;
        sd += si * ((*next)[i] - g[i]);
      }
      // The Barzilai-Borwein length is the inverse of the measured curvature: a move of 0.5 that
      // changes the slope by 2 gives 0.25 / 1 = 0.25. Without positive curvature the step just
      // accepted is made four times longer.
      t = sd > 0.0 ? std::min(std::max(ss / sd, 1e-12), 1e12) : std::min(4 * trial, 1e12);
      if (std::ranges::all_of(*next, [](double v) { return v == 0.0; })) converged = true;
      g = std::move(*next);
    }
    if (limited) break;
    if (!converged && spent) {
      limited = true;
      break;
    }

    const double v = violation_of(env, current);
    finished = converged && (m == 0 || v <= 1e-8 * scale);
    for (std::size_t i = 0; i < m && i < current.s.size(); ++i) {
      // Uses the mu this pass was minimised with, so it has to run before mu is raised. An
      // inequality multiplier stays at 0 or above: 3 + 10 * -0.5 = -2 becomes 0.
      const double next = lambda[i] + mu * current.s[i];
      lambda[i] = env.relations[i] == RowRelation::Eq ? next : std::max(0.0, next);
    }
    // The weight rises tenfold unless the pass cut the violation to a quarter or less. Going from
    // 0.4 to 0.2 raises it, going to 0.1 does not.
    if (v > 0.25 * previous_violation) mu = std::min(10 * mu, 1e10);
    previous_violation = v;
  }

  const double v = violation_of(env, current, true);
  const double tol = 1e-6 * scale;
  // A near miss is still returned as a point. With scale 1, a violation of 5e-6 passes this test
  // but exceeds tol, so the last argument below is false unless the search had finished.
  if (v > 10 * tol) return SolveOutcome::of(limited ? Result::LimitWithoutFeasible : Result::Infeasible);
  return SolveOutcome::solved(std::move(x), current.f, !limited && (finished || v <= tol));
}

}  // namespace tabulon::engine::solver
