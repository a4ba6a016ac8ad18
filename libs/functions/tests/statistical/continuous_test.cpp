// The continuous distributions through the registry: domain checks, the order in which
// arguments and checks meet, shared implementations and the exact values at the ends.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Each case carries no separate function name, so the text before the bracket in its label has to
// be the registered name. Changing a label can therefore change which function is tested.
TEST(ContinuousDistributions, DomainsAndEnds) {
  // At x = 0 a density depends on its shape. Chi-square is infinite with 1 degree of freedom
  // (#NUM!), 0.5 with 2 and 0 with 3; F, gamma and Weibull have the same kind of split, gamma with
  // shape 1 and scale 2 giving 1/2. GAMMA(5) is 4! = 24, while GAMMA(172) is beyond the largest
  // double. BETA.DIST on 2 to 4 with both shapes 1 is flat at 1/2. BETADIST(3, 2, 2, 5) sets A to
  // 5 and leaves B at its default of 1, so the bounds are the wrong way round.
  expect_typed_calls({
      {"NORM.DIST(1, 0, 0, TRUE)", {num(1), num(0), num(0), kTrue}, kNum},
      {"NORMSDIST(0)", {num(0)}, num(0.5)},
      {"NORM.S.DIST(0, FALSE)", {num(0), kFalse}, num(0.3989422804014327)},
      {"LOGNORM.DIST(0, 0, 1, TRUE)", {num(0), num(0), num(1), kTrue}, kNum},
      {"LOGNORMDIST(1, 0, 1) is cumulative", {num(1), num(0), num(1)}, num(0.5)},
      {"T.DIST(0, 5, TRUE)", {num(0), num(5), kTrue}, num(0.5)},
      {"T.DIST.2T(-1, 5)", {num(-1), num(5)}, kNum},
      {"TDIST(1, 5, 3)", {num(1), num(5), num(3)}, kNum},
      {"TDIST(1, 5, 0)", {num(1), num(5), num(0)}, kNum},
      {"CHISQ.DIST(0, 2, FALSE)", {num(0), num(2), kFalse}, num(0.5)},
      {"CHISQ.DIST(0, 1, FALSE)", {num(0), num(1), kFalse}, kNum},
      {"CHISQ.DIST(0, 3, FALSE)", {num(0), num(3), kFalse}, num(0)},
      {"CHISQ.DIST(-1, 3, TRUE)", {num(-1), num(3), kTrue}, kNum},
      {"CHIDIST(0, 4)", {num(0), num(4)}, num(1)},
      {"F.DIST(0, 1, 5, FALSE)", {num(0), num(1), num(5), kFalse}, kNum},
      {"F.DIST(0, 2, 5, FALSE)", {num(0), num(2), num(5), kFalse}, num(1)},
      {"F.DIST(0, 3, 5, TRUE)", {num(0), num(3), num(5), kTrue}, num(0)},
      {"FDIST(0, 3, 4)", {num(0), num(3), num(4)}, num(1)},
      {"F.DIST(1, 2, 1e10, TRUE): the bound is inclusive",
       {num(1), num(2), num(1e10), kTrue},
       kNum},
      {"BETA.DIST(2, 2, 3, TRUE, 2, 4): x at A",
       {num(2), num(2), num(3), kTrue, num(2), num(4)},
       num(0)},
      {"BETA.DIST(4, 1, 1, FALSE, 2, 4): uniform on a width of 2",
       {num(4), num(1), num(1), kFalse, num(2), num(4)},
       num(0.5)},
      {"BETA.DIST(3, 2, 3, TRUE, 4, 2): A >= B",
       {num(3), num(2), num(3), kTrue, num(4), num(2)},
       kNum},
      {"BETA.DIST(0, 0.5, 2, FALSE): infinite density", {num(0), num(0.5), num(2), kFalse}, kNum},
      {"BETA.DIST(5, 2, 3, TRUE, 2, 4): x beyond B",
       {num(5), num(2), num(3), kTrue, num(2), num(4)},
       kNum},
      {"BETADIST(3, 2, 2, 5): A >= the default B", {num(3), num(2), num(2), num(5)}, kNum},
      {"GAMMA(0)", {num(0)}, kNum},
      {"GAMMA(-2)", {num(-2)}, kNum},
      {"GAMMA(5)", {num(5)}, num(24)},
      {"GAMMA(172)", {num(172)}, kNum},
      {"GAMMALN(0)", {num(0)}, kNum},
      {"GAMMALN.PRECISE(1)", {num(1)}, num(0)},
      {"GAMMA.DIST(0, 1, 2, FALSE)", {num(0), num(1), num(2), kFalse}, num(0.5)},
      {"GAMMA.DIST(0, 0.5, 2, FALSE)", {num(0), num(0.5), num(2), kFalse}, kNum},
      {"GAMMA.DIST(0, 3, 2, FALSE)", {num(0), num(3), num(2), kFalse}, num(0)},
      {"EXPON.DIST(0, 1, TRUE)", {num(0), num(1), kTrue}, num(0)},
      {"EXPON.DIST(1, 0, TRUE)", {num(1), num(0), kTrue}, kNum},
      {"WEIBULL.DIST(0, 0.5, 1, FALSE)", {num(0), num(0.5), num(1), kFalse}, kNum},
      {"WEIBULL(0, 1, 2, FALSE)", {num(0), num(1), num(2), kFalse}, num(0.5)},
      {"FISHER(1)", {num(1)}, kNum},
      {"FISHER(-1)", {num(-1)}, kNum},
      {"FISHERINV(0)", {num(0)}, num(0)},
      {"GAUSS(0)", {num(0)}, num(0)},
  });
}

