// Complex-number texts: how they are read and written, the unit letter, and the IM
// functions' formulas and error cases.
#include <gtest/gtest.h>

#include <cmath>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Parsing shows through IMREAL and IMAGINARY, the letter through IMCONJUGATE.
TEST(ComplexText, ReadsParts) {
  // One text with both of its parts; the loop reads each through its own function.
  struct Case {
    std::string_view text;
    double re;
    double im;
  };
  // A sign right after an exponent letter belongs to the exponent and does not start the imaginary
  // part. So "1e+5i" is 100000i with no real part, while in "1E+5+2i" only the second plus
  // separates the parts. A unit letter with no digits counts as 1, and a decimal point may open or
  // close a number.
  constexpr Case kCases[] = {
      {"3+4i", 3, 4},      {"3+4j", 3, 4},     {"i", 0, 1},           {"-i", 0, -1},
      {"+i", 0, 1},        {"j", 0, 1},        {"5", 5, 0},           {"", 0, 0},
      {"1e+5i", 0, 1e5},   {"1+1e-5i", 1, 1e-5}, {"1E+5+2i", 1e5, 2}, {"-2-3i", -2, -3},
      {"3+i", 3, 1},       {"3-i", 3, -1},     {"-2.5j", 0, -2.5},    {".5-5.i", 0.5, -5},
      {"4j", 0, 4},        {"2e-3", 0.002, 0},
  };
  FakeContext ctx;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(call_function("IMREAL", {text(c.text)}, ctx), num(c.re));
    EXPECT_EQ(call_function("IMAGINARY", {text(c.text)}, ctx), num(c.im));
  }
}

TEST(ComplexText, RefusesWhatIsNotAComplexNumber) {
  // The unit letter must be a lower-case i or j, given once and last. Spaces are refused even at
  // the ends, an exponent needs digits on both sides, and the words inf and nan, which the C
  // library's number parser accepts, are no numbers here.
  constexpr std::string_view kBad[] = {"3+4I", " 3+4i", "3+4i ", "3 + 4i", "1e", "e3i",
                                       "1.2.3", "inf",  "nani",   "3+4k",  "ii", "--1i",
                                       "3+4ij"};
  FakeContext ctx;
  for (const std::string_view bad : kBad) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(call_function("IMREAL", {text(bad)}, ctx), kNum);
  }
  // These rows have no separate function name, so the text before the parenthesis has to name the
  // function. A plain number is a complex number with no imaginary part, but a boolean is #VALUE!.
  // A part too large for a double, such as 1e400, is #NUM! and not infinity.
  expect_typed_calls({
      {"IMREAL(5)", {num(5)}, num(5)},
      {"IMREAL(TRUE)", {boolean(true)}, kValue},
      {"IMREAL(#N/A)", {err(CellError::NA)}, err(CellError::NA)},
      {"IMSIN(\"1e400i\")", {text("1e400i")}, kNum},
      {"IMREAL(\"1e400\")", {text("1e400")}, kNum},
  });
  check({{"IMREAL(A1) with A1 blank", {cell(empty())}, num(0)}});
}

// A part equal to zero is left out, except that zero as a whole is "0", and an imaginary part of 1
// or -1 is written as the bare letter with its sign. Each part is rounded to 15 significant
// digits, so 0.1 + 0.2 prints as 0.3. The suffix is case sensitive: "j" is accepted, "J" is
// #VALUE!.
TEST(ComplexText, WritesTexts) {
  expect_typed_calls({
      {"COMPLEX(3, 4)", {num(3), num(4)}, text("3+4i")},
      {"COMPLEX(3, -4)", {num(3), num(-4)}, text("3-4i")},
      {"COMPLEX(3, -1)", {num(3), num(-1)}, text("3-i")},
      {"COMPLEX(3, 1)", {num(3), num(1)}, text("3+i")},
      {"COMPLEX(0, 1, \"j\")", {num(0), num(1), text("j")}, text("j")},
      {"COMPLEX(0, -1)", {num(0), num(-1)}, text("-i")},
      {"COMPLEX(0, -2.5)", {num(0), num(-2.5)}, text("-2.5i")},
      {"COMPLEX(3, 0)", {num(3), num(0)}, text("3")},
      {"COMPLEX(0, 0)", {num(0), num(0)}, text("0")},
      {"COMPLEX(3, 4, \"\")", {num(3), num(4), text("")}, text("3+4i")},
      {"COMPLEX(3, 4, )", {num(3), num(4), empty()}, text("3+4i")},
      {"COMPLEX(3, 4, \"k\")", {num(3), num(4), text("k")}, kValue},
      {"COMPLEX(3, 4, \"J\")", {num(3), num(4), text("J")}, kValue},
      {"COMPLEX(1e20, 1e-21)", {num(1e20), num(1e-21)}, text("1E+20+1E-21i")},
      {"COMPLEX(0.1 + 0.2, 1/3) rounds to 15 digits", {num(0.1 + 0.2), num(1.0 / 3.0)},
       text("0.3+0.333333333333333i")},
      {"COMPLEX(\"a\", 1)", {text("a"), num(1)}, kValue},
      {"COMPLEX(1, #DIV/0!)", {num(1), err(CellError::Div0)}, err(CellError::Div0)},
  });
}

