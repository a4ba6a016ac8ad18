// Rounding and integer arithmetic through the registry: decimal halves, 15-digit guards
// against binary noise, every form of CEILING and FLOOR, and the domain errors.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// One call written as a formula (the name is the text before the parenthesis), its
// arguments typed into the formula, and the value it must give.

TEST(MathRounding, RoundFamily) {
  // Halves go away from zero and are judged in decimal: 1.005 is stored slightly below the half,
  // yet rounds to 1.01. Likewise 0.1+0.2 is stored slightly above 0.3, and ROUNDUP must not turn
  // it into 0.4. The digit count is truncated, so 0.9 means 0. With extreme counts the directions
  // differ: ROUNDDOWN(5, -400) is 0, while ROUNDUP would need 1e400 and fails. INT goes down to -9
  // where TRUNC drops the fraction to give -8.
  expect_typed_calls({
      {"ROUND(2.5, 0)", {num(2.5), num(0)}, num(3)},
      {"ROUND(-2.5, 0)", {num(-2.5), num(0)}, num(-3)},
      {"ROUND(1234.5678, -2)", {num(1234.5678), num(-2)}, num(1200)},
      {"ROUND(1.005, 2)", {num(1.005), num(2)}, num(1.01)},
      {"ROUND(2.675, 2)", {num(2.675), num(2)}, num(2.68)},
      {"ROUND(1, 500)", {num(1), num(500)}, num(1)},
      {"ROUND(2.5, 0.9)", {num(2.5), num(0.9)}, num(3)},
      {"ROUND(\"x\", 1)", {text("x"), num(1)}, err(CellError::Value)},
      {"ROUND(#N/A, #REF!)", {err(CellError::NA), err(CellError::Ref)}, err(CellError::NA)},
      {"ROUNDUP(3.14159, 3)", {num(3.14159), num(3)}, num(3.142)},
      {"ROUNDUP(-3.14159, 1)", {num(-3.14159), num(1)}, num(-3.2)},
      {"ROUNDUP(31415.92654, -2)", {num(31415.92654), num(-2)}, num(31500)},
      {"ROUNDUP(0.1+0.2, 1)", {num(0.1 + 0.2), num(1)}, num(0.3)},
      {"ROUNDUP(1.5E17, 0)", {num(1.5e17), num(0)}, num(1.5e17)},
      {"ROUNDUP(1E-300, 400)", {num(1e-300), num(400)}, num(1e-300)},
      {"ROUNDDOWN(-3.14159, 1)", {num(-3.14159), num(1)}, num(-3.1)},
      {"ROUNDDOWN(5, -400)", {num(5), num(-400)}, num(0)},
      {"ROUNDUP(5, -400)", {num(5), num(-400)}, err(CellError::Num)},
      {"ROUNDUP(5, -20)", {num(5), num(-20)}, num(1e20)},
      {"ROUNDUP(1E-300, -300)", {num(1e-300), num(-300)}, num(1e300)},
      {"ROUNDDOWN(0.3-0.1, 1)", {num(0.3 - 0.1), num(1)}, num(0.2)},
      {"TRUNC(8.9)", {num(8.9)}, num(8)},
      {"TRUNC(-8.9)", {num(-8.9)}, num(-8)},
      {"TRUNC(1.987, 2)", {num(1.987), num(2)}, num(1.98)},
      {"INT(-8.9)", {num(-8.9)}, num(-9)},
      {"INT(8.9)", {num(8.9)}, num(8)},
  });
}

// A computed value is rounded as its 15-digit form shows it: 1.05*(0.0284+0.0046)-0.0284 is
// 0.006249999999999999 in binary and 0.00625 to 15 digits.
TEST(MathRounding, RoundsTheFifteenDigitForm) {
  // Computed here rather than written as a literal, because the error left by the arithmetic is
  // what the cases depend on.
  const double noisy = 1.05 * (0.0284 + 0.0046) - 0.0284;
  // Confirms that the value really fell below the half; without that, the rows below would pass
  // with plain rounding too.
  ASSERT_LT(noisy, 0.00625);
  // In units of 0.0001 the value reads as 62.5, so ROUND, ROUNDUP, MROUND and CEILING give 63
  // units, while ROUNDDOWN and FLOOR give 62.
  expect_typed_calls({
      {"ROUND(noisy, 4)", {num(noisy), num(4)}, num(0.0063)},
      {"ROUND(-noisy, 4)", {num(-noisy), num(4)}, num(-0.0063)},
      {"ROUNDUP(noisy, 4)", {num(noisy), num(4)}, num(0.0063)},
      {"ROUNDDOWN(noisy, 4)", {num(noisy), num(4)}, num(0.0062)},
      {"MROUND(noisy, 0.0001)", {num(noisy), num(0.0001)}, num(0.0063)},
      {"FLOOR(noisy, 0.0001)", {num(noisy), num(0.0001)}, num(0.0062)},
      {"CEILING(noisy, 0.0001)", {num(noisy), num(0.0001)}, num(0.0063)},
      // Places past the 15 digits keep the number's own digits.
      {"ROUND(0.1+0.2, 17)", {num(0.1 + 0.2), num(17)}, num(0.1 + 0.2)},
      {"ROUND(0.1+0.2, 16)", {num(0.1 + 0.2), num(16)}, num(0.1 + 0.2)},
  });
}

