// Counting functions, the power series and the log-gamma routine behind huge binomials.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// One call written as a formula (the name is the text before the parenthesis), its
// arguments typed into the formula, and the value it must give.
const Value kNum = err(CellError::Num);

TEST(MathCombinatorics, Factorials) {
  // Arguments are truncated, so 5.9 gives 5! = 120. The double factorial steps by two: 6 * 4 * 2 =
  // 48 and 7 * 5 * 3 * 1 = 105. It accepts -1 as 1 but not -2. 171 and 301 are the first arguments
  // whose results exceed a double.
  expect_typed_calls({
      {"FACT(5)", {num(5)}, num(120)},
      {"FACT(5.9)", {num(5.9)}, num(120)},
      {"FACT(0)", {num(0)}, num(1)},
      {"FACT(-1)", {num(-1)}, kNum},
      {"FACT(171)", {num(171)}, kNum},
      {"FACT(\"3\")", {text("3")}, num(6)},
      {"FACTDOUBLE(6)", {num(6)}, num(48)},
      {"FACTDOUBLE(7)", {num(7)}, num(105)},
      {"FACTDOUBLE(-1)", {num(-1)}, num(1)},
      {"FACTDOUBLE(-2)", {num(-2)}, kNum},
      {"FACTDOUBLE(301)", {num(301)}, kNum},
  });
  FakeContext ctx;
  const Value fact170 = call_function("FACT", {num(170)}, ctx);
  ASSERT_TRUE(fact170.is_number());
  // The largest factorial that fits is compared as a ratio, because an absolute tolerance means
  // nothing near 1e306.
  EXPECT_NEAR(fact170.as_number() / 7.257415615307994e306, 1.0, 1e-14);
  const Value factdouble300 = call_function("FACTDOUBLE", {num(300)}, ctx);
  ASSERT_TRUE(factdouble300.is_number());
  // The reference value has only five digits, so the tolerance is far looser than for FACT.
  EXPECT_NEAR(factdouble300.as_number() / 8.1544e307, 1.0, 1e-4);
}

TEST(MathCombinatorics, CombinationsAndPermutations) {
  // COMBIN truncates both arguments, so 10.9 and 3.2 give 10 over 3 = 120. COMBINA(4, 3) counts
  // with repetition, 6 over 3 = 20. PERMUT(100, 3) is 100 * 99 * 98. PERMUT(1E17, 2) must follow
  // double arithmetic, where 1e17 - 1 rounds back to 1e17. Choosing nothing from nothing gives 1
  // in COMBIN, COMBINA and PERMUTATIONA.
  expect_typed_calls({
      {"COMBIN(8, 2)", {num(8), num(2)}, num(28)},
      {"COMBIN(10.9, 3.2)", {num(10.9), num(3.2)}, num(120)},
      {"COMBIN(0, 0)", {num(0), num(0)}, num(1)},
      {"COMBIN(4, 5)", {num(4), num(5)}, kNum},
      {"COMBIN(-1, 0)", {num(-1), num(0)}, kNum},
      {"COMBIN(1030, 515)", {num(1030), num(515)}, kNum},
      {"COMBIN(50, 25)", {num(50), num(25)}, num(126410606437752.0)},
      {"COMBINA(4, 3)", {num(4), num(3)}, num(20)},
      {"COMBINA(0, 0)", {num(0), num(0)}, num(1)},
      {"COMBINA(0, 1)", {num(0), num(1)}, kNum},
      {"COMBINA(3, -1)", {num(3), num(-1)}, kNum},
      {"PERMUT(100, 3)", {num(100), num(3)}, num(970200)},
      {"PERMUT(3, 0)", {num(3), num(0)}, num(1)},
      {"PERMUT(3, 4)", {num(3), num(4)}, kNum},
      {"PERMUT(1000, 1000)", {num(1000), num(1000)}, kNum},
      {"PERMUT(1E17, 2)", {num(1e17), num(2)}, num(1e17 * (1e17 - 1))},
      {"PERMUTATIONA(3, 2)", {num(3), num(2)}, num(9)},
      {"PERMUTATIONA(0, 0)", {num(0), num(0)}, num(1)},
      {"PERMUTATIONA(-1, 2)", {num(-1), num(2)}, kNum},
  });
}

TEST(MathCombinatorics, HugeBinomials) {
  FakeContext ctx;
  // The smaller side decides the work: both stay on the direct product.
  EXPECT_EQ(call_function("COMBIN", {num(2e7), num(1)}, ctx), num(2e7));
  // Here the smaller side is 25,000,000 - 25,000,000 = 0, so the product has no factors and is 1.
  EXPECT_EQ(call_function("COMBIN", {num(2.5e7), num(2.5e7)}, ctx), num(1));
  // Past ten million factors log-gamma takes over, and such a count always overflows.
  EXPECT_EQ(call_function("COMBIN", {num(4e7), num(2e7)}, ctx), kNum);
  // COMBINA becomes 39,999,999 over 20,000,000, whose smaller side of 19,999,999 is also past the
  // limit.
  EXPECT_EQ(call_function("COMBINA", {num(2e7), num(2e7)}, ctx), kNum);
}

