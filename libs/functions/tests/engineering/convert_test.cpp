// CONVERT: unit names, prefixes, groups and temperature scales.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Builds one CONVERT case from a number and two unit names, each wrapped as a direct argument. The
// formula text is only a label and may carry a remark such as "is a parsec"; the call itself is
// made from number, from and to. A changed row must therefore be changed in both places, or the
// label will describe another call than the one tested.
CallCase convert(std::string_view formula, double number, std::string_view from,
                 std::string_view to, Value expected) {
  return {formula, "CONVERT", {direct(num(number)), direct(text(from)), direct(text(to))},
          std::move(expected), 1e-14};
}

// A prefix is raised to the power of its unit, with or without the caret: "km^2" is 1000 squared,
// or 1e6 m2, and "cm3" is 0.01 cubed, or 1e-6 m3. Binary and decimal prefixes mix within one call:
// 1 Mibit is 1048576 bits, which is 1048.576 kbit.
TEST(Convert, FactorsAndPrefixes) {
  check_calls({
      convert("CONVERT(1, \"lbm\", \"kg\")", 1, "lbm", "kg", num(0.45359237)),
      convert("CONVERT(1, \"in\", \"cm\")", 1, "in", "cm", num(2.54)),
      convert("CONVERT(1, \"mi\", \"km\")", 1, "mi", "km", num(1.609344)),
      convert("CONVERT(1, \"km^2\", \"m2\")", 1, "km^2", "m2", num(1e6)),
      convert("CONVERT(1, \"m^3\", \"l\")", 1, "m^3", "l", num(1000)),
      convert("CONVERT(1, \"cm3\", \"m3\")", 1, "cm3", "m3", num(1e-6)),
      convert("CONVERT(1, \"ha\", \"m2\")", 1, "ha", "m2", num(10000)),
      convert("CONVERT(1, \"kibyte\", \"byte\")", 1, "kibyte", "byte", num(1024)),
      convert("CONVERT(1, \"kbyte\", \"byte\")", 1, "kbyte", "byte", num(1000)),
      convert("CONVERT(1, \"Mibit\", \"kbit\")", 1, "Mibit", "kbit", num(1048.576)),
      convert("CONVERT(1, \"byte\", \"bit\")", 1, "byte", "bit", num(8)),
      convert("CONVERT(1, \"dam\", \"m\") tries da first", 1, "dam", "m", num(10)),
      convert("CONVERT(1, \"em\", \"m\") the other deka", 1, "em", "m", num(10)),
      convert("CONVERT(1, \"pc\", \"ly\") is a parsec", 1, "pc", "ly",
              num(3.085677581491367e16 / 9460730472580800.0)),
      convert("CONVERT(1, \"h\", \"W\") is horsepower", 1, "h", "W", num(745.6998715822702)),
      convert("CONVERT(1, \"hh\", \"J\")", 1, "hh", "J", num(2684519.53769617)),
      convert("CONVERT(1, \"kWh\", \"J\")", 1, "kWh", "J", num(3.6e6)),
      convert("CONVERT(1, \"day\", \"mn\")", 1, "day", "mn", num(1440)),
      convert("CONVERT(60, \"mph\", \"m/s\")", 60, "mph", "m/s", num(26.8224)),
      // Saved workbooks hold 133.322 Pa to the millimetre of mercury, not the 133.322387415 of
      // the conventional definition: the function's own table holds.
      convert("CONVERT(1, \"atm\", \"mmHg\")", 1, "atm", "mmHg", num(101325.0 / 133.322)),
      convert("CONVERT(1, \"mmHg\", \"Pa\")", 1, "mmHg", "Pa", num(133.322)),
      convert("CONVERT(0.05, \"MmmHg\", \"Pa\")", 0.05, "MmmHg", "Pa", num(6666100)),
  });
}

