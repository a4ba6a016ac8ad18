// The discrete distributions through the registry: the certain outcomes, the checks, the
// older names without a flag and the limits of exact summation.
#include <gtest/gtest.h>

#include <cmath>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Separates results that are certain, which must be exactly 0 or 1, from arguments outside the
// domain. A certain outcome needs its own path, since a formula using the logarithm of a
// probability would meet log(0).
TEST(DiscreteDistributions, CertainOutcomesAndChecks) {
  // BINOM.INV returns the smallest count whose cumulative probability reaches the target: for 10
  // trials at 0.5 the total is 0.377 at 4 and 0.623 at 5, so a target of 0.5 gives 5. A count of
  // 2.9 reads as 2, and 6 of 16 outcomes make 0.375. Drawing 8 from a population with 5 successes
  // and 5 failures takes at least 3 successes, so 0 is refused. The count 0.999999 reads as 0 and
  // gives exp(-5), but -0.000001 fails although it would also truncate to 0.
  expect_typed_calls({
      {"BINOM.DIST(0, 10, 0, FALSE)", {num(0), num(10), num(0), kFalse}, num(1)},
      {"BINOM.DIST(10, 10, 1, FALSE)", {num(10), num(10), num(1), kFalse}, num(1)},
      {"BINOM.DIST(10, 10, 0.3, TRUE)", {num(10), num(10), num(0.3), kTrue}, num(1)},
      {"BINOM.DIST(11, 10, 0.5, TRUE)", {num(11), num(10), num(0.5), kTrue}, kNum},
      {"BINOM.DIST(2, 10, 1.5, TRUE)", {num(2), num(10), num(1.5), kTrue}, kNum},
      {"BINOMDIST(2.9, 4, 0.5, FALSE): counts truncate",
       {num(2.9), num(4), num(0.5), kFalse},
       num(0.375)},
      {"BINOM.DIST.RANGE(10, 0.5, 4, 3)", {num(10), num(0.5), num(4), num(3)}, kNum},
      {"BINOM.DIST.RANGE(10, 0.5, 11)", {num(10), num(0.5), num(11)}, kNum},
      // Probabilities of exactly 0 or 1 lie outside the domain.
      {"BINOM.INV(10, 0.5, 0)", {num(10), num(0.5), num(0)}, kNum},
      {"BINOM.INV(10, 0.5, 1)", {num(10), num(0.5), num(1)}, kNum},
      {"BINOM.INV(10, 0, 0.5)", {num(10), num(0), num(0.5)}, kNum},
      {"BINOM.INV(10, 1, 0.5)", {num(10), num(1), num(0.5)}, kNum},
      {"BINOM.INV(-1, 0.5, 0.5)", {num(-1), num(0.5), num(0.5)}, kNum},
      {"BINOM.INV(10, 0.5, 1E-9)", {num(10), num(0.5), num(1e-9)}, num(0)},
      {"BINOM.INV(1, 0.5, 0.9)", {num(1), num(0.5), num(0.9)}, num(1)},
      {"BINOM.INV(10, 0.5, 0.5)", {num(10), num(0.5), num(0.5)}, num(5)},
      {"CRITBINOM(100, 0.3, 0.95)", {num(100), num(0.3), num(0.95)}, num(38)},
      {"BINOM.INV(10, 0.5, 1.2)", {num(10), num(0.5), num(1.2)}, kNum},
      {"POISSON.DIST(0, 0, FALSE)", {num(0), num(0), kFalse}, num(1)},
      {"POISSON.DIST(3, 0, FALSE)", {num(3), num(0), kFalse}, num(0)},
      {"POISSON(3, 0, TRUE)", {num(3), num(0), kTrue}, num(1)},
      {"POISSON.DIST(-1, 2, TRUE)", {num(-1), num(2), kTrue}, kNum},
      // Saved workbooks refuse a success probability of 0 or 1 (NEGBINOM.DIST(2, 10, 1, TRUE)
      // is #NUM! there), so the certain outcome NEGBINOM.DIST(0, 1, 1, FALSE) = 1 gives way.
      {"NEGBINOM.DIST(0, 1, 1, FALSE)", {num(0), num(1), num(1), kFalse}, kNum},
      {"NEGBINOM.DIST(2, 10, 1, TRUE)", {num(2), num(10), num(1), kTrue}, kNum},
      {"NEGBINOM.DIST(3, 0, 0.5, FALSE)", {num(3), num(0), num(0.5), kFalse}, kNum},
      {"NEGBINOM.DIST(3, 2, 0, TRUE)", {num(3), num(2), num(0), kTrue}, kNum},
      {"NEGBINOM.DIST(2, 10, FALSE, TRUE): FALSE reads as 0", {num(2), num(10), kFalse, kTrue},
       kNum},
      // The count is checked before it truncates.
      {"POISSON.DIST(-0.000001, 5, TRUE)", {num(-1e-6), num(5), kTrue}, kNum},
      {"POISSON.DIST(0.999999, 5, TRUE)", {num(0.999999), num(5), kTrue}, num(std::exp(-5.0))},
      // Beyond 10^15 trials BINOM.DIST refuses, as BINOM.DIST.RANGE does.
      {"BINOM.DIST(1E10, 1E30, 0.3, TRUE)", {num(1e10), num(1e30), num(0.3), kTrue}, kNum},
      {"HYPGEOM.DIST(0, 0, 5, 10, FALSE): an empty sample",
       {num(0), num(0), num(5), num(10), kFalse},
       kNum},
      {"HYPGEOM.DIST(0, 8, 5, 10, FALSE): 3 successes at least",
       {num(0), num(8), num(5), num(10), kFalse},
       kNum},
      {"HYPGEOM.DIST(3, 4, 11, 10, FALSE)", {num(3), num(4), num(11), num(10), kFalse}, kNum},
      {"HYPGEOM.DIST(10, 10, 10, 10, TRUE): the whole population",
       {num(10), num(10), num(10), num(10), kTrue},
       num(1)},
      {"HYPGEOM.DIST(1.5e6, 3e6, 4e6, 8e6, TRUE): over a million terms",
       {num(1.5e6), num(3e6), num(4e6), num(8e6), kTrue},
       kNum},
  });
}

