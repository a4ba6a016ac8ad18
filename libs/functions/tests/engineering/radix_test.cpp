// Radix conversions in ten-digit two's complement, and the bit operations.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// The sign comes from the top bit of a full ten-digit text. "1000000000" is 512 - 1024 = -512,
// while nine ones have no sign digit and stay 511. In hexadecimal the span is 2^40, so
// "8000000000" is 2^39 - 2^40 = -549755813888. An eleventh digit is #NUM!.
TEST(EngineeringRadix, ReadsDigitTexts) {
  // A number stands for its decimal digits, so 1010 is read as binary ten, and the point in 10.5
  // or the minus in -1 is a bad digit. Outer spaces are dropped but an inner one is #NUM!, and
  // empty text reads as 0. Logicals are #VALUE!, not #NUM!.
  expect_typed_calls({
      {"BIN2DEC(\"1111111111\")", {text("1111111111")}, num(-1)},
      {"BIN2DEC(\"1000000000\")", {text("1000000000")}, num(-512)},
      {"BIN2DEC(\"111111111\")", {text("111111111")}, num(511)},
      {"BIN2DEC(\"0111111111\") keeps leading zeros positive", {text("0111111111")}, num(511)},
      {"BIN2DEC(1010)", {num(1010)}, num(10)},
      {"BIN2DEC(10.5)", {num(10.5)}, kNum},
      {"BIN2DEC(-1)", {num(-1)}, kNum},
      {"BIN2DEC(TRUE)", {boolean(true)}, kValue},
      {"BIN2DEC(\"\")", {text("")}, num(0)},
      {"BIN2DEC(\"12\")", {text("12")}, kNum},
      {"BIN2DEC(\"11111111111\")", {text("11111111111")}, kNum},
      {"HEX2DEC(\" ff \")", {text(" ff ")}, num(255)},
      {"HEX2DEC(\"G\")", {text("G")}, kNum},
      {"HEX2DEC(\"-1\")", {text("-1")}, kNum},
      {"HEX2DEC(\"+1\")", {text("+1")}, kNum},
      {"HEX2DEC(\"1 0\")", {text("1 0")}, kNum},
      {"HEX2DEC(\"FFFFFFFFFF\")", {text("FFFFFFFFFF")}, num(-1)},
      {"HEX2DEC(\"8000000000\")", {text("8000000000")}, num(-549755813888)},
      {"OCT2DEC(\"7777777777\")", {text("7777777777")}, num(-1)},
      {"OCT2DEC(\"8\")", {text("8")}, kNum},
      {"HEX2DEC(#REF!)", {err(CellError::Ref)}, err(CellError::Ref)},
  });
}

// The range depends on the target base. Binary holds -512 to 511, so hex 1FF (511) fits and 200
// (512) does not. Octal goes down to -2^29 and hexadecimal to -2^39, each written as ten digits.
TEST(EngineeringRadix, WritesDigitsAndPlaces) {
  // Places pad a non-negative result with zeros and are truncated first, so 4.9 acts as 4. A width
  // that is too small is #NUM!: 8 is "1000" and does not fit in 3. The digits are judged before
  // the places, which is why "12" with "x" is #NUM! but "11" with "x" is #VALUE!.
  expect_typed_calls({
      {"HEX2BIN(\"1FF\")", {text("1FF")}, text("111111111")},
      {"HEX2BIN(\"200\")", {text("200")}, kNum},
      {"HEX2BIN(\"FFFFFFFE00\")", {text("FFFFFFFE00")}, text("1000000000")},
      {"BIN2HEX(\"1111111111\")", {text("1111111111")}, text("FFFFFFFFFF")},
      {"OCT2HEX(\"17\", 4)", {text("17"), num(4)}, text("000F")},
      {"BIN2OCT(\"12\", \"x\") reports the digits first", {text("12"), text("x")}, kNum},
      {"BIN2OCT(\"11\", \"x\")", {text("11"), text("x")}, kValue},
      {"DEC2BIN(-1)", {num(-1)}, text("1111111111")},
      {"DEC2BIN(-1, 2) ignores places", {num(-1), num(2)}, text("1111111111")},
      {"DEC2BIN(512)", {num(512)}, kNum},
      {"DEC2BIN(-513)", {num(-513)}, kNum},
      {"DEC2BIN(3, 4)", {num(3), num(4)}, text("0011")},
      {"DEC2BIN(3, 4.9)", {num(3), num(4.9)}, text("0011")},
      {"DEC2BIN(8, 3)", {num(8), num(3)}, kNum},
      {"DEC2BIN(3, 0)", {num(3), num(0)}, kNum},
      {"DEC2BIN(3, 11)", {num(3), num(11)}, kNum},
      {"DEC2BIN(3, ) leaves the gap out", {num(3), empty()}, text("11")},
      {"DEC2BIN(TRUE)", {boolean(true)}, kValue},
      {"DEC2HEX(255)", {num(255)}, text("FF")},
      {"DEC2HEX(\"1,024\")", {text("1,024")}, text("400")},
      {"DEC2HEX(\"abc\")", {text("abc")}, kValue},
      {"DEC2HEX(549755813888)", {num(549755813888)}, kNum},
      {"DEC2HEX(-549755813888)", {num(-549755813888)}, text("8000000000")},
      {"DEC2HEX(2e15)", {num(2e15)}, kNum},
      {"DEC2OCT(-536870912)", {num(-536870912)}, text("4000000000")},
      {"DEC2OCT(9.99)", {num(9.99)}, text("11")},
  });
}