// Miles per hour and the U.K. pint take prefixes; their neighbours do not.
TEST(Convert, PrefixesOnSpeedsAndPints) {
  // 0.004 Mmph is 4000 mph at 0.44704 m/s each, so 1788.16. The #N/A rows use units of the same
  // groups, so whether a prefix is allowed has to be decided for each unit and not for a whole
  // group.
  check_calls({
      convert("CONVERT(0.004, \"Mmph\", \"m/s\")", 0.004, "Mmph", "m/s", num(1788.16)),
      convert("CONVERT(0.0002, \"Muk_pt\", \"m3\")", 0.0002, "Muk_pt", "m3", num(0.11365225)),
      convert("CONVERT(0.004, \"Mkn\", \"m/s\")", 0.004, "Mkn", "m/s", kNA),
      convert("CONVERT(0.0002, \"Muk_qt\", \"m3\")", 0.0002, "Muk_qt", "m3", kNA),
      convert("CONVERT(0.0002, \"Mpt\", \"m3\")", 0.0002, "Mpt", "m3", kNA),
  });
}

// These scales differ in their zero points as well as their factors, so one multiplication is not
// enough: 80 Reau is 80 * 1.25 = 100 C, and 100 * 1.8 + 32 = 212 F.
TEST(Convert, Temperatures) {
  // Prefixes work on kelvin, where 1 kK is 1e6 mK, but "kC" is no unit at all.
  check_calls({
      convert("CONVERT(100, \"C\", \"F\")", 100, "C", "F", num(212)),
      convert("CONVERT(32, \"F\", \"C\")", 32, "F", "C", num(0)),
      convert("CONVERT(0, \"C\", \"K\")", 0, "C", "K", num(273.15)),
      convert("CONVERT(100, \"cel\", \"C\") same unit", 100, "cel", "C", num(100)),
      convert("CONVERT(1000, \"mK\", \"K\")", 1000, "mK", "K", num(1)),
      convert("CONVERT(1, \"kK\", \"mK\")", 1, "kK", "mK", num(1e6)),
      convert("CONVERT(0, \"Reau\", \"C\")", 0, "Reau", "C", num(0)),
      convert("CONVERT(80, \"Reau\", \"fah\")", 80, "Reau", "fah", num(212)),
      convert("CONVERT(491.67, \"Rank\", \"C\")", 491.67, "Rank", "C", num(0)),
      convert("CONVERT(1, \"kC\", \"C\")", 1, "kC", "C", kNA),
  });
}

TEST(Convert, UnknownUnitsAndMixedGroups) {
  // An unknown name and a pair from different groups both give #N/A. Binary prefixes do not reach
  // the metre, so "kim" fails although "kibyte" is accepted. Overflow is reported differently:
  // 1e308 * 1e24 exceeds the largest double and gives #NUM!.
  check_calls({
      convert("CONVERT(1, \"km\", \"s\")", 1, "km", "s", kNA),
      convert("CONVERT(1, \"KM\", \"m\") is case-sensitive", 1, "KM", "m", kNA),
      convert("CONVERT(1, \"kft\", \"ft\")", 1, "kft", "ft", kNA),
      convert("CONVERT(1, \"kim\", \"m\")", 1, "kim", "m", kNA),
      convert("CONVERT(1, \" m\", \"m\") is not trimmed", 1, " m", "m", kNA),
      convert("CONVERT(1, \"m\", \"\")", 1, "m", "", kNA),
      convert("CONVERT(1, \"m^4\", \"m\")", 1, "m^4", "m", kNA),
      convert("CONVERT(1e308, \"Ym\", \"m\")", 1e308, "Ym", "m", err(CellError::Num)),
  });
  // Arguments are read from left to right and the first failure decides the result, so the bad
  // number hides both the unknown unit and the #N/A behind it. The rows are written out in full
  // because convert() takes only a number and two texts and cannot pass an error as an argument.
  check({
      {"CONVERT(\"x\", \"nope\", #N/A) reads the number first",
       {direct(text("x")), direct(text("nope")), direct(err(CellError::NA))},
       err(CellError::Value)},
      {"CONVERT(1, #DIV/0!, \"m\")",
       {direct(num(1)), direct(err(CellError::Div0)), direct(text("m"))}, err(CellError::Div0)},
  });
}

}  // namespace
}  // namespace tabulon::functions
