// Powers, logarithms, trigonometry and random numbers through the registry: domain tests,
// exact results where they are promised, and draws taken only from the context.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

constexpr double kPi = 3.141592653589793;

// One call written as a formula (the name is the text before the parenthesis), its
// arguments typed into the formula, and the value it must give exactly.
Value call_formula(std::string_view formula, const std::vector<Value>& values, FunctionContext& ctx) {
  std::vector<FunctionArg> args;
  for (const Value& v : values) args.push_back(direct(v));
  // Only the name before the parenthesis is used. The argument text is never parsed, so it must be
  // kept in step with the values by hand.
  return call_function(formula.substr(0, formula.find('(')), std::move(args), ctx);
}


TEST(MathElementary, PowersAndLogarithms) {
  // LOG(10, 1) divides by log 1 = 0 and gives #DIV/0!, but LOG(0, 1) gives #NUM!, so the number is
  // checked before the base. LOG(1000, 10) must be exactly 3, which a plain quotient of natural
  // logarithms misses by a rounding step. EXP(710) overflows to #NUM!, while EXP(-1000) underflows
  // quietly to 0. In POWER, 0^0 is #NUM! and 0^-1 is #DIV/0!; -8 to the power 1/3 fails because
  // the exponent is not an integer.
  expect_typed_calls({
      {"SQRT(-1)", {num(-1)}, kNum},
      {"SQRT(0)", {num(0)}, num(0)},
      {"SQRT(16)", {num(16)}, num(4)},
      {"SQRTPI(1)", {num(1)}, num(1.7724538509055159)},
      {"SQRTPI(-1)", {num(-1)}, kNum},
      {"LN(0)", {num(0)}, kNum},
      {"LN(1)", {num(1)}, num(0)},
      {"LOG(8, 2)", {num(8), num(2)}, num(3)},
      {"LOG(100)", {num(100)}, num(2)},
      {"LOG(1000, 10)", {num(1000), num(10)}, num(3)},
      {"LOG(10, 1)", {num(10), num(1)}, kDiv0},
      {"LOG(10, -2)", {num(10), num(-2)}, kNum},
      {"LOG(0, 1)", {num(0), num(1)}, kNum},
      {"LOG10(0.001)", {num(0.001)}, num(-3)},
      {"LOG10(-1)", {num(-1)}, kNum},
      {"EXP(710)", {num(710)}, kNum},
      {"EXP(-1000)", {num(-1000)}, num(0)},
      {"EXP(0)", {num(0)}, num(1)},
      {"POWER(0, 0)", {num(0), num(0)}, kNum},
      {"POWER(0, -1)", {num(0), num(-1)}, kDiv0},
      {"POWER(0, 2)", {num(0), num(2)}, num(0)},
      {"POWER(-8, 1/3)", {num(-8), num(1.0 / 3.0)}, kNum},
      {"POWER(-2, 3)", {num(-2), num(3)}, num(-8)},
      {"POWER(10, 400)", {num(10), num(400)}, kNum},
      {"POWER(4, 0.5)", {num(4), num(0.5)}, num(2)},
      {"POWER(\"x\", 2)", {text("x"), num(2)}, err(CellError::Value)},
      {"PI()", {}, num(kPi)},
      {"DEGREES(PI())", {num(kPi)}, num(180)},
      {"RADIANS(180)", {num(180)}, num(kPi)},
  });
}

