// Means, deviations, extremes, shape statistics and counts through the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Wraps the numbers as typed arguments; cases about cells and ranges use cell() instead.
std::vector<FunctionArg> numbers(std::initializer_list<double> xs) {
  std::vector<FunctionArg> args;
  for (double x : xs) args.push_back(direct(num(x)));
  return args;
}

// Holds no number at all, so it separates functions that skip such cells from those that count
// text as 0 and TRUE as 1.
const Value kTextAndLogicals = array(1, 3, {text("a"), boolean(true), boolean(false)});

// A typed TRUE counts as 1, so AVERAGE(TRUE,3) is 2, but in a cell it is skipped, which leaves
// nothing to divide by. Typed text is converted, " 6 " to 6, or fails with #VALUE!, while text in
// a cell is passed over, even "9". AVERAGEA takes such cells in: text, TRUE and FALSE give (0 + 1
// + 0) / 3.
TEST(StatMeans, TypedAndReferencedValuesCountDifferently) {
  check_calls({
      {"AVERAGE(TRUE,3)", "AVERAGE", {direct(boolean(true)), direct(num(3))}, num(2)},
      {"AVERAGE(A1) with A1 TRUE", "AVERAGE", {cell(boolean(true))}, err(CellError::Div0)},
      {"typed text that is no number", "AVERAGE", {direct(text("abc")), direct(num(1))},
       err(CellError::Value)},
      {"the same text in a cell is ignored", "AVERAGE", {cell(text("abc")), direct(num(4))},
       num(4)},
      {"typed number text", "AVERAGE", {direct(text(" 6 ")), direct(num(2))}, num(4)},
      {"range of text and logicals", "AVERAGE", {cell(kTextAndLogicals)}, err(CellError::Div0)},
      {"AVERAGEA over the same range", "AVERAGEA", {cell(kTextAndLogicals)}, num(1.0 / 3), 1e-15},
      {"AVERAGEA over a text cell", "AVERAGEA", {cell(text("x")), direct(num(3))}, num(1.5)},
      {"AVERAGE of a range", "AVERAGE", {cell(array(2, 2, {num(1), empty(), num(2), text("9")}))},
       num(1.5)},
      {"a sum beyond the largest double", "AVERAGE", numbers({1e308, 1e308}), err(CellError::Num)},
  });
}

// MIN() reaches its implementation and gives 0, whereas MAX() is turned away for having no
// arguments. The 0 is meant only for input without numbers: the maximum of -4 and -3 has to stay
// -3. In MINA the text cell counts as 0 and beats 5, and in MAXA TRUE counts as 1 and beats -2.
TEST(StatMeans, ExtremesWithoutNumbersAreZero) {
  check_calls({
      {"MIN()", "MIN", {}, num(0)},
      {"MAX() is refused by its count", "MAX", {}, err(CellError::Value)},
      {"MAX over a range without numbers", "MAX", {cell(kTextAndLogicals)}, num(0)},
      {"MINA over 5 and a text cell", "MINA", {cell(array(2, 1, {num(5), text("x")}))}, num(0)},
      {"MAXA over -2 and TRUE", "MAXA", {cell(array(1, 2, {num(-2), boolean(true)}))}, num(1)},
      {"MIN of numbers", "MIN", numbers({4, -3, 7}), num(-3)},
      {"MAX of numbers", "MAX", numbers({4, -3, 7}), num(7)},
      {"MAX of negatives", "MAX", numbers({-4, -3}), num(-3)},
  });
}

