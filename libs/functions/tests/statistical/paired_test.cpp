// The paired statistics: how two arguments are paired (counts, row-major order, skipped
// positions, errors) and the closed forms over the pairs.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Exercises the functions that read two arguments as pairs, first for how the pairs are formed and
// then for the statistics computed from them. Unequal cell counts give #N/A, while differing
// shapes with equal counts are accepted. A text cell removes its whole position, yet an error
// opposite it still surfaces. Errors are ranked by position first and by argument second.
TEST(CollectPairs, CountsOrderAndSkippedPositions) {
  const Value ys = row_of({1, 2, 3, 4});
  // Read row by row this is 1, 2, 3, 4, so against 2, 4, 6, 8 the slope is 2; column order would
  // pair 1, 3, 2, 4 and give 1.6.
  const Value xs = array(2, 2, {num(1), num(2), num(3), num(4)});
  check_calls({
      {"CORREL of 3 and 4 cells",
       "CORREL",
       {cell(row_of({1, 2, 3})), cell(ys)},
       err(CellError::NA)},
      {"CORREL({1,2,3}, {2,\"t\",6})",
       "CORREL",
       {direct(row_of({1, 2, 3})), direct(array(1, 3, {num(2), text("t"), num(6)}))},
       num(1)},
      {"a typed number text is not read either",
       "SLOPE",
       {direct(array(1, 3, {num(1), text("5"), num(3)})), direct(row_of({1, 2, 3}))},
       num(1)},
      {"an error opposite a text cell",
       "CORREL",
       {cell(array(1, 2, {text("x"), num(1)})), cell(array(1, 2, {err(CellError::Ref), num(2)}))},
       err(CellError::Ref)},
      {"the first argument wins at one position",
       "CORREL",
       {cell(array(1, 2, {err(CellError::NA), num(1)})), cell(array(1, 2, {kDiv0, num(2)}))},
       err(CellError::NA)},
      {"an earlier position wins",
       "CORREL",
       {cell(array(1, 2, {num(1), err(CellError::NA)})), cell(array(1, 2, {kDiv0, num(2)}))},
       kDiv0},
      // A1:A4 pairs with B1, C1, B2, C2 of a 2 x 2 range.
      {"SLOPE over a column and a square",
       "SLOPE",
       {cell(column_of({2, 4, 6, 8})), cell(xs)},
       num(2)},
      {"SLOPE(A1:A3, B1:C2)", "SLOPE", {cell(column_of({1, 2, 3})), cell(xs)}, err(CellError::NA)},
      {"FORECAST with a text x reads x first",
       "FORECAST",
       {direct(text("abc")), cell(err(CellError::NA)), cell(row_of({1}))},
       err(CellError::Value)},
  });
}

// SLOPE, INTERCEPT, STEYX and FORECAST take the y values before the x values, so swapping
// arguments changes those results, while CORREL and the covariances are symmetric.
TEST(PairedStatistics, ValuesAndSmallSamples) {
  const Value xs = row_of({1, 2, 3, 4});
  // With means 2.5 and 5, the sums of squares are 5 for x and 26 for y, and the cross sum is 11.
  // CORREL is then 11 / sqrt(130), RSQ 121 / 130, COVARIANCE.S 11 / 3 and COVAR 11 / 4.
  const Value ys = row_of({2, 4, 5, 9});
  // STEYX divides the residual sum by pairs - 2: here (26 - 121/5) / 2 = 0.9, whose root is
  // 0.94868. Two pairs therefore fail even though a line fits them exactly. The 1, 3, 5 rows lie
  // on y = 1 + 2x, so an array x of 3 and 4 yields 7 and 9 elementwise.
  check_calls({
      {"CORREL", "CORREL", {cell(xs), cell(ys)}, num(0.9647638212377321), 1e-15},
      {"PEARSON", "PEARSON", {cell(xs), cell(ys)}, num(0.9647638212377321), 1e-15},
      {"RSQ", "RSQ", {cell(ys), cell(xs)}, num(0.9307692307692308), 1e-15},
      {"SLOPE", "SLOPE", {cell(row_of({1, 3, 5})), cell(row_of({0, 1, 2}))}, num(2)},
      {"INTERCEPT", "INTERCEPT", {cell(row_of({1, 3, 5})), cell(row_of({0, 1, 2}))}, num(1)},
      {"FORECAST.LINEAR",
       "FORECAST.LINEAR",
       {direct(num(3)), cell(row_of({1, 3, 5})), cell(row_of({0, 1, 2}))},
       num(7)},
      {"STEYX", "STEYX", {cell(ys), cell(xs)}, num(0.9486832980505138), 1e-15},
      {"COVARIANCE.S", "COVARIANCE.S", {cell(xs), cell(ys)}, num(11.0 / 3), 1e-15},
      {"COVAR", "COVAR", {cell(xs), cell(ys)}, num(2.75)},
      {"CORREL with a constant column", "CORREL", {cell(xs), cell(row_of({3, 3, 3, 3}))}, kDiv0},
      {"SLOPE of points with equal x", "SLOPE", {cell(ys), cell(row_of({3, 3, 3, 3}))}, kDiv0},
      {"SLOPE without pairs", "SLOPE", {cell(text("a")), cell(num(1))}, kDiv0},
      {"STEYX of two pairs", "STEYX", {cell(row_of({1, 2})), cell(row_of({3, 4}))}, kDiv0},
      {"STEYX of three collinear pairs",
       "STEYX",
       {cell(row_of({1, 3, 5})), cell(row_of({0, 1, 2}))},
       num(0)},
      {"COVARIANCE.S of one pair", "COVARIANCE.S", {cell(num(1)), cell(num(2))}, kDiv0},
      {"COVARIANCE.P of one pair", "COVARIANCE.P", {cell(num(1)), cell(num(2))}, num(0)},
      {"FORECAST over an array x",
       "FORECAST",
       {direct(row_of({3, 4})), cell(row_of({1, 3, 5})), cell(row_of({0, 1, 2}))},
       array(1, 2, {num(7), num(9)})},
  });
}

}  // namespace
}  // namespace tabulon::functions