// The functions differ mainly in how they treat signs and zero. MROUND rejects opposite signs;
// CEILING and FLOOR reject a positive number with a negative significance, but take a negative
// number with either sign: CEILING(-2.5, 2) is -2 and CEILING(-2.5, -2) is -4. The MATH, PRECISE
// and ISO forms ignore the sign of the significance. A nonzero third argument of the MATH forms,
// -1 included, reverses the direction for negative numbers. Zero significance gives 0, except in
// FLOOR with a nonzero number. FLOOR(0.7, 0.1) guards against a binary quotient just under 7.
TEST(MathRounding, Multiples) {
  expect_typed_calls({
      {"MROUND(10, 3)", {num(10), num(3)}, num(9)},
      {"MROUND(-10, -3)", {num(-10), num(-3)}, num(-9)},
      {"MROUND(5, -2)", {num(5), num(-2)}, kNum},
      {"MROUND(5, 0)", {num(5), num(0)}, num(0)},
      {"MROUND(1.3, 0.2)", {num(1.3), num(0.2)}, num(1.4)},
      {"CEILING(2.5, 1)", {num(2.5), num(1)}, num(3)},
      {"CEILING(-2.5, 2)", {num(-2.5), num(2)}, num(-2)},
      {"CEILING(-2.5, -2)", {num(-2.5), num(-2)}, num(-4)},
      {"CEILING(1.5, -1)", {num(1.5), num(-1)}, kNum},
      {"CEILING(5, 0)", {num(5), num(0)}, num(0)},
      {"CEILING(0.3, 0.1)", {num(0.3), num(0.1)}, num(0.3)},
      {"FLOOR(2.5, 1)", {num(2.5), num(1)}, num(2)},
      {"FLOOR(-2.5, 2)", {num(-2.5), num(2)}, num(-4)},
      {"FLOOR(-2.5, -2)", {num(-2.5), num(-2)}, num(-2)},
      {"FLOOR(5, 0)", {num(5), num(0)}, kDiv0},
      {"FLOOR(0, 0)", {num(0), num(0)}, num(0)},
      {"FLOOR(1.5, -1)", {num(1.5), num(-1)}, kNum},
      {"FLOOR(0.7, 0.1)", {num(0.7), num(0.1)}, num(0.7)},
      {"CEILING.MATH(-5.5)", {num(-5.5)}, num(-5)},
      {"CEILING.MATH(-5.5, 2, 1)", {num(-5.5), num(2), num(1)}, num(-6)},
      {"CEILING.MATH(5.5, -2)", {num(5.5), num(-2)}, num(6)},
      {"CEILING.MATH(5.5,,1)", {num(5.5), empty(), num(1)}, num(6)},
      {"FLOOR.MATH(-5.5)", {num(-5.5)}, num(-6)},
      {"FLOOR.MATH(-5.5, 2, -1)", {num(-5.5), num(2), num(-1)}, num(-4)},
      {"FLOOR.MATH(5.5, 2, 1)", {num(5.5), num(2), num(1)}, num(4)},
      {"CEILING.PRECISE(-4.1, -2)", {num(-4.1), num(-2)}, num(-4)},
      {"CEILING.PRECISE(4.1)", {num(4.1)}, num(5)},
      {"ISO.CEILING(-4.1, -2)", {num(-4.1), num(-2)}, num(-4)},
      {"ISO.CEILING(4.1, 0)", {num(4.1), num(0)}, num(0)},
      {"FLOOR.PRECISE(4.1, -2)", {num(4.1), num(-2)}, num(4)},
      {"FLOOR.PRECISE(-4.1)", {num(-4.1)}, num(-5)},
  });
}