TEST(StatDeviations, SampleAndPopulation) {
  // The mean is 5 and the squared deviations add up to 32, so the population variance is 32/8 = 4
  // and the sample variance 32/7.
  const std::vector<FunctionArg> data = numbers({2, 4, 4, 4, 5, 5, 7, 9});
  // The sample forms divide by n - 1, which is 0 for a single number, hence #DIV/0!; the
  // population forms give 0 there and fail only without any number. In the A forms a text cell is
  // a 0: STDEVA of 2 and text has mean 1, squares adding up to 2 and a divisor of 1, so the result
  // is the root of 2.
  check_calls({
      {"STDEV.S", "STDEV.S", data, num(std::sqrt(32.0 / 7)), 1e-15},
      {"STDEV (same implementation)", "STDEV", data, num(std::sqrt(32.0 / 7)), 1e-15},
      {"STDEV.P", "STDEV.P", data, num(2)},
      {"STDEVP", "STDEVP", data, num(2)},
      {"VAR.S", "VAR.S", data, num(32.0 / 7), 1e-15},
      {"VAR", "VAR", data, num(32.0 / 7), 1e-15},
      {"VAR.P", "VAR.P", data, num(4)},
      {"VARP", "VARP", data, num(4)},
      {"STDEV.S of one number", "STDEV.S", numbers({3}), err(CellError::Div0)},
      {"VAR.S of one number", "VAR.S", numbers({3}), err(CellError::Div0)},
      {"STDEV.P of one number", "STDEV.P", numbers({3}), num(0)},
      {"VAR.P of no numbers", "VAR.P", {cell(text("x"))}, err(CellError::Div0)},
      {"STDEVA counts text cells as 0", "STDEVA", {cell(array(1, 2, {num(2), text("x")}))},
       num(std::sqrt(2.0)), 1e-15},
      {"STDEVPA", "STDEVPA", {cell(array(1, 2, {num(2), boolean(true)}))}, num(0.5)},
      {"VARA", "VARA", {cell(array(1, 3, {num(3), text("x"), boolean(true)}))}, num(7.0 / 3),
       1e-15},
      {"VARPA", "VARPA", {cell(array(1, 2, {num(4), text("x")}))}, num(4)},
  });
}

// The offsets 4, 7, 13 and 16 have mean 10 and deviations -6, -3, 3 and 6, so the variance is 90/3
// = 30. The squares of the raw numbers are near 1e18, beyond the range where a double holds every
// whole number, so the mean has to be known before the deviations are squared.
TEST(StatDeviations, TwoPassesKeepLargeOffsetsExact) {
  // A one-pass sum of squares loses every digit of these deviations.
  check_calls({
      {"VAR.S near 1e9", "VAR.S", numbers({1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}), num(30)},
      {"STDEV.P near 1e12", "STDEV.P", numbers({1e12 + 1, 1e12 + 3}), num(1)},
  });
}

// Without numbers DEVSQ and AVEDEV give #NUM!, not the #DIV/0! of AVERAGE and VAR.P. For DEVSQ the
// mean is 6 and the squares add up to 48.
TEST(StatShape, DeviationsMeansAndMoments) {
  const std::vector<FunctionArg> data = numbers({3, 4, 5, 2, 3, 4, 5, 6, 4, 7});
  // GEOMEAN accepts neither 0 nor a negative number. KURT of three numbers and SKEW of two are too
  // few and give #DIV/0!, as do equal numbers, whose spread of 0 would be the divisor; SKEW.P of
  // one number fails for that same reason.
  check_calls({
      {"DEVSQ", "DEVSQ", numbers({4, 5, 8, 7, 11, 4, 3}), num(48)},
      {"DEVSQ of no numbers", "DEVSQ", {cell(text("x"))}, err(CellError::Num)},
      {"AVEDEV", "AVEDEV", numbers({4, 5, 6, 7, 5, 4, 3}), num(50.0 / 49), 1e-14},
      {"AVEDEV of no numbers", "AVEDEV", {cell(empty())}, err(CellError::Num)},
      {"GEOMEAN", "GEOMEAN", numbers({4, 5, 8, 7, 11, 4, 3}), num(5.47698696965696), 1e-13},
      {"GEOMEAN with 0", "GEOMEAN", numbers({4, 0, 2}), err(CellError::Num)},
      {"GEOMEAN with a negative", "GEOMEAN", numbers({4, -1}), err(CellError::Num)},
      {"HARMEAN", "HARMEAN", numbers({4, 5, 8, 7, 11, 4, 3}), num(5.02837596206151), 1e-13},
      {"HARMEAN with a negative", "HARMEAN", numbers({4, -2}), err(CellError::Num)},
      {"KURT", "KURT", data, num(-0.151799637208745), 1e-12},
      {"KURT of three numbers", "KURT", numbers({1, 2, 3}), err(CellError::Div0)},
      {"KURT of equal numbers", "KURT", numbers({2, 2, 2, 2}), err(CellError::Div0)},
      {"SKEW", "SKEW", data, num(0.359543071407396), 1e-12},
      {"SKEW of two numbers", "SKEW", numbers({1, 2}), err(CellError::Div0)},
      {"SKEW of equal numbers", "SKEW", numbers({5, 5, 5}), err(CellError::Div0)},
      {"SKEW.P", "SKEW.P", data, num(0.303193339354144), 1e-12},
      {"SKEW.P of one number", "SKEW.P", numbers({5}), err(CellError::Div0)},
  });
}

