// The test functions, confidence half-widths and PROB, with reference values from mpmath.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


// Calls worksheet functions by name through tables handed to check_calls, each row giving a label,
// the function name, the arguments, the expected result and sometimes a tolerance. Arguments
// wrapped in cell stand for references, those in direct for values typed into the formula. Error
// rows sit beside numeric ones, so the tables also fix which error an input gives. The two columns
// here are shared by the T.TEST and F.TEST rows, so changing a number in either invalidates
// several reference values.
const Value kX = column_of({3, 4, 5, 8, 9, 1, 2, 4, 5});
// Must stay as long as kX: the type 1 rows pair the columns position by position, and unequal
// counts give #N/A.
const Value kY = column_of({6, 19, 3, 2, 14, 4, 5, 17, 1});

// The last argument picks the test: 1 paired, 2 pooled variance, 3 separate variances. In the
// dropped-pair row (1,2), (2,2) and (4,5) remain: differences -1, 0, -1 give t = -2 with 2 degrees
// of freedom, hence 0.1835. The single-number row fails although pooling 1 and 9 values would
// leave 8 degrees, so each sample needs two numbers of its own.
TEST(TTest, TypesTailsAndChecks) {
  check_calls({
      {"paired, two tails",
       "T.TEST",
       {cell(kX), cell(kY), direct(num(2)), direct(num(1))},
       num(0.19601578492528211),
       1e-14},
      {"pooled, one tail",
       "TTEST",
       {cell(kX), cell(kY), direct(num(1)), direct(num(2))},
       num(0.09599794338019811),
       1e-14},
      {"separate variances, fractional degrees",
       "T.TEST",
       {cell(kX), cell(kY), direct(num(2)), direct(num(3))},
       num(0.20229392336867789),
       1e-14},
      {"tails 2.9 truncates to 2",
       "T.TEST",
       {cell(kX), cell(kY), direct(num(2.9)), direct(num(1))},
       num(0.19601578492528211),
       1e-14},
      {"tails 3", "T.TEST", {cell(kX), cell(kY), direct(num(3)), direct(num(1))}, kNum},
      {"type 4", "T.TEST", {cell(kX), cell(kY), direct(num(2)), direct(num(4))}, kNum},
      {"identical arrays have no spread",
       "T.TEST",
       {cell(kX), cell(kX), direct(num(2)), direct(num(1))},
       kDiv0},
      {"3 and 4 cells",
       "T.TEST",
       {cell(row_of({1, 2, 3})), cell(row_of({1, 2, 3, 5})), direct(num(2)), direct(num(1))},
       kNA},
      {"a text cell drops its pair",
       "T.TEST",
       {cell(array(1, 4, {num(1), num(2), text("x"), num(4)})), cell(row_of({2, 2, 9, 5})),
        direct(num(2)), direct(num(1))},
       num(0.1835034190722739),
       1e-14},
      {"one number in a sample",
       "T.TEST",
       {cell(num(1)), cell(kY), direct(num(2)), direct(num(2))},
       kDiv0},
  });
}