// Two rules meet here: in some functions a check on an early argument comes before a later
// argument is read, in the others all arguments are read first. Rearranging reads and checks in an
// implementation changes which error the user sees.
TEST(ContinuousDistributions, ArgumentsAndChecksInOrder) {
  // Different error values show which argument was reported; with a single error for all, the
  // order could not be seen.
  const Value na = err(CellError::NA);
  const Value div0 = err(CellError::Div0);
  // With 0.9 degrees of freedom T.DIST stops at #NUM! without reaching the #N/A flag, and with 5
  // it goes on and returns #N/A. GAMMA.DIST has three arguments out of its domain and still
  // reports the #N/A behind them. PHI(100) is so small that it underflows to 0, which is a result
  // and not an error.
  expect_typed_calls({
      // The degrees of freedom are refused before the flag (or tails) is read.
      {"T.DIST(1, 0.9, #N/A)", {num(1), num(0.9), na}, kNum},
      {"T.DIST(1, 5, #N/A)", {num(1), num(5), na}, na},
      {"TDIST(1, 0, #N/A)", {num(1), num(0), na}, kNum},
      {"CHISQ.DIST(1, 0.5, #N/A)", {num(1), num(0.5), na}, kNum},
      {"F.DIST(-1, 0, 5, #N/A)", {num(-1), num(0), num(5), na}, kNum},
      // Otherwise the first argument error in order wins over every check.
      {"NORM.DIST(#DIV/0!, #N/A, 0, TRUE)", {div0, na, num(0), kTrue}, div0},
      {"GAMMA.DIST(-1, 0, 0, #N/A)", {num(-1), num(0), num(0), na}, na},
      {"NORM.DIST(\"abc\", 0, 1, TRUE)",
       {text("abc"), num(0), num(1), kTrue},
       err(CellError::Value)},
      // An element-wise parameter lifts over an array.
      {"PHI({0, 100})", {row_of({0, 100})}, array(1, 2, {num(0.3989422804014327), num(0)})},
  });
}

// Text typed as an argument is converted to a number or a logical, so the first case equals
// NORM.DIST(1, 0, 1, TRUE).
TEST(ContinuousDistributions, TypedTextAndSymmetricShapes) {
  // The last field is the tolerance allowed. A beta distribution with equal shapes is symmetric
  // about the middle of its range, which makes 0.5 the expected value at 0.5.
  check_calls({
      {"NORM.DIST(\"1\", 0, 1, \"TRUE\")",
       "NORM.DIST",
       {direct(text("1")), direct(num(0)), direct(num(1)), direct(text("TRUE"))},
       num(0.8413447460685429),
       1e-15},
      {"BETADIST(0.5, 2, 2)",
       "BETADIST",
       {direct(num(0.5)), direct(num(2)), direct(num(2))},
       num(0.5),
       1e-15},
  });
}

// Ties functions to each other by identities instead of stored numbers, so a change to one side
// alone shows up.
TEST(ContinuousDistributions, TruncationAndSymmetry) {
  FakeContext ctx;
  // The result is read as a number at once, so this helper suits only calls that must succeed.
  const auto call = [&](std::string_view name, std::initializer_list<Value> args) {
    return call_function(name, args, ctx).as_number();
  };
  // A tails argument of 2.7 truncates to 2 and must then match the two-tailed function exactly.
  // The next line does the same for 5.9 degrees of freedom, which read as 5.
  EXPECT_EQ(call("TDIST", {num(1), num(5), num(2.7)}), call("T.DIST.2T", {num(1), num(5)}));
  EXPECT_EQ(call("TDIST", {num(1), num(5.9), num(1)}), call("T.DIST.RT", {num(1), num(5)}));
  // By symmetry the right tail at -1 is the left tail at 1, so both tails add up to 1.
  EXPECT_NEAR(call("T.DIST.RT", {num(-1), num(5)}) + call("T.DIST.RT", {num(1), num(5)}), 1.0,
              1e-15);
  EXPECT_EQ(call("GAUSS", {num(-1.3)}), -call("GAUSS", {num(1.3)}));
  // Between the negative integers the gamma function is finite, here 4/3 times the root of pi;
  // only the integers themselves, such as -2 above, are refused.
  EXPECT_NEAR(call("GAMMA", {num(-1.5)}), 2.3632718012073548, 1e-14);
  // Far in the right tail the small probability keeps its digits.
  EXPECT_NEAR(call("T.DIST.RT", {num(1e4), num(3)}) / 1.1026577511479049e-12, 1.0, 1e-12);
  // 1e10 degrees of freedom are accepted here although F.DIST above refuses the same number, so
  // the two limits must not be merged.
  EXPECT_TRUE(call_function("CHISQ.DIST", {num(1), num(1e10), kTrue}, ctx).is_number());
}

}  // namespace
}  // namespace tabulon::functions