// The result is (x - mean) / spread, here (42 - 40) / 1.5 = 4/3. In the error case the unreadable
// text in first place wins over the #N/A after it and over the zero spread. An array as x is
// worked through cell by cell: 1 and 3 with mean 1 and spread 2 give 0 and 1.
TEST(StatStandardize, ChecksTheSpreadAndLifts) {
  check_calls({
      {"STANDARDIZE", "STANDARDIZE", numbers({42, 40, 1.5}), num(4.0 / 3), 1e-15},
      {"zero spread", "STANDARDIZE", numbers({1, 0, 0}), err(CellError::Num)},
      {"first error read wins", "STANDARDIZE",
       {direct(text("x")), direct(err(CellError::NA)), direct(num(0))}, err(CellError::Value)},
      {"an array x lifts", "STANDARDIZE", {direct(row_of({1, 3})), direct(num(1)), direct(num(2))},
       row_of({0, 1})},
  });
}

TEST(StatCounts, CountCountaCountblank) {
  // One cell of each sort, so the three counts differ in what they take: COUNT sees the numbers 1
  // and 2, COUNTA everything but the empty cell, which makes 5, and COUNTBLANK the empty text and
  // the empty cell, which makes 2.
  const Value mixed = array(2, 3, {num(1), text(""), err(CellError::NA), empty(), boolean(false),
                                   num(2)});
  // Errors are counted or skipped here and never returned. COUNT takes a typed logical or date
  // text but ignores logicals and number text in cells. An argument left empty, as in COUNTA(1,),
  // counts as a value, while a reference to a blank cell does not.
  check_calls({
      {"COUNT skips errors in a range", "COUNT", {cell(mixed)}, num(2)},
      {"COUNT of a typed date text", "COUNT", {direct(text("2024-01-31"))}, num(1)},
      {"COUNT of a typed non-number", "COUNT", {direct(text("abc"))}, num(0)},
      {"COUNT of a typed logical", "COUNT", {direct(boolean(true))}, num(1)},
      {"COUNT of a logical cell", "COUNT", {cell(boolean(true))}, num(0)},
      {"COUNT of a number text cell", "COUNT", {cell(text("5"))}, num(0)},
      {"COUNT of an error", "COUNT", {direct(err(CellError::Div0)), direct(num(1))}, num(1)},
      {"COUNTA(1,)", "COUNTA", {direct(num(1)), direct(empty())}, num(2)},
      {"COUNTA of a blank cell", "COUNTA", {cell(empty())}, num(0)},
      {"COUNTA over a range", "COUNTA", {cell(mixed)}, num(5)},
      {"COUNTA of an error", "COUNTA", {direct(err(CellError::Ref))}, num(1)},
      {"COUNTBLANK over a range", "COUNTBLANK", {cell(mixed)}, num(2)},
      {"COUNTBLANK of a number", "COUNTBLANK", {cell(num(3))}, num(0)},
      {"COUNTBLANK of a blank cell", "COUNTBLANK", {cell(empty())}, num(1)},
      {"COUNTBLANK of an error", "COUNTBLANK", {cell(err(CellError::NA))}, num(0)},
  });
}

// Arguments are read from left to right and a range row by row, so #REF! in the first row comes
// before #NUM! in the second. Swapping the two arguments must change the answer to #N/A, which
// rules out a fixed ranking of errors.
TEST(StatErrors, FirstErrorInReadingOrderWins) {
  const Value range = array(2, 2, {num(1), err(CellError::Ref), err(CellError::Num), num(2)});
  // Names both plain and A forms, and functions with different calculations, because all of them
  // have to keep the same reading order.
  for (std::string_view name : {"AVERAGE", "AVERAGEA", "STDEV.S", "VAR.P", "MIN", "MAXA", "DEVSQ",
                                "GEOMEAN", "KURT", "SKEW.P", "MEDIAN"}) {
    SCOPED_TRACE(std::string(name));
    FakeContext ctx;
    EXPECT_EQ(call_function(name, {cell(range), direct(err(CellError::NA))}, ctx),
              err(CellError::Ref));
    EXPECT_EQ(call_function(name, {direct(err(CellError::NA)), cell(range)}, ctx),
              err(CellError::NA));
  }
}

}  // namespace
}  // namespace tabulon::functions