TEST(MathCombinatorics, Multinomial) {
  FakeContext ctx;
  // 9! / (2! * 3! * 4!) = 362880 / 288 = 1260.
  EXPECT_EQ(call_function("MULTINOMIAL", {num(2), num(3), num(4)}, ctx), num(1260));
  // Each argument is truncated before the sum: 2! / (1! * 1!) = 2. Adding first would make the
  // numerator 3!.
  EXPECT_EQ(call_function("MULTINOMIAL", {num(1.5), num(1.5)}, ctx), num(2));
  EXPECT_EQ(call_function("MULTINOMIAL", {num(-1)}, ctx), kNum);
  // Texts in a range are skipped, and with no numbers left the empty product is 1.
  EXPECT_EQ(call_function("MULTINOMIAL", {cell(array(1, 2, {text("a"), text("b")}))}, ctx), num(1));
  EXPECT_EQ(call_function("MULTINOMIAL", {num(1000), num(1000)}, ctx), kNum);
  EXPECT_EQ(call_function("MULTINOMIAL", {num(1), err(CellError::NA)}, ctx), err(CellError::NA));
}

TEST(MathCombinatorics, SeriesSum) {
  FakeContext ctx;
  // The sum is a1 * x^n + a2 * x^(n + m) and so on, with the coefficients a as the last argument.
  const auto series = [&ctx](double x, double n, double m, Value coefficients) {
    return call_function("SERIESSUM", {num(x), num(n), num(m), std::move(coefficients)}, ctx);
  };
  // 1 + 2 + 4 = 7.
  EXPECT_EQ(series(2, 0, 1, row_of({1, 1, 1})), num(7));
  EXPECT_EQ(series(0, 1, 1, row_of({1, 2})), num(0));
  // The first term needs 0^0, which is #NUM! as in POWER; the case above starts at 0^1 and gives
  // 0.
  EXPECT_EQ(series(0, 0, 1, row_of({1, 2})), kNum);
  EXPECT_EQ(series(0, -1, 1, row_of({1})), err(CellError::Div0));
  // A negative base with a fractional exponent has no real value.
  EXPECT_EQ(series(-2, 0.5, 1, row_of({1})), kNum);
  EXPECT_EQ(series(-2, 1, 1, row_of({1, 1})), num(2));
  EXPECT_EQ(series(2, 0, 1, array(1, 2, {num(1), text("a")})), err(CellError::Value));
  EXPECT_EQ(series(2, 0, 1, array(1, 2, {num(1), err(CellError::Ref)})), err(CellError::Ref));
  EXPECT_EQ(series(2, 1, 2, num(3)), num(6));  // a single coefficient
  // 10^400 exceeds the range of a double.
  EXPECT_EQ(series(10, 400, 1, row_of({1})), kNum);
  // x is lifted, the coefficients arrive whole.
  EXPECT_EQ(call_function("SERIESSUM", {row_of({1, 2}), num(0), num(1), row_of({1, 1})}, ctx),
            row_of({2, 3}));
}

TEST(LnGamma, ExactProductsPolesAndReflection) {
  EXPECT_EQ(ln_gamma(1.0), 0.0);
  EXPECT_EQ(ln_gamma(2.0), 0.0);
  // Compared without tolerance, so for small integers the routine must take the logarithm of the
  // exact product, here 4! = 24 and below 13! = 6227020800.
  EXPECT_EQ(ln_gamma(5.0), std::log(24.0));
  EXPECT_EQ(ln_gamma(14.0), std::log(6227020800.0));
  // Zero and the negative integers are poles; these and non-finite arguments give NaN, which needs
  // isnan because NaN never equals itself.
  EXPECT_TRUE(std::isnan(ln_gamma(0.0)));
  EXPECT_TRUE(std::isnan(ln_gamma(-3.0)));
  EXPECT_TRUE(std::isnan(ln_gamma(INFINITY)));
  EXPECT_TRUE(std::isnan(ln_gamma(NAN)));
  // Gamma(-0.5) is -2 * sqrt(pi), so the result is the logarithm of the absolute value and the
  // sign is lost.
  EXPECT_NEAR(ln_gamma(-0.5), std::log(2.0 * std::sqrt(3.141592653589793)), 1e-14);
  EXPECT_NEAR(ln_gamma(0.5), std::log(std::sqrt(3.141592653589793)), 1e-14);
  // The tolerance scales with the result, which is already about 1.7e9 for 1e8.
  EXPECT_NEAR(ln_gamma(171.0), std::lgamma(171.0), 1e-12 * std::lgamma(171.0));
  EXPECT_NEAR(ln_gamma(1e8), std::lgamma(1e8), 1e-13 * std::lgamma(1e8));
}

}  // namespace
}  // namespace tabulon::functions
