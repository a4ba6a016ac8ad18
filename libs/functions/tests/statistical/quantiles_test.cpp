// The quantile functions through the registry: the closed ends, the checks, truncated degrees
// of freedom, the widening search bracket and round trips through the distributions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


TEST(Quantiles, EndsAndChecks) {
  expect_typed_calls({
      {"NORM.INV(0.5, 3, 2)", {num(0.5), num(3), num(2)}, num(3)},
      {"NORM.INV(0.3, 0, 0)", {num(0.3), num(0), num(0)}, kNum},
      {"NORMSINV(1)", {num(1)}, kNum},
      {"LOGINV(0.5, 0, 1)", {num(0.5), num(0), num(1)}, num(1)},
      {"T.INV(0.5, 5)", {num(0.5), num(5)}, num(0)},
      {"T.INV(0.5, 0.5)", {num(0.5), num(0.5)}, kNum},
      {"T.INV.2T(1, 5)", {num(1), num(5)}, num(0)},
      {"T.INV.2T(0, 5)", {num(0), num(5)}, kNum},
      {"CHISQ.INV(0, 3)", {num(0), num(3)}, num(0)},
      {"CHISQ.INV(1, 3)", {num(1), num(3)}, kNum},
      {"CHISQ.INV.RT(1, 3)", {num(1), num(3)}, num(0)},
      {"CHIINV(0, 3)", {num(0), num(3)}, kNum},
      {"CHISQ.INV(0.5, 0.5): no degrees of freedom", {num(0.5), num(0.5)}, kNum},
      {"F.INV(0.5, 1e10, 5)", {num(0.5), num(1e10), num(5)}, kNum},
      {"F.INV(0, 3, 5)", {num(0), num(3), num(5)}, num(0)},
      {"FINV(1, 3, 5)", {num(1), num(3), num(5)}, num(0)},
      // Saved workbooks hold #NUM! for probabilities 0 and 1, where the ends A and B were
      // taken before: the files hold.
      {"BETA.INV(0, 2, 3, 5, 10)", {num(0), num(2), num(3), num(5), num(10)}, kNum},
      {"BETA.INV(1, 2, 3, 5, 10)", {num(1), num(2), num(3), num(5), num(10)}, kNum},
      {"BETA.INV(0, 1, 2, 1, 10)", {num(0), num(1), num(2), num(1), num(10)}, kNum},
      {"BETA.INV(0.5, 2, 3, 10, 5): A >= B", {num(0.5), num(2), num(3), num(10), num(5)}, kNum},
      {"BETAINV(0.5, 0, 3)", {num(0.5), num(0), num(3)}, kNum},
      {"GAMMA.INV(0, 2, 3)", {num(0), num(2), num(3)}, num(0)},
      {"GAMMAINV(1, 2, 3)", {num(1), num(2), num(3)}, kNum},
      // The quantile lies beyond the widest bracket searched (about 4e599).
      {"F.INV.RT(1e-300, 1, 1)", {num(1e-300), num(1), num(1)}, kNum},
      {"T.INV(#N/A, 0)", {err(CellError::NA), num(0)}, err(CellError::NA)},
  });
}

// Quantiles where a probability close to 1 or to 1/2 must keep its digits: the values saved
// workbooks hold, which are also the true ones to the last digit or two.
TEST(Quantiles, KeepDigitsNearOneAndNearOneHalf) {
  check_calls({
      {"BETA.INV(0.99999999999999623, 2, 2.5, 0.234, 1.2)",
       "BETA.INV",
       {direct(num(0.99999999999999623)), direct(num(2)), direct(num(2.5)), direct(num(0.234)),
        direct(num(1.2))},
       num(1.199999004352299),
       1e-14},
      {"LOGNORM.INV(0.49999999999915673, 3.5, 1E12)",
       "LOGNORM.INV",
       {direct(num(0.49999999999915673)), direct(num(3.5)), direct(num(1e12))},
       num(3.999765880934408),
       1e-13},
      {"NORM.S.INV(0.5 - 2^-40)",
       "NORM.S.INV",
       {direct(num(0.5 - 0x1p-40))},
       num(-2.2797651350911115e-12),
       1e-27},
  });
}

TEST(Quantiles, SignsTruncationAndOmittedBounds) {
  FakeContext ctx;
  const auto call = [&](std::string_view name, std::vector<FunctionArg> args) {
    return call_function(name, std::move(args), ctx).as_number();
  };
  const double lower = call("T.INV", {direct(num(0.25)), direct(num(5))});
  EXPECT_LT(lower, 0.0);
  EXPECT_EQ(lower, -call("T.INV", {direct(num(0.75)), direct(num(5))}));
  EXPECT_EQ(call("TINV", {direct(num(0.1)), direct(num(1.9))}),
            call("T.INV.2T", {direct(num(0.1)), direct(num(1))}));
  EXPECT_GT(call("CHISQ.INV", {direct(num(0.5)), direct(num(1e10))}),
            0.0);  // the bound is inclusive
  // An argument left out between commas is not given: A stays 0.
  EXPECT_EQ(call("BETA.INV", {direct(num(0.3)), direct(num(2)), direct(num(3)), direct(empty()),
                              direct(num(10))}),
            10.0 * call("BETA.INV", {direct(num(0.3)), direct(num(2)), direct(num(3))}));
  // A referenced empty cell is given and reads as 0: as B it makes A >= B.
  EXPECT_EQ(
      call_function(
          "BETA.INV",
          {direct(num(0.3)), direct(num(2)), direct(num(3)), direct(num(0)), cell(empty())}, ctx),
      kNum);
}

TEST(Quantiles, RoundTripThroughTheDistributions) {
  struct Case {
    std::string_view inverse;
    std::string_view distribution;
    std::vector<double> params;
    bool flag;  // the distribution takes a cumulative flag
    std::vector<double> probabilities = {0.001, 0.3, 0.99};
  };
  const Case kCases[] = {
      {"T.INV", "T.DIST", {7}, true},
      {"CHISQ.INV", "CHISQ.DIST", {6}, true},
      {"CHISQ.INV.RT", "CHISQ.DIST.RT", {6}, false},
      {"F.INV", "F.DIST", {4, 11}, true},
      {"F.INV.RT", "F.DIST.RT", {4, 11}, false},
      {"BETA.INV", "BETA.DIST", {0.7, 2.5}, true},
      // alpha * beta far below 0.001: the bracket [0, 0.001] must widen. (Lower quantiles of
      // this shape lie below 1e-100, out of reach of 300 halvings from 0.001.)
      {"GAMMA.INV", "GAMMA.DIST", {0.01, 0.05}, true, {0.3, 0.99}},
      {"LOGNORM.INV", "LOGNORM.DIST", {0.3, 1.5}, true},
  };
  FakeContext ctx;
  for (const Case& c : kCases) {
    for (double p : c.probabilities) {
      SCOPED_TRACE(std::string(c.inverse) + " at " + std::to_string(p));
      std::vector<FunctionArg> args = {direct(num(p))};
      for (double v : c.params) args.push_back(direct(num(v)));
      const Value x = call_function(c.inverse, args, ctx);
      ASSERT_TRUE(x.is_number());
      args[0] = direct(x);
      if (c.flag) {
        // BETA.DIST takes its flag before the optional bounds, like every other here.
        args.push_back(direct(boolean(true)));
      }
      const Value back = call_function(c.distribution, args, ctx);
      ASSERT_TRUE(back.is_number());
      EXPECT_NEAR(back.as_number(), p, 1e-12 * p);
    }
  }
}

}  // namespace
}  // namespace tabulon::functions
