// The Evolutionary method: a population inside the bounds, tournaments of two, blend
// crossover, Gaussian mutation and an elite that always survives, then a compass search
// around the best point. Constraints compare feasibility first, never by penalties. One
// SplitMix64 generator seeded from the options makes every run repeatable.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cmd/solver/solver_methods.hpp"

namespace tabulon::engine::solver {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kSeedMix = 0x2545f4914f6cdd1dULL;
constexpr int kPolishPasses = 10000;
using Result = SolveOutcome::Result;

// The state moves by a fixed odd step, so it runs through all 2^64 values before it repeats. The
// shifts and multiplications scramble only the returned copy, never the state itself.
std::uint64_t next_word(std::uint64_t& state) noexcept {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Feasible beats infeasible; among feasible the lower objective, among infeasible the lower
// violation. Ties keep the incumbent.
bool better(const EvaluatedPoint& c, const EvaluatedPoint& b, double tol) {
  // Violations at or under tol count as none, so two points inside the tolerance are compared on
  // objective alone, even if one breaks a row slightly more than the other.
  if (c.violation <= tol) return b.violation > tol || c.objective < b.objective;
  return b.violation > tol && c.violation < b.violation;
}

}  // namespace

// Dropping 11 bits leaves 53, as many as a double holds exactly. The scaling by 2^-53 then gives
// values from 0 up to but not including 1.
double next_uniform(std::uint64_t& state) noexcept {
  return static_cast<double>(next_word(state) >> 11) * 0x1.0p-53;
}

// Each coordinate takes two draws from the shared state, and two more when it mutates, so adding
// or reordering a draw changes every later number of a seeded run. The child may lie outside the
// bounds and the caller has to clamp it.
std::vector<double> fold_random_points_in_bounds(std::span<const double> a, std::span<const double> b,
                                                 std::span<const double> widths, std::uint64_t& state,
                                                 double mutation_rate) {
  const std::size_t n = std::min({a.size(), b.size(), widths.size()});
  std::vector<double> child(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double u1 = next_uniform(state);
    // The blend weight runs from -0.25 to 1.25, so children can land a little beyond either
    // parent. With a = 2 and b = 6, u1 = 0 gives 1, 0.5 gives 4 and values near 1 approach 7.
    double x = a[i] + (b[i] - a[i]) * (1.5 * u1 - 0.25);
    if (next_uniform(state) < mutation_rate) {
      // A draw of exactly 0 would make the logarithm infinite, so it is raised to the smallest
      // normal double. The two draws form a Box-Muller normal value, scaled to a standard
      // deviation of a tenth of the width.
      const double u3 = std::max(next_uniform(state), std::numeric_limits<double>::min());
      const double u4 = next_uniform(state);
      x += std::cos(2 * std::numbers::pi * u4) * std::sqrt(-2 * std::log(u3)) * 0.1 * widths[i];
    }
    child[i] = x;
  }
  return child;
}

// Works in three stages: evaluate a first population, breed generations until a stop reason is
// set, then polish the best point. Polishing follows every stop reason, and only the violation of
// the final best point decides between a solution and a failure.
SolveOutcome evolutionary(SolverContext& context, std::span<const double> start, std::span<const double> lower,
                          std::span<const double> upper, std::span<const std::uint8_t> integer, SolverGoal goal,
                          double target, const EvolutionaryOptions& options) {
  const std::size_t n = context.variables.size();
  // Starting at 1 keeps the tolerance from falling below 1e-6. A largest right-hand side of 5000
  // widens it to 0.005.
  double largest_rhs = 1.0;
  for (const ConstraintRow& row : context.rows) largest_rhs = std::max(largest_rhs, std::fabs(row.rhs_constant));
  const double tol = 1e-6 * largest_rhs;

  std::vector<double> x(start.begin(), start.end());
  x.resize(n, 0.0);
  SolverProblem problem{goal, target, {}, std::vector<double>(n), std::vector<double>(n),
                        std::vector<std::uint8_t>(n, 0), &context};
  for (const ConstraintRow& row : context.rows) problem.relations.push_back(row.relation);
  std::vector<double> width(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double lo = i < lower.size() ? lower[i] : -kInf;
    const double hi = i < upper.size() ? upper[i] : kInf;
    if (std::isfinite(lo) && x[i] < lo) x[i] = lo;
    if (std::isfinite(hi) && x[i] > hi) x[i] = hi;
    // Random members need a finite range, so an open side reaches 100 from the start point, which
    // has already been moved inside the given bounds. A start of 3 with lower bound 10 and no
    // upper one is searched from 10 to 110.
    problem.lower[i] = std::isfinite(lo) ? lo : x[i] - 100;
    problem.upper[i] = std::isfinite(hi) ? hi : x[i] + 100;
    if (i < integer.size()) problem.integer[i] = integer[i];
    if (problem.lower[i] > problem.upper[i]) return SolveOutcome::of(Result::Infeasible);
    // An integer variable needs a whole number between its bounds. From 2.2 to 2.8 the floor is 2
    // and the ceiling 3, so there is none.
    if (problem.integer[i] != 0 && std::floor(problem.upper[i]) < std::ceil(problem.lower[i])) {
      return SolveOutcome::of(Result::Infeasible);
    }
    width[i] = std::max(problem.upper[i] - problem.lower[i], 1e-9);
  }
  std::uint64_t state = options.random_seed ^ kSeedMix;
  // A requested size of 3 becomes 10, and one of 5000 becomes 1000.
  const std::size_t size = static_cast<std::size_t>(std::clamp<std::uint64_t>(options.population_size, 10, 1000));

  StopReason stop = StopReason::None;
  std::vector<EvaluatedPoint> population;
  population.reserve(size);
  for (std::size_t k = 0; k < size; ++k) {
    std::vector<double> member = x;
    // Member 0 stays at the start point, so the result can never rank below the start.
    if (k > 0) {
      for (std::size_t i = 0; i < n; ++i) {
        member[i] = problem.lower[i] + next_uniform(state) * (problem.upper[i] - problem.lower[i]);
      }
    }
    clamp_point_to_bounds(problem, member);
    auto evaluated = objective_as_minimum(problem, member);
    if (!evaluated) {
      // Without the start's evaluation there is nothing to return. A later failure keeps the
      // members evaluated so far, skips breeding and goes on with the best of them.
      if (k == 0) return SolveOutcome::of(Result::LimitWithoutFeasible);
      stop = StopReason::Limit;
      break;
    }
    population.push_back(std::move(*evaluated));
  }
  EvaluatedPoint best = population.front();
  for (const EvaluatedPoint& member : population) {
    if (better(member, best, tol)) best = member;
  }

  std::uint64_t generation = 0, last_improvement = 0;
  while (stop == StopReason::None) {
    std::size_t close = 0;
    for (const EvaluatedPoint& member : population) {
      if (member.violation <= tol &&
          std::fabs(member.objective - best.objective) <= std::max(std::fabs(best.objective), 1.0) * options.convergence) {
        ++close;
      }
    }
    // The count is compared in whole numbers: 100 members need 99 close to the best, while 10
    // members need all 10.
    if (best.violation <= tol && generation >= 5 && 100 * close >= 99 * size) {
      stop = StopReason::Converged;
      break;
    }
    if (generation - last_improvement >= options.generations_without_improvement) {
      stop = StopReason::NoImprovement;
      break;
    }
    const auto tournament = [&]() -> const EvaluatedPoint& {
      // Indexing by size is valid because breeding runs only with a full population; a short one
      // has already set stop. Both draws may pick the same member.
      const EvaluatedPoint& first = population[next_word(state) % size];
      const EvaluatedPoint& second = population[next_word(state) % size];
      return better(second, first, tol) ? second : first;
    };
    std::vector<EvaluatedPoint> next;
    next.reserve(size);
    next.push_back(best);
    while (next.size() < size) {
      // The parents are references into population, which must stay untouched until next is
      // complete.
      const EvaluatedPoint& a = tournament();
      const EvaluatedPoint& b = tournament();
      std::vector<double> child = fold_random_points_in_bounds(a.point, b.point, width, state, options.mutation_rate);
      clamp_point_to_bounds(problem, child);
      auto evaluated = objective_as_minimum(problem, child);
      // A generation cut short is dropped whole, so best remains the one from the last full
      // generation.
      if (!evaluated) {
        stop = StopReason::Limit;
        break;
      }
      next.push_back(std::move(*evaluated));
    }
    if (stop == StopReason::Limit) break;
    population = std::move(next);
    ++generation;
    for (const EvaluatedPoint& member : population) {
      if (!better(member, best, tol)) continue;
      // Tiny gains still replace best but do not restart the count of idle generations. At an
      // objective of 200 a feasible best must drop by more than 2e-7, while any gain on an
      // infeasible best counts.
      const bool significant = best.violation > tol ||
                               best.objective - member.objective > std::max(std::fabs(best.objective), 1.0) * 1e-9;
      if (significant) last_improvement = generation;
      best = member;
    }
  }

  // Compass search around the best point over the continuous variables.
  std::vector<double> steps(n);
  for (std::size_t i = 0; i < n; ++i) steps[i] = 0.01 * width[i];
  bool polishing = true;
  for (int pass = 0; pass < kPolishPasses && polishing; ++pass) {
    bool room = false;
    for (std::size_t i = 0; i < n; ++i) {
      // Steps start at 1% of the width, so for widths of 1 or more, 24 halvings bring them under
      // this limit. With integer variables alone no pass runs at all.
      if (problem.integer[i] == 0 && steps[i] > 1e-9 * std::max(width[i], 1.0)) room = true;
    }
    if (!room) break;
    bool accepted_any = false;
    for (std::size_t k = 0; k < n && polishing; ++k) {
      if (problem.integer[k] != 0) continue;
      for (const double direction : {1.0, -1.0}) {
        std::vector<double> trial = best.point;
        trial[k] += direction * steps[k];
        clamp_point_to_bounds(problem, trial);
        // At a bound the clamp can undo the move, and skipping such a trial saves an evaluation.
        if (trial == best.point) continue;
        auto evaluated = objective_as_minimum(problem, trial);
        if (!evaluated) {
          polishing = false;
          break;
        }
        // A success skips the opposite direction, and the next variable already starts from the
        // improved point.
        if (better(*evaluated, best, tol)) {
          best = std::move(*evaluated);
          accepted_any = true;
          break;
        }
      }
    }
    // Steps shrink only after a full pass without a gain, so a productive step length is used
    // again.
    if (polishing && !accepted_any) {
      for (double& s : steps) s *= 0.5;
    }
  }

  if (best.violation > tol) {
    return SolveOutcome::of(stop == StopReason::Limit ? Result::LimitWithoutFeasible : Result::Infeasible);
  }
  // The last argument is false when breeding ran into the limit. A limit met while polishing
  // leaves stop as it was.
  SolveOutcome out = SolveOutcome::solved(std::move(best.point), best.objective, stop != StopReason::Limit);
  out.stop_reason = stop;
  return out;
}

}  // namespace tabulon::engine::solver