TEST(OtherTests, ReferenceValuesAndEdges) {
  // Filled row by row, so the first row is 58, 35. Three rows by two columns give (3-1)*(2-1) = 2
  // degrees of freedom.
  const Value actual = array(3, 2, {num(58), num(35), num(11), num(25), num(10), num(23)});
  const Value expected =
      array(3, 2, {num(45.35), num(47.65), num(17.56), num(18.44), num(16.09), num(16.91)});
  // Z.TEST({5}, 3) needs a sample deviation, which one number cannot give; with sigma 1 passed, z
  // = (5-3)/1 = 2 and the upper tail is 0.02275. A single row or column has one degree fewer than
  // its cells, so four cells give 3 and one cell gives none. In the last row the text cell removes
  // its pair before the expected 0 can divide; the remaining pairs match exactly, the statistic is
  // 0 and the probability 1.
  check_calls({
      {"F.TEST", "F.TEST", {cell(kX), cell(kY)}, num(0.012763404751747401), 1e-13},
      {"F.TEST of equal spreads",
       "FTEST",
       {cell(row_of({1, 2, 3})), cell(row_of({5, 6, 7}))},
       num(1),
       1e-15},
      {"F.TEST with a constant sample", "F.TEST", {cell(kX), cell(row_of({2, 2}))}, kDiv0},
      {"Z.TEST with the sample deviation",
       "Z.TEST",
       {cell(row_of({3, 6, 7, 8, 6, 5, 4, 2, 1, 9})), direct(num(4))},
       num(0.09057419685136376),
       1e-14},
      {"Z.TEST({5}, 3)", "Z.TEST", {direct(row_of({5})), direct(num(3))}, kDiv0},
      {"Z.TEST({5}, 3, 1)",
       "ZTEST",
       {direct(row_of({5})), direct(num(3)), direct(num(1))},
       num(0.022750131948179207),
       1e-15},
      {"Z.TEST({1, 2}, 3, 0)",
       "Z.TEST",
       {direct(row_of({1, 2})), direct(num(3)), direct(num(0))},
       kNum},
      {"Z.TEST of no numbers",
       "Z.TEST",
       {cell(array(1, 2, {text("a"), boolean(true)})), direct(num(3))},
       kNA},
      {"CHISQ.TEST 3 x 2, two degrees",
       "CHISQ.TEST",
       {cell(actual), cell(expected)},
       num(0.00030819201700830954),
       1e-15},
      {"CHISQ.TEST on a row, three degrees",
       "CHITEST",
       {cell(row_of({10, 20, 30, 40})), cell(row_of({12, 18, 33, 37}))},
       num(0.7839518644742227),
       1e-14},
      {"CHISQ.TEST on single cells", "CHISQ.TEST", {cell(num(3)), cell(num(4))}, kNA},
      {"CHISQ.TEST with shapes apart",
       "CHISQ.TEST",
       {cell(row_of({1, 2})), cell(column_of({1, 2}))},
       kNA},
      {"an expected 0 by a number",
       "CHISQ.TEST",
       {cell(row_of({1, 2})), cell(row_of({0, 2}))},
       kDiv0},
      {"an expected 0 by a text cell",
       "CHISQ.TEST",
       {cell(array(1, 3, {text("x"), num(2), num(3)})), cell(row_of({0, 2, 3}))},
       num(1)},
  });
}

TEST(ConfidenceAndProb, HalfWidthsAndRanges) {
  const Value xs = row_of({1, 2, 3});
  // Sums to 1, as PROB requires; the 0.9 row below breaks just that rule.
  const Value ps = row_of({0.2, 0.3, 0.5});
  // The half-width is the critical value times deviation / sqrt(size), so deviation 2 with size 4
  // matches 1 with 1. CONFIDENCE.T has size - 1 degrees of freedom, none at size 1, hence #DIV/0!
  // there. PROB includes both limits: 2 to 3 adds 0.3 + 0.5 = 0.8. A zero probability is rejected
  // even though that row still sums to 1.
  check_calls({
      {"CONFIDENCE.NORM(0.05, 1, 1)",
       "CONFIDENCE.NORM",
       {direct(num(0.05)), direct(num(1)), direct(num(1))},
       num(1.959963984540054),
       1e-15},
      {"CONFIDENCE(0.05, 2, 4)",
       "CONFIDENCE",
       {direct(num(0.05)), direct(num(2)), direct(num(4))},
       num(1.959963984540054),
       1e-15},
      {"CONFIDENCE.NORM(1, 1, 1)",
       "CONFIDENCE.NORM",
       {direct(num(1)), direct(num(1)), direct(num(1))},
       kNum},
      {"CONFIDENCE.T(0.05, 1, 1)",
       "CONFIDENCE.T",
       {direct(num(0.05)), direct(num(1)), direct(num(1))},
       kDiv0},
      {"CONFIDENCE.T(0.05, 1, 10)",
       "CONFIDENCE.T",
       {direct(num(0.05)), direct(num(1)), direct(num(10))},
       num(0.7153569059706649),
       1e-14},
      {"CONFIDENCE.T(0.05, 0, 10)",
       "CONFIDENCE.T",
       {direct(num(0.05)), direct(num(0)), direct(num(10))},
       kNum},
      {"PROB at one value", "PROB", {cell(xs), cell(ps), direct(num(2))}, num(0.3)},
      {"PROB over a range", "PROB", {cell(xs), cell(ps), direct(num(2)), direct(num(3))}, num(0.8)},
      {"PROB with upper below lower",
       "PROB",
       {cell(xs), cell(ps), direct(num(3)), direct(num(2))},
       num(0)},
      {"PROB summing to 0.9",
       "PROB",
       {cell(xs), cell(row_of({0.2, 0.2, 0.5})), direct(num(2))},
       kNum},
      {"PROB with a probability of 0",
       "PROB",
       {cell(row_of({1, 2, 3, 4})), cell(row_of({0.2, 0.3, 0.5, 0})), direct(num(2))},
       kNum},
      {"PROB without pairs", "PROB", {cell(text("a")), cell(text("b")), direct(num(2))}, kDiv0},
      {"PROB of ranges apart", "PROB", {cell(xs), cell(row_of({1})), direct(num(1))}, kNA},
  });
}

}  // namespace
}  // namespace tabulon::functions
