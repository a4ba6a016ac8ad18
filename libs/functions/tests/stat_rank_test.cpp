// RANK, PERCENTRANK, the modes and FREQUENCY through the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Wraps the numbers as a column of cells, while n passes one number as if typed into the formula.
// The cases need both forms, because an argument is read differently depending on where it comes
// from.
FunctionArg data(std::initializer_list<double> xs) { return cell(column_of(xs)); }
FunctionArg n(double x) { return direct(num(x)); }

// An equal rank is one more than the count of numbers that come before the value; the average form
// takes the mean of the places the tied values fill. The two 3s fill places 2 and 3, so the
// results are 2 and 2.5.
TEST(StatRank, EqualAndAverageForms) {
  // The tie sits in the middle, so 3 ranks the same in both directions. Only the cases that rank 5
  // or 1 show which way the order argument points: 5 is 1st descending and 4th with order -1.
  const FunctionArg list = data({5, 3, 3, 1});
  // Where several arguments hold errors, the number's error is returned before the list's, and the
  // list's before that of the order. In the skipped-text case the 2 would rank second if "9" were
  // read as a number.
  check_calls({
      {"RANK.EQ descending", "RANK.EQ", {n(3), list}, num(2)},
      {"RANK.AVG descending", "RANK.AVG", {n(3), list}, num(2.5)},
      {"RANK.EQ ascending", "RANK.EQ", {n(3), list, n(1)}, num(2)},
      {"RANK.AVG ascending", "RANK.AVG", {n(3), list, n(1)}, num(2.5)},
      {"RANK shares RANK.EQ", "RANK", {n(5), list}, num(1)},
      {"order -1 ascends", "RANK.EQ", {n(5), list, n(-1)}, num(4)},
      {"order 0.5 ascends", "RANK.EQ", {n(1), list, n(0.5)}, num(1)},
      {"omitted order descends", "RANK.EQ", {n(1), list, direct(empty())}, num(4)},
      {"absent number", "RANK.EQ", {n(4), list}, err(CellError::NA)},
      {"text cells skipped", "RANK.EQ", {n(2), cell(array(1, 3, {text("9"), num(2), num(1)}))},
       num(1)},
      {"number error first", "RANK.EQ", {direct(err(CellError::NA)), cell(err(CellError::Ref))},
       err(CellError::NA)},
      {"ref error next", "RANK.EQ",
       {n(1), cell(array(1, 2, {num(1), err(CellError::Ref)})), direct(text("x"))},
       err(CellError::Ref)},
      {"order error last", "RANK.EQ", {n(1), list, direct(text("x"))}, err(CellError::Value)},
      {"number lifts", "RANK.EQ", {direct(row_of({5, 1})), list}, row_of({1, 4})},
  });
}

// The inclusive form divides the count of smaller numbers by n - 1, the exclusive form divides the
// rank by n + 1. For 3 among 1 to 4 that is 2/3, cut to 0.666 and not rounded to 0.667; for the
// minimum it is 1/5.
TEST(StatPercentRank, TruncatesToTheSignificance) {
  const FunctionArg four = data({4, 1, 3, 2});
  // A single number would make the inclusive form divide 0 by 0, so its result is fixed at 1. The
  // eleven-number case is 3/10, which must not drop to 0.299 when the digits are cut.
  check_calls({
      {"INC of a data point truncates", "PERCENTRANK.INC", {four, n(3)}, num(0.666)},
      {"INC interpolates", "PERCENTRANK.INC", {four, n(2.5)}, num(0.5)},
      {"INC with one digit", "PERCENTRANK.INC", {four, n(3), n(1)}, num(0.6)},
      {"PERCENTRANK shares INC", "PERCENTRANK", {four, n(3)}, num(0.666)},
      {"EXC of the minimum", "PERCENTRANK.EXC", {four, n(1)}, num(0.2)},
      {"EXC interpolates", "PERCENTRANK.EXC", {four, n(2.5)}, num(0.5)},
      {"INC of a single number", "PERCENTRANK.INC", {data({7}), n(7)}, num(1)},
      {"0.3 keeps its digit", "PERCENTRANK.INC", {data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), n(4)},
       num(0.3)},
      {"significance 0", "PERCENTRANK.INC", {four, n(3), n(0)}, err(CellError::Num)},
      {"significance 1.9 reads 1", "PERCENTRANK.INC", {four, n(3), n(1.9)}, num(0.6)},
      {"below the minimum", "PERCENTRANK.INC", {four, n(0.5)}, err(CellError::NA)},
      {"above the maximum", "PERCENTRANK.EXC", {four, n(5)}, err(CellError::NA)},
      {"no numbers", "PERCENTRANK.INC", {cell(array(1, 2, {text("x"), empty()})), n(1)},
       err(CellError::Num)},
      {"array error before x", "PERCENTRANK.INC",
       {cell(err(CellError::Div0)), direct(err(CellError::NA))}, err(CellError::Div0)},
      {"x error before significance", "PERCENTRANK.INC",
       {four, direct(text("x")), direct(err(CellError::NA))}, err(CellError::Value)},
  });
}

