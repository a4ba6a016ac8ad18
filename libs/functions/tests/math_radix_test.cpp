// Roman numerals in all five forms, ARABIC, BASE and DECIMAL through the registry.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// One call written as a formula (the name is the text before the parenthesis), its
// arguments typed into the formula, and the value it must give.
const Value kNum = err(CellError::Num);
const Value kValue = err(CellError::Value);

// Higher forms allow larger steps of subtraction. 499 goes from CDXCIX (400 + 90 + 9) through
// LDVLIV (450 + 45 + 4), XDIX (490 + 9) and VDIV (495 + 4) to ID (500 - 1).
TEST(MathRadix, RomanInEveryForm) {
  // The position in `forms` is the value passed as the second argument of ROMAN.
  struct FormCase {
    double number;
    std::string_view forms[5];
  };
  // The rows for 45, 990, 4 and 1 show that a form repeats the previous spelling when it has no
  // shorter one to offer.
  constexpr FormCase kCases[] = {
      {499, {"CDXCIX", "LDVLIV", "XDIX", "VDIV", "ID"}},
      {1999, {"MCMXCIX", "MLMVLIV", "MXMIX", "MVMIV", "MIM"}},
      {3999, {"MMMCMXCIX", "MMMLMVLIV", "MMMXMIX", "MMMVMIV", "MMMIM"}},
      {45, {"XLV", "VL", "VL", "VL", "VL"}},
      {990, {"CMXC", "LMXL", "XM", "XM", "XM"}},
      {4, {"IV", "IV", "IV", "IV", "IV"}},
      {1, {"I", "I", "I", "I", "I"}},
  };
  FakeContext ctx;
  for (const FormCase& c : kCases) {
    for (int form = 0; form < 5; ++form) {
      // Names the failing pair, since all cases share one EXPECT. The number is a double, so it
      // prints with six decimals, as in 499.000000.
      SCOPED_TRACE("ROMAN(" + std::to_string(c.number) + ", " + std::to_string(form) + ")");
      EXPECT_EQ(call_function("ROMAN", {num(c.number), num(form)}, ctx), text(c.forms[form]));
    }
  }
}

// Numbers are truncated, so 3.9 becomes III and form 4.7 becomes 4. The accepted range is 0 to
// 3999, with empty text for 0. A boolean form does not convert to 1 or 0: TRUE selects form 0 and
// FALSE form 4. In the last row the error in the first argument wins over the invalid form 9.
TEST(MathRadix, RomanArguments) {
  expect_typed_calls({
      {"ROMAN(1999)", {num(1999)}, text("MCMXCIX")},
      {"ROMAN(0)", {num(0)}, text("")},
      {"ROMAN(3.9)", {num(3.9)}, text("III")},
      {"ROMAN(4000)", {num(4000)}, kValue},
      {"ROMAN(-1)", {num(-1)}, kValue},
      {"ROMAN(10, 5)", {num(10), num(5)}, kValue},
      {"ROMAN(10, -1)", {num(10), num(-1)}, kValue},
      {"ROMAN(499, TRUE)", {num(499), boolean(true)}, text("CDXCIX")},
      {"ROMAN(499, FALSE)", {num(499), boolean(false)}, text("ID")},
      {"ROMAN(499, 4.7)", {num(499), num(4.7)}, text("ID")},
      {"ROMAN(499, \"x\")", {num(499), text("x")}, kValue},
      {"ROMAN(#N/A, 9)", {err(CellError::NA), num(9)}, err(CellError::NA)},
  });
}

// A letter smaller than its right neighbour is subtracted and other letters are added, without
// demanding a well-formed numeral: IIV is 1 - 1 + 5 = 5 and IC is 100 - 1 = 99. Outer blanks are
// trimmed, including the no-break space written as the bytes C2 A0, but a blank between letters is
// an error. A lone minus sign gives 0. Length is capped at 255 letters, and the last row reads
// back what ROMAN writes for 3999 in form 4.
TEST(MathRadix, Arabic) {
  expect_typed_calls({
      {"ARABIC(\"MCMXCIX\")", {text("MCMXCIX")}, num(1999)},
      {"ARABIC(\"mcmxcix\")", {text("mcmxcix")}, num(1999)},
      {"ARABIC(\" MCMXCIX \")", {text(" MCMXCIX\xC2\xA0")}, num(1999)},
      {"ARABIC(\"-XIV\")", {text("-XIV")}, num(-14)},
      {"ARABIC(\"\")", {text("")}, num(0)},
      {"ARABIC(\"-\")", {text("-")}, num(0)},
      {"ARABIC(\"IIII\")", {text("IIII")}, num(4)},
      {"ARABIC(\"IC\")", {text("IC")}, num(99)},
      {"ARABIC(\"IIV\")", {text("IIV")}, num(5)},
      {"ARABIC(\"X V\")", {text("X V")}, kValue},
      {"ARABIC(\"--X\")", {text("--X")}, kValue},
      {"ARABIC(\"X1\")", {text("X1")}, kValue},
      {"ARABIC(\"\u00C9\")", {text("\xC3\x89")}, kValue},
      {"ARABIC(255 letters)", {text(std::string(255, 'M'))}, num(255000)},
      {"ARABIC(256 letters)", {text(std::string(256, 'I'))}, kValue},
      {"ARABIC(ROMAN(3999, 4))", {text("MMMIM")}, num(3999)},
  });
}