TEST(MathElementary, TrigonometryDomains) {
  // 2^27 = 134217728 is the first magnitude the circular functions refuse; 134217727 still has a
  // value in ApproximateValues. ATAN2 takes x before y, so ATAN2(-1, 0) is pi and ATAN2(0, -1) is
  // -pi/2. ACOT runs from 0 to pi, so ACOT(-1) is 3 * pi / 4, where the arctangent of 1/x would
  // give -pi/4. For SECH(800) the cosine overflows, yet its reciprocal must come out as 0 and not
  // as an error.
  expect_typed_calls({
      {"SIN(2^27)", {num(134217728)}, kNum},
      {"COS(2^27)", {num(134217728)}, kNum},
      {"TAN(-2^27)", {num(-134217728)}, kNum},
      {"SIN(0)", {num(0)}, num(0)},
      {"COS(0)", {num(0)}, num(1)},
      {"ASIN(1.0000001)", {num(1.0000001)}, kNum},
      {"ASIN(1)", {num(1)}, num(kPi / 2)},
      {"ACOS(-1.5)", {num(-1.5)}, kNum},
      {"ACOSH(0.5)", {num(0.5)}, kNum},
      {"ACOSH(1)", {num(1)}, num(0)},
      {"ATANH(1)", {num(1)}, kNum},
      {"ATANH(-1)", {num(-1)}, kNum},
      {"ACOTH(1)", {num(1)}, kNum},
      {"ACOTH(0.5)", {num(0.5)}, kNum},
      {"ATAN2(0, 0)", {num(0), num(0)}, kDiv0},
      {"ATAN2(1, 1)", {num(1), num(1)}, num(kPi / 4)},
      {"ATAN2(-1, 0)", {num(-1), num(0)}, num(kPi)},
      {"ATAN2(0, -1)", {num(0), num(-1)}, num(-kPi / 2)},
      {"COT(0)", {num(0)}, kDiv0},
      {"CSC(0)", {num(0)}, kDiv0},
      {"COTH(0)", {num(0)}, kDiv0},
      {"CSCH(0)", {num(0)}, kDiv0},
      {"COT(2^27)", {num(134217728)}, kNum},
      {"SEC(0)", {num(0)}, num(1)},
      {"SECH(0)", {num(0)}, num(1)},
      {"CSCH(800)", {num(800)}, num(0)},
      {"SECH(800)", {num(800)}, num(0)},
      // The circular functions' 2^27 limit does not hold for the hyperbolic reciprocals:
      // saved workbooks give COTH(9999999999999) = 1, so a large argument has its answer.
      {"COTH(2^27)", {num(134217728)}, num(1)},
      {"COTH(9999999999999)", {num(9999999999999)}, num(1)},
      {"COTH(-9999999999999)", {num(-9999999999999)}, num(-1)},
      {"CSCH(9999999999999)", {num(9999999999999)}, num(0)},
      {"CSCH(-1E300)", {num(-1e300)}, num(0)},
      {"SECH(9999999999999)", {num(9999999999999)}, num(0)},
      {"SECH(-1E300)", {num(-1e300)}, num(0)},
      {"COSH(1000)", {num(1000)}, kNum},
      {"TANH(2^27)", {num(134217728)}, num(1)},
      {"SINH(1000)", {num(1000)}, kNum},
      {"ACOT(0)", {num(0)}, num(kPi / 2)},
      {"ACOT(-1)", {num(-1)}, num(3 * kPi / 4)},
      {"SIN(#DIV/0!)", {kDiv0}, kDiv0},
  });
}

// Arguments where a direct formula cancels; expected values from inverse_trig_oracle.py.
TEST(MathElementary, InverseFunctionsKeepFullPrecision) {
  struct Case {
    std::string_view call;
    double x;
    double expected;
  };
  // Taking pi/2 - atan(x) for the first case subtracts two numbers near 1.57, whose spacing of
  // about 2.2e-16 leaves only some three correct digits in a result of 1e-13. The small ATANH and
  // ASINH arguments lose digits in the same way when 1 + x is formed, and squaring 1e300 would
  // overflow.
  constexpr Case kCases[] = {
      {"ACOT(9999999999999)", 9999999999999, 1.0000000000001e-13},
      {"ACOT(-9999999999999)", -9999999999999, 3.1415926535896932},
      {"ACOT(1e300)", 1e300, 9.9999999999999995e-301},
      {"ACOT(-1e-300)", -1e-300, 1.5707963267948966},
      {"ACOT(1e-5)", 1e-5, 1.570786326794897},
      {"ACOTH(9999999999999)", 9999999999999, 1.0000000000001e-13},
      {"ACOTH(-9999999999999)", -9999999999999, -1.0000000000001e-13},
      {"ACOTH(1e300)", 1e300, 9.9999999999999995e-301},
      {"ACOTH(1.0000000001)", 1.0000000001, 11.859499013905017},
      {"ATANH(1e-13)", 1e-13, 1.0e-13},
      {"ATANH(-0.9999999999)", -0.9999999999, -11.859499013855017},
      {"ASINH(1e-13)", 1e-13, 1.0e-13},
      {"ASINH(-1e300)", -1e300, -691.46867507877365},
      {"ACOSH(1.0000000001)", 1.0000000001, 1.4142136208675861e-5},
      {"ACOSH(1e300)", 1e300, 691.46867507877365},
  };
  FakeContext ctx;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    const Value result = call_formula(c.call, {num(c.x)}, ctx);
    // Prints the value on failure, since an error result has no number for the comparison below.
    ASSERT_TRUE(result.is_number()) << ::testing::PrintToString(result);
    // The tolerance is relative and amounts to a few units in the last place. With an absolute
    // one, a result of 0 would pass for 1e-13.
    EXPECT_NEAR(result.as_number(), c.expected, 4e-16 * std::fabs(c.expected));
  }
}