// A value with no imaginary part has no letter and combines with either one, but i and j together
// are #VALUE!. The result takes over the letter found in its arguments, and a real result shows
// none: 4j / 2j is "2".
TEST(ComplexText, UnitLetters) {
  expect_typed_calls({
      {"IMSUM(\"1+2i\", \"3-4j\")", {text("1+2i"), text("3-4j")}, kValue},
      {"IMSUM(\"j\", \"i\")", {text("j"), text("i")}, kValue},
      {"IMSUM(\"1+2i\", 3)", {text("1+2i"), num(3)}, text("4+2i")},
      {"IMSUM(3, \"2j\")", {num(3), text("2j")}, text("3+2j")},
      {"IMSUB(\"1+2j\", 3)", {text("1+2j"), num(3)}, text("-2+2j")},
      {"IMSUB(\"i\", \"j\")", {text("i"), text("j")}, kValue},
      {"IMDIV(\"4j\", \"2j\")", {text("4j"), text("2j")}, text("2")},
      {"IMCONJUGATE(\"3+4j\")", {text("3+4j")}, text("3-4j")},
      {"IMCONJUGATE(5)", {num(5)}, text("5")},
      {"IMEXP(\"0\")", {text("0")}, text("1")},
  });
}

// A blank inside a range is skipped, while a gap typed as an argument counts as 0. That shows in
// the products: (1+i)(1-i) stays 2 across the blank cell, but the gap turns the whole product into
// 0.
TEST(ComplexText, SumAndProductWalkRanges) {
  check({
      {"IMSUM(A1:A3) skips the blank cell",
       {cell(array(3, 1, {text("1+i"), empty(), text("2-3i")}))}, text("3-2i")},
      {"IMPRODUCT(A1:A3) skips the blank cell",
       {cell(array(3, 1, {text("1+i"), empty(), text("1-i")}))}, text("2")},
      {"IMPRODUCT(\"1+i\", ) counts the gap as 0", {direct(text("1+i")), direct(empty())},
       text("0")},
      {"IMSUM(A1:B1, \"x\")", {cell(row_of({1, 2})), direct(text("x"))}, kNum},
      {"IMSUM({\"1j\", #N/A})", {direct(array(1, 2, {text("1j"), err(CellError::NA)}))},
       err(CellError::NA)},
  });
}

// Whole powers are multiplied out, so (1+i)^2 is exactly 2i. Other powers go through length and
// angle and keep the rounding of the cosine: for -4 to the 0.5 the real part is 2 * cos(pi/2),
// about 1.22E-16 instead of 0. Zero can be raised only to a positive power. The base is read
// before the exponent, so "x" gives #NUM! ahead of the #N/A.
TEST(ComplexFunctions, Powers) {
  expect_typed_calls({
      {"IMPRODUCT(\"1+i\", \"1-i\")", {text("1+i"), text("1-i")}, text("2")},
      {"IMPOWER(\"1+i\", 2) multiplies exactly", {text("1+i"), num(2)}, text("2i")},
      {"IMPOWER(\"1+i\", -2)", {text("1+i"), num(-2)}, text("-0.5i")},
      {"IMPOWER(\"2\", -1)", {text("2"), num(-1)}, text("0.5")},
      {"IMPOWER(\"-4\", 0.5) goes polar", {text("-4"), num(0.5)},
       text("1.22464679914735E-16+2i")},
      {"IMPOWER(\"2j\", 3)", {text("2j"), num(3)}, text("-8j")},
      {"IMPOWER(0, 2)", {num(0), num(2)}, text("0")},
      {"IMPOWER(0, 0)", {num(0), num(0)}, kNum},
      {"IMPOWER(0, -1)", {num(0), num(-1)}, kNum},
      {"IMPOWER(0, -0.5)", {num(0), num(-0.5)}, kNum},
      {"IMPOWER(\"x\", #N/A)", {text("x"), err(CellError::NA)}, kNum},
      {"IMSQRT(0)", {num(0)}, text("0")},
      {"IMSQRT(\"-4\")", {text("-4")}, text("1.22464679914735E-16+2i")},
  });
}