// Among equally frequent values the one seen first wins, not the one whose repeat comes first: in
// 1, 3, 2, 2, 3 the 2 is repeated earlier, yet 3 is the mode.
TEST(StatModes, FirstMostFrequentInOrderOfAppearance) {
  // The two TRUE values and the two typed "2" texts would each form a mode if they were converted,
  // so #N/A proves they are left out.
  check_calls({
      {"MODE.SNGL(1,2,2,3,3)", "MODE.SNGL", {n(1), n(2), n(2), n(3), n(3)}, num(2)},
      {"MODE shares it", "MODE", {n(1), n(3), n(2), n(2), n(3)}, num(3)},
      {"no repeat", "MODE.SNGL", {n(1), n(2), n(3)}, err(CellError::NA)},
      {"blank cell", "MODE.SNGL", {n(1), n(1), cell(empty())}, err(CellError::Value)},
      {"omitted argument", "MODE.SNGL", {n(1), n(1), direct(empty())}, err(CellError::Value)},
      {"logicals never count", "MODE.SNGL", {n(2), direct(boolean(true)), direct(boolean(true))},
       err(CellError::NA)},
      {"typed texts never count", "MODE.SNGL", {direct(text("2")), direct(text("2"))},
       err(CellError::NA)},
      {"-0 and 0 are one value", "MODE.SNGL", {n(-0.0), n(1), n(0.0)}, num(0)},
      {"range cells", "MODE.SNGL", {cell(array(2, 2, {num(4), text("x"), empty(), num(4)}))},
       num(4)},
      {"first error", "MODE.SNGL",
       {n(1), cell(array(1, 2, {num(1), err(CellError::Num)})), direct(err(CellError::NA))},
       err(CellError::Num)},
      {"MODE.MULT", "MODE.MULT", {n(1), n(2), n(2), n(3), n(3)}, column_of({2, 3})},
      {"MODE.MULT of one mode", "MODE.MULT", {data({7, 7, 1})}, array(1, 1, {num(7)})},
      {"MODE.MULT without repeats", "MODE.MULT", {data({7, 8})}, err(CellError::NA)},
  });
}

// Guards the cost of the count as well as the result: comparing each pair of 200,000 values would
// take about 20 billion steps.
TEST(StatModes, ManyDistinctValues) {
  std::vector<Value> cells;
  // Multiples of 0.25 are exact in binary, so no two cells can become equal through rounding.
  for (int idx = 0; idx < 200'000; ++idx) cells.push_back(num(idx * 0.25));
  // This is 49,383 times 0.25 and so already in the list; it becomes the only repeated value.
  cells.push_back(num(12345.75));
  const FunctionArg list = cell(array(cells.size(), 1, cells));
  FakeContext ctx;
  EXPECT_EQ(call_function("MODE.SNGL", {list}, ctx), num(12345.75));
  // Dropping the added cell leaves distinct values only, and a list without a repeat has no mode.
  cells.pop_back();
  EXPECT_EQ(call_function("MODE.SNGL", {cell(array(cells.size(), 1, cells))}, ctx),
            err(CellError::NA));
}

// Each number is counted in the smallest bin that is not below it, and a last extra cell counts
// those above every bin. For bins 3 and 1 the counts are 2 (the 2 and 3), 1 (the 1) and 2 (the 4
// and 5).
TEST(StatFrequency, BinsReportedInTheirGivenOrder) {
  const FunctionArg five = data({1, 2, 3, 4, 5});
  // Of two equal bins the first takes the whole count and the later one gets 0. Blank bins are
  // dropped, leaving just the extra cell with all 5 numbers.
  check_calls({
      {"bins {3,1}", "FREQUENCY", {five, cell(row_of({3, 1}))}, column_of({2, 1, 2})},
      {"blank bins", "FREQUENCY", {five, cell(array(2, 1, {empty(), empty()}))},
       array(1, 1, {num(5)})},
      {"equal bins", "FREQUENCY", {five, cell(row_of({2, 4, 2}))}, column_of({2, 2, 0, 1})},
      {"values on the bin edge", "FREQUENCY", {data({1, 1, 2}), cell(row_of({1}))},
       column_of({2, 1})},
      {"no data", "FREQUENCY", {cell(empty()), cell(row_of({1}))}, column_of({0, 0})},
      {"a single text cell", "FREQUENCY", {cell(text("x")), cell(row_of({1}))},
       err(CellError::Value)},
      {"data error first", "FREQUENCY",
       {cell(array(1, 2, {num(1), err(CellError::NA)})), cell(err(CellError::Ref))},
       err(CellError::NA)},
      {"bins error", "FREQUENCY", {five, cell(array(1, 2, {num(1), err(CellError::Ref)}))},
       err(CellError::Ref)},
  });
}

}  // namespace
}  // namespace tabulon::functions