TEST(MathElementary, ApproximateValues) {
  // The arguments are a vector because LOG takes two of them, which also keeps this table from
  // being constexpr.
  struct Approx {
    std::string_view call;
    std::vector<Value> args;
    double expected;
  };
  const std::vector<Approx> cases = {
      {"SIN(134217727)", {num(134217727)}, std::sin(134217727.0)},
      {"SIN(PI()/6)", {num(kPi / 6)}, 0.5},
      {"TAN(PI()/4)", {num(kPi / 4)}, 1.0},
      {"ACOTH(-2)", {num(-2)}, -0.5493061443340549},
      {"ATANH(0.5)", {num(0.5)}, 0.5493061443340549},
      {"ASINH(1)", {num(1)}, 0.881373587019543},
      {"COT(1)", {num(1)}, 0.6420926159343306},
      {"CSC(1)", {num(1)}, 1.1883951057781212},
      {"SEC(1)", {num(1)}, 1.8508157176809255},
      {"COTH(1)", {num(1)}, 1.3130352854993312},
      {"LOG(27, 3)", {num(27), num(3)}, 3.0},
  };
  FakeContext ctx;
  for (const Approx& c : cases) {
    SCOPED_TRACE(c.call);
    const Value result = call_formula(c.call, c.args, ctx);
    ASSERT_TRUE(result.is_number()) << ::testing::PrintToString(result);
    // Absolute up to an expected size of 1 and relative above it.
    EXPECT_NEAR(result.as_number(), c.expected, 1e-14 * std::max(1.0, std::fabs(c.expected)));
  }
}

TEST(MathElementary, RandUsesOnlyTheContext) {
  FakeContext ctx;
  // The context hands these out in order, one per call, and counts the calls.
  ctx.draws = {0.0, 0.999999, 0.5};
  EXPECT_EQ(call_function("RAND", {}, ctx), num(0));
  EXPECT_EQ(call_function("RAND", {}, ctx), num(0.999999));
  EXPECT_EQ(ctx.random_calls, 2);

  FakeContext between;
  // One draw for each of the next four calls; a draw too many or too few would shift the results
  // after it.
  between.draws = {0.0, 0.999999, 0.5, 0.3};
  EXPECT_EQ(call_function("RANDBETWEEN", {num(-2), num(2)}, between), num(-2));
  // Five integers lie in -2 to 2, and 0.999999 * 5 truncates to 4, so the result is -2 + 4 = 2.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(-2), num(2)}, between), num(2));
  // The lower bound rounds up and the upper one down; the draw 0.5 then gives 2 + 1 = 3.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(1.2), num(3.9)}, between), num(3));  // 2..3
  // Equal bounds leave only one answer but still use up a draw, as the count of 4 shows.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(5), num(5)}, between), num(5));
  EXPECT_EQ(between.random_calls, 4);
  // Crossed bounds and bad arguments take no draw.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(1.5), num(1.7)}, between), kNum);
  EXPECT_EQ(call_function("RANDBETWEEN", {text("x"), num(1)}, between), err(CellError::Value));
  EXPECT_EQ(between.random_calls, 4);

  FakeContext out_of_range;
  out_of_range.draws = {1.5};  // a context's draw past 1 is clamped, never past the top
  // Unclamped, 1.5 * 6 = 9 would lead to 1 + 9 = 10, beyond the upper bound.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(1), num(6)}, out_of_range), num(6));
}

TEST(MathElementary, RandDrawsOncePerLiftedElement) {
  FakeContext ctx;
  ctx.draws = {0.0, 0.5, 0.99};
  // The three upper bounds lift the call to three elements with ten integers each: 0.0, 0.5 and
  // 0.99 give 0, 5 and 9. Sharing one draw would make all three equal.
  EXPECT_EQ(call_function("RANDBETWEEN", {num(0), row_of({9, 9, 9})}, ctx), row_of({0, 5, 9}));
  EXPECT_EQ(ctx.random_calls, 3);
}

}  // namespace
}  // namespace tabulon::functions