// A negative result is always ten digits, yet its places must still be a count in 1 .. 10.
TEST(EngineeringRadix, NegativesCheckPlacesThenIgnoreThem) {
  // Binary 1110111011 is 955 - 1024 = -69, and 2^40 - 69 ends in BB because 256 - 69 is 187. The
  // result needs ten digits although places is 4, and that is no error. Places are still truncated
  // and checked: 2.3 passes as 2, while 0, -2, 11 and 400 are #NUM! and TRUE is #VALUE!.
  expect_typed_calls({
      {"BIN2HEX(\"1110111011\", 4)", {text("1110111011"), num(4)}, text("FFFFFFFFBB")},
      {"BIN2OCT(\"1110111011\", 4)", {text("1110111011"), num(4)}, text("7777777673")},
      {"BIN2HEX(1100011011, 1)", {num(1100011011), num(1)}, text("FFFFFFFF1B")},
      {"BIN2HEX(1100011011, 2.3)", {num(1100011011), num(2.3)}, text("FFFFFFFF1B")},
      {"BIN2OCT(1000000000, 4)", {num(1000000000), num(4)}, text("7777777000")},
      {"OCT2HEX(4000000000, 2)", {num(4000000000), num(2)}, text("FFE0000000")},
      {"OCT2BIN(7777777777, 10)", {num(7777777777), num(10)}, text("1111111111")},
      {"BIN2HEX(1100011011, 0)", {num(1100011011), num(0)}, kNum},
      {"BIN2HEX(1100011011, -2)", {num(1100011011), num(-2)}, kNum},
      {"BIN2OCT(1100011011, 11)", {num(1100011011), num(11)}, kNum},
      {"BIN2OCT(1100011011, 400)", {num(1100011011), num(400)}, kNum},
      {"BIN2HEX(1100011011, TRUE)", {num(1100011011), boolean(true)}, kValue},
      {"BIN2HEX(1100011011) without places", {num(1100011011)}, text("FFFFFFFF1B")},
      {"DEC2OCT(-1213, 1)", {num(-1213), num(1)}, text("7777775503")},
  });
}

// A blank cell is not the same as an omitted argument. Here it reads as places 0 and is #NUM!,
// whereas the direct empty() in WritesDigitsAndPlaces gives the shortest form, "11". Replacing
// cell() by direct() would change what the row tests.
TEST(EngineeringRadix, PlacesFromACellAndArrays) {
  // An array argument gives one result per element in the same 1 by 2 shape, so the positive and
  // the negative value are each converted by their own rule.
  check({
      {"DEC2BIN(3, A1) with A1 blank reads places 0", {direct(num(3)), cell(empty())}, kNum},
      {"BIN2DEC(A1) with A1 blank", {cell(empty())}, num(0)},
      {"DEC2HEX({10, -1})", {direct(row_of({10, -1}))},
       array(1, 2, {text("A"), text("FFFFFFFFFF")})},
  });
}

// Operands must be whole numbers from 0 to 2^48 - 1. The first operand is checked completely,
// range included, before the second is read: "x" with -1 is #VALUE!, but -1 with "x" is #NUM!.
TEST(EngineeringBits, CombineAndShift) {
  // This is 2^47, the highest bit an operand or result may have. It and 2^48 - 1 are exact in a
  // double, so the limits can be tested without rounding.
  const double two47 = 140737488355328.0;
  // A negative count shifts the other way, so BITLSHIFT(4, -2) is 1. The count is truncated, 1.9
  // acting as 1, while a fractional operand such as 1.5 is refused. A count of 53 is accepted in
  // both directions, but a result of 2^48 is #NUM!.
  expect_typed_calls({
      {"BITAND(12, 10)", {num(12), num(10)}, num(8)},
      {"BITOR(12, 10)", {num(12), num(10)}, num(14)},
      {"BITXOR(12, 10)", {num(12), num(10)}, num(6)},
      {"BITAND(-1, 1)", {num(-1), num(1)}, kNum},
      {"BITAND(2^48, 1)", {num(2 * two47), num(1)}, kNum},
      {"BITOR(2^48-1, 0)", {num(2 * two47 - 1), num(0)}, num(2 * two47 - 1)},
      {"BITAND(1.5, 1)", {num(1.5), num(1)}, kNum},
      {"BITAND(\"x\", -1)", {text("x"), num(-1)}, kValue},
      {"BITAND(-1, \"x\")", {num(-1), text("x")}, kNum},
      {"BITLSHIFT(1, 47)", {num(1), num(47)}, num(two47)},
      {"BITLSHIFT(1, 48)", {num(1), num(48)}, kNum},
      {"BITLSHIFT(0, 53)", {num(0), num(53)}, num(0)},
      {"BITLSHIFT(4, -2)", {num(4), num(-2)}, num(1)},
      {"BITRSHIFT(4, 2)", {num(4), num(2)}, num(1)},
      {"BITRSHIFT(1, -47)", {num(1), num(-47)}, num(two47)},
      {"BITLSHIFT(1, 54)", {num(1), num(54)}, kNum},
      {"BITRSHIFT(5, 53)", {num(5), num(53)}, num(0)},
      {"BITRSHIFT(5, 1.9)", {num(5), num(1.9)}, num(2)},
  });
}

}  // namespace
}  // namespace tabulon::functions