// Compares different routes to one probability. Exact equality is asked where two names should run
// the same calculation, a small tolerance where the routes differ in rounding.
TEST(DiscreteDistributions, SharedFormsAgree) {
  FakeContext ctx;
  const auto call = [&](std::string_view name, std::initializer_list<Value> args) {
    return call_function(name, args, ctx).as_number();
  };
  // With no upper count the range is the single count 3, so it equals the probability of exactly
  // 3.
  EXPECT_EQ(call("BINOM.DIST.RANGE", {num(10), num(0.5), num(3)}),
            call("BINOM.DIST", {num(3), num(10), num(0.5), kFalse}));
  // Counts 0 to 10 cover every outcome of 10 trials, so the sum has to be 1.
  EXPECT_NEAR(call("BINOM.DIST.RANGE", {num(10), num(0.5), num(0), num(10)}), 1.0, 1e-15);
  // A range wider than the summation limit is a difference of two cumulative values.
  EXPECT_NEAR(call("BINOM.DIST.RANGE", {num(30000), num(0.5), num(0), num(15000)}),
              call("BINOM.DIST", {num(15000), num(30000), num(0.5), kTrue}), 1e-14);
  // No successes in a sample of 4 means all 4 come from the 5 failures: 5 ways out of the 210 ways
  // to draw 4 from 10.
  EXPECT_NEAR(call("HYPGEOM.DIST", {num(0), num(4), num(5), num(10), kFalse}), 5.0 / 210, 1e-16);
  // The older name without a flag stands for the single probability, so it is matched with FALSE;
  // the same holds for HYPGEOMDIST below.
  EXPECT_EQ(call("NEGBINOMDIST", {num(3), num(2), num(0.4)}),
            call("NEGBINOM.DIST", {num(3), num(2), num(0.4), kFalse}));
  EXPECT_EQ(call("HYPGEOMDIST", {num(1), num(4), num(5), num(10)}),
            call("HYPGEOM.DIST", {num(1), num(4), num(5), num(10), kFalse}));
  // Both sides of the switch from summing to the incomplete gamma and beta.
  EXPECT_NEAR(call("POISSON.DIST", {num(1000), num(1000), kTrue}),
              call("POISSON.DIST", {num(1001), num(1000), kTrue}) -
                  call("POISSON.DIST", {num(1001), num(1000), kFalse}),
              1e-13);
  // One more trial lowers the cumulative value at 5000 only when exactly 5000 successes are
  // followed by another success. Adding back 0.5 times that single probability turns the value for
  // 10001 trials into the one for 10000. The Poisson check above works alike: the value at 1001
  // less the single probability of 1001 is the value at 1000.
  EXPECT_NEAR(call("BINOM.DIST", {num(5000), num(10000), num(0.5), kTrue}),
              call("BINOM.DIST", {num(5000), num(10001), num(0.5), kTrue}) +
                  0.5 * call("BINOM.DIST", {num(5000), num(10000), num(0.5), kFalse}),
              1e-13);
}

}  // namespace
}  // namespace tabulon::functions