// Number and radix are truncated before use, so 255.9 in radix 16.9 is FF. The rows mark the
// edges: the number runs from 0 to 2^53 - 1, the radix lies within 2 to 36, and a minimum length
// of 256 is refused.
TEST(MathRadix, Base) {
  expect_typed_calls({
      {"BASE(255, 16)", {num(255), num(16)}, text("FF")},
      {"BASE(7, 2, 8)", {num(7), num(2), num(8)}, text("00000111")},
      {"BASE(0, 2)", {num(0), num(2)}, text("0")},
      {"BASE(35, 36)", {num(35), num(36)}, text("Z")},
      {"BASE(255.9, 16.9)", {num(255.9), num(16.9)}, text("FF")},
      {"BASE(2^53-1, 36)", {num(9007199254740991.0), num(36)}, text("2GOSA7PA2GV")},
      {"BASE(-1, 2)", {num(-1), num(2)}, kNum},
      {"BASE(10, 37)", {num(10), num(37)}, kNum},
      {"BASE(10, 1)", {num(10), num(1)}, kNum},
      {"BASE(1, 2, 256)", {num(1), num(2), num(256)}, kNum},
      {"BASE(2^53, 2)", {num(9007199254740992.0), num(2)}, kNum},
      // All three are read before any test: a later read error wins over a range error.
      {"BASE(-1, 2, \"x\")", {num(-1), num(2), text("x")}, kValue},
  });
  FakeContext ctx;
  // The longest accepted padding: one digit preceded by 254 zeros.
  const Value padded = call_function("BASE", {num(1), num(2), num(255)}, ctx);
  EXPECT_EQ(padded.as_text(), std::string(254, '0') + "1");
}

// Digits are case-insensitive: "zap" is 35*1296 + 10*36 + 25 = 45745. Outer blanks are trimmed,
// but a sign, a point or an inner blank counts as an invalid digit and gives #NUM!, where ARABIC
// gives #VALUE!. The result may reach 2^53 - 1, and raising the last digit by one fails. The
// 255-character limit applies to the text itself, so 256 zeros fail although their value is 0.
TEST(MathRadix, Decimal) {
  expect_typed_calls({
      {"DECIMAL(\"FF\", 16)", {text("FF"), num(16)}, num(255)},
      {"DECIMAL(\"ff\", 16)", {text("ff"), num(16)}, num(255)},
      {"DECIMAL(\"zap\", 36)", {text("zap"), num(36)}, num(45745)},
      {"DECIMAL(\"111\", 2)", {text("111"), num(2)}, num(7)},
      {"DECIMAL(\"2\", 2)", {text("2"), num(2)}, kNum},
      {"DECIMAL(\"\", 2)", {text(""), num(2)}, num(0)},
      {"DECIMAL(\" 1A \", 16)", {text(" 1A "), num(16)}, num(26)},
      {"DECIMAL(\"-1\", 10)", {text("-1"), num(10)}, kNum},
      {"DECIMAL(\"1.5\", 10)", {text("1.5"), num(10)}, kNum},
      {"DECIMAL(\"1 0\", 10)", {text("1 0"), num(10)}, kNum},
      {"DECIMAL(\"10\", 37)", {text("10"), num(37)}, kNum},
      {"DECIMAL(123, 10)", {num(123), num(10)}, num(123)},
      {"DECIMAL(\"2GOSA7PA2GV\", 36)", {text("2GOSA7PA2GV"), num(36)}, num(9007199254740991.0)},
      {"DECIMAL(\"2GOSA7PA2GW\", 36)", {text("2GOSA7PA2GW"), num(36)}, kNum},
      {"DECIMAL(256 zeros, 2)", {text(std::string(256, '0')), num(2)}, kNum},
      {"DECIMAL(255 zeros, 2)", {text(std::string(255, '0')), num(2)}, num(0)},
  });
}

}  // namespace
}  // namespace tabulon::functions