// Zero has no angle, and IMARGUMENT reports that as #DIV/0!, whereas the logarithms, the division
// and the reciprocal functions report zero as #NUM!.
TEST(ComplexFunctions, NumbersAndZeroCases) {
  const double pi = 3.141592653589793;
  expect_typed_calls({
      {"IMABS(\"3+4i\")", {text("3+4i")}, num(5)},
      {"IMARGUMENT(\"-1\")", {text("-1")}, num(pi)},
      {"IMARGUMENT(0)", {num(0)}, err(CellError::Div0)},
      {"IMREAL(\"4j\")", {text("4j")}, num(0)},
      {"IMAGINARY(\"4j\")", {text("4j")}, num(4)},
      {"IMDIV(\"1+i\", 0)", {text("1+i"), num(0)}, kNum},
      {"IMLN(0)", {num(0)}, kNum},
      {"IMLOG10(0)", {num(0)}, kNum},
      {"IMLOG2(0)", {num(0)}, kNum},
      {"IMCOT(0)", {num(0)}, kNum},
      {"IMCSC(0)", {num(0)}, kNum},
      {"IMCSCH(0)", {num(0)}, kNum},
      {"IMLOG10(\"100j\")", {text("100j")}, text("2+0.682188176920921j")},
      {"IMLOG2(8)", {num(8)}, text("3")},
      {"IMLN(\"-1\")", {text("-1")}, text("3.14159265358979i")},
  });
  // Squaring 3e200 would give 9e400, past the range of a double, so the length cannot come from a
  // plain root of the summed squares.
  check_calls({{"IMABS(\"3e200+4e200i\") without overflow", "IMABS",
                {direct(text("3e200+4e200i"))}, num(5e200), 1e-15}});
}

// Each function at one point off the axes, against values computed independently.
TEST(ComplexFunctions, AtOnePoint) {
  // The expected texts pin all 15 digits, with no tolerance. The division can be checked by hand:
  // (1+2i)(3+4i) / 25 = (-5+10i) / 25 = -0.2+0.4i. At 1+i the parts of the sine and the hyperbolic
  // sine are swapped, and the two cosines are conjugates, so a mix-up of signs or parts shows up
  // between the rows.
  expect_typed_calls({
      {"IMDIV(\"1+2i\", \"3-4i\")", {text("1+2i"), text("3-4i")}, text("-0.2+0.4i")},
      {"IMEXP(\"1+i\")", {text("1+i")}, text("1.46869393991589+2.28735528717884i")},
      {"IMLN(\"1+i\")", {text("1+i")}, text("0.346573590279973+0.785398163397448i")},
      {"IMSQRT(\"3+4i\")", {text("3+4i")}, text("2+i")},
      {"IMSIN(\"1+i\")", {text("1+i")}, text("1.29845758141598+0.634963914784736i")},
      {"IMCOS(\"1+i\")", {text("1+i")}, text("0.833730025131149-0.988897705762865i")},
      {"IMTAN(\"1+i\")", {text("1+i")}, text("0.271752585319512+1.08392332733869i")},
      {"IMCOT(\"1+i\")", {text("1+i")}, text("0.217621561854403-0.868014142895925i")},
      {"IMSEC(\"1+i\")", {text("1+i")}, text("0.498337030555187+0.591083841721045i")},
      {"IMCSC(\"1+i\")", {text("1+i")}, text("0.621518017170428-0.303931001628426i")},
      {"IMSINH(\"1+i\")", {text("1+i")}, text("0.634963914784736+1.29845758141598i")},
      {"IMCOSH(\"1+i\")", {text("1+i")}, text("0.833730025131149+0.988897705762865i")},
      {"IMSECH(\"1+i\")", {text("1+i")}, text("0.498337030555187-0.591083841721045i")},
      {"IMCSCH(\"1+i\")", {text("1+i")}, text("0.303931001628426-0.621518017170428i")},
  });
}

// A bad element gives its error in its own place and leaves its neighbours' results standing.
TEST(ComplexFunctions, LiftOverArrays) {
  FakeContext ctx;
  EXPECT_EQ(call_function("IMABS", {array(1, 2, {text("3+4i"), text("x")})}, ctx),
            array(1, 2, {num(5), kNum}));
}

}  // namespace
}  // namespace tabulon::functions