// An empty value passed directly stands for an omitted argument, so the default of 1 applies. The
// same value read from a cell counts as the number 0, and a significance of 0 gives 0. Wrapping
// the arguments in `direct` or `cell` is what tells the two apart.
TEST(MathRounding, OmittedSignificanceIsOneButAnEmptyCellIsZero) {
  FakeContext ctx;
  EXPECT_EQ(call_function("CEILING.MATH", {direct(num(5.5)), direct(empty())}, ctx), num(6));
  EXPECT_EQ(call_function("CEILING.MATH", {direct(num(5.5)), cell(empty())}, ctx), num(0));
  EXPECT_EQ(call_function("FLOOR.PRECISE", {direct(num(5.5)), cell(empty())}, ctx), num(0));
  EXPECT_EQ(call_function("FLOOR.PRECISE", {direct(num(5.5)), direct(empty())}, ctx), num(5));
}

// EVEN and ODD move away from zero, so -1 becomes -2 and -1.5 becomes -3. MOD takes the sign of
// the divisor: -3 - 2*(-2) = 1, and 3 - (-2)*(-2) = -1. Its result is cleaned of binary noise,
// giving exactly 0.2 for MOD(10.2, 1), and a dividend of -1E-20 gives 0 rather than the divisor
// itself. QUOTIENT truncates toward zero, so -2.5 becomes -2, yet 0.3/0.1 counts as 3 although the
// binary quotient falls just short.
TEST(MathRounding, ParityAndIntegerArithmetic) {
  expect_typed_calls({
      {"EVEN(1.5)", {num(1.5)}, num(2)},
      {"EVEN(3)", {num(3)}, num(4)},
      {"EVEN(-1)", {num(-1)}, num(-2)},
      {"EVEN(0)", {num(0)}, num(0)},
      {"ODD(0)", {num(0)}, num(1)},
      {"ODD(2)", {num(2)}, num(3)},
      {"ODD(-1.5)", {num(-1.5)}, num(-3)},
      {"ODD(0.1+0.2+0.7)", {num(0.1 + 0.2 + 0.7)}, num(1)},
      {"MOD(3, 2)", {num(3), num(2)}, num(1)},
      {"MOD(-3, 2)", {num(-3), num(2)}, num(1)},
      {"MOD(3, -2)", {num(3), num(-2)}, num(-1)},
      {"MOD(-3, -2)", {num(-3), num(-2)}, num(-1)},
      {"MOD(10.2, 1)", {num(10.2), num(1)}, num(0.2)},
      {"MOD(-10.2, 1)", {num(-10.2), num(1)}, num(0.8)},
      {"MOD(10.2, -1)", {num(10.2), num(-1)}, num(-0.8)},
      {"MOD(1234567.89, 1)", {num(1234567.89), num(1)}, num(0.89)},
      {"MOD(0.7, 0.2)", {num(0.7), num(0.2)}, num(0.1)},
      {"MOD(-1E-20, 1)", {num(-1e-20), num(1)}, num(0)},
      {"MOD(5, 0)", {num(5), num(0)}, kDiv0},
      {"QUOTIENT(5, 2)", {num(5), num(2)}, num(2)},
      {"QUOTIENT(-5, 2)", {num(-5), num(2)}, num(-2)},
      {"QUOTIENT(0.3, 0.1)", {num(0.3), num(0.1)}, num(3)},
      {"QUOTIENT(1, 0)", {num(1), num(0)}, kDiv0},
      {"SIGN(-0.0001)", {num(-0.0001)}, num(-1)},
      {"SIGN(0)", {num(0)}, num(0)},
      {"SIGN(TRUE)", {boolean(true)}, num(1)},
      {"ABS(-2)", {num(-2)}, num(2)},
      {"ABS(\"-3\")", {text("-3")}, num(3)},
  });
}

// A row against a column yields a grid with the column's rows and the row's columns, here 2 x 3:
// the first row uses 0 digits, the second 1 digit.
TEST(MathRounding, LiftsOverArrays) {
  FakeContext ctx;
  // Every number rounded with every digit count.
  EXPECT_EQ(call_function("ROUND", {row_of({1.25, 2.5, -3.75}), column_of({0, 1})}, ctx),
            array(2, 3, {num(1), num(3), num(-4), num(1.3), num(2.5), num(-3.8)}));
  // A single number is paired with each element: -7 - 3*(-3) = 2.
  EXPECT_EQ(call_function("MOD", {row_of({7, -7}), num(3)}, ctx), row_of({1, 2}));
}

}  // namespace
}  // namespace tabulon::functions
