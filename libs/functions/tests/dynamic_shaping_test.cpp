/*
 * Runs the functions that cut, pick, pad, stack, flatten and fold arrays, and compares whole
 * result arrays or error values. Most tests build small inputs and hand check_calls a table of
 * rows, each with a label, a function name, its arguments and the expected value. The labels write
 * the inputs as short letters such as A or S, which stand for the local arrays of that test. Cells
 * are listed row by row throughout, so an expected array shows the order of the elements as well
 * as its shape. Only the test of oversized results calls the functions directly with its own
 * context.
 */
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

// Serves both as an input error and as the default padding that the expected arrays contain.
const Value kNA = err(CellError::NA);

// Takes the numbers row by row, rows * cols of them: grid(2, 2, {1, 2, 3, 4}) has 1, 2 above 3, 4.
// Arrays holding blanks, texts or errors are built with array instead.
Value grid(std::size_t rows, std::size_t cols, std::initializer_list<double> xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  return array(rows, cols, std::move(cells));
}

// A negative count works from the end, and a skipped count leaves that dimension whole. TAKE of 9
// rows from 3 returns all 3, yet 1e16 is refused with #NUM! instead of being cut down to fit. A
// result with no cells is #CALC!, from TAKE of 0 as from DROP of every row. The row count is
// judged before the column count is read, so TAKE(A,0,"x") gives #CALC! and not the #VALUE! of the
// text. A single value acts as a 1 x 1 array.
TEST(TakeDrop, CutsFromEitherEnd) {
  const Value three_rows = grid(3, 2, {1, 2, 3, 4, 5, 6});
  const Value square = grid(2, 2, {1, 2, 3, 4});
  check_calls({
      {"TAKE(A,-1)", "TAKE", {direct(three_rows), direct(num(-1))}, grid(1, 2, {5, 6})},
      {"TAKE(A,9)", "TAKE", {direct(three_rows), direct(num(9))}, three_rows},
      {"TAKE(A,0)", "TAKE", {direct(three_rows), direct(num(0))}, err(CellError::Calc)},
      {"TAKE(A,0,\"x\") rows first", "TAKE", {direct(three_rows), direct(num(0)), direct(text("x"))},
       err(CellError::Calc)},
      {"TAKE(A,1e16)", "TAKE", {direct(three_rows), direct(num(1e16))}, err(CellError::Num)},
      {"TAKE(S,,1)", "TAKE", {direct(square), direct(empty()), direct(num(1))}, grid(2, 1, {1, 3})},
      {"TAKE(S,-1,-1)", "TAKE", {direct(square), direct(num(-1)), direct(num(-1))}, grid(1, 1, {4})},
      {"DROP(S,2)", "DROP", {direct(square), direct(num(2))}, err(CellError::Calc)},
      {"DROP(S,-1)", "DROP", {direct(square), direct(num(-1))}, grid(1, 2, {1, 2})},
      {"DROP(S,0)", "DROP", {direct(square), direct(num(0))}, square},
      {"DROP(S,1,1)", "DROP", {direct(square), direct(num(1)), direct(num(1))}, grid(1, 1, {4})},
      {"TAKE(7,1)", "TAKE", {direct(num(7)), direct(num(1))}, grid(1, 1, {7})},
      {"TAKE(#N/A,1)", "TAKE", {direct(kNA), direct(num(1))}, kNA},
      {"TAKE(A,\"x\")", "TAKE", {direct(three_rows), direct(text("x"))}, err(CellError::Value)},
  });
}

TEST(ChooseRowsCols, PicksByPositionFromEitherEnd) {
  const Value column = column_of({1, 2, 3});
  check_calls({
      {"CHOOSEROWS(C,-1,1)", "CHOOSEROWS", {direct(column), direct(num(-1)), direct(num(1))},
       column_of({3, 1})},
      {"CHOOSEROWS(C,{1,2;3,1})", "CHOOSEROWS", {direct(column), direct(grid(2, 2, {1, 2, 3, 1}))},
       column_of({1, 2, 3, 1})},
      {"CHOOSEROWS(C,0)", "CHOOSEROWS", {direct(column), direct(num(0))}, err(CellError::Value)},
      {"CHOOSEROWS(C,4)", "CHOOSEROWS", {direct(column), direct(num(4))}, err(CellError::Value)},
      {"CHOOSEROWS(C,#DIV/0!)", "CHOOSEROWS", {direct(column), direct(err(CellError::Div0))},
       err(CellError::Div0)},
      {"CHOOSECOLS({1,2,3},2.9)", "CHOOSECOLS", {direct(row_of({1, 2, 3})), direct(num(2.9))},
       grid(1, 1, {2})},
      {"CHOOSECOLS({1,2;3,4},-1,1)", "CHOOSECOLS",
       {direct(grid(2, 2, {1, 2, 3, 4})), direct(num(-1)), direct(num(1))}, grid(2, 2, {2, 1, 4, 3})},
  });
}

// EXPAND never shrinks: a size below the present one is #VALUE!, and a skipped size keeps the
// present one. Of a padding array only the first element is used, 9 from {9,8}, and padding from
// an empty cell stays empty instead of turning into #N/A. The limits are 1,048,576 rows and 16,384
// columns, with a separate one on the cell count: 10,000 x 1,001 passes both sides but fails at
// 10,010,000 cells.
TEST(Expand, PadsWithNaOrTheGivenValue) {
  const Value square = grid(2, 2, {1, 2, 3, 4});
  check_calls({
      {"EXPAND(S,3)", "EXPAND", {direct(square), direct(num(3))},
       array(3, 2, {num(1), num(2), num(3), num(4), kNA, kNA})},
      {"EXPAND(S,1)", "EXPAND", {direct(square), direct(num(1))}, err(CellError::Value)},
      {"EXPAND(S,2,1)", "EXPAND", {direct(square), direct(num(2)), direct(num(1))}, err(CellError::Value)},
      {"EXPAND(S,3,3,<empty cell>)", "EXPAND",
       {direct(square), direct(num(3)), direct(num(3)), cell(empty())},
       array(3, 3, {num(1), num(2), empty(), num(3), num(4), empty(), empty(), empty(), empty()})},
      {"EXPAND(S,,3,{9,8})", "EXPAND", {direct(square), direct(empty()), direct(num(3)), direct(row_of({9, 8}))},
       grid(2, 3, {1, 2, 9, 3, 4, 9})},
      {"EXPAND(1,1048577)", "EXPAND", {direct(num(1)), direct(num(1048577))}, err(CellError::Num)},
      {"EXPAND(1,1,16385)", "EXPAND", {direct(num(1)), direct(num(1)), direct(num(16385))}, err(CellError::Num)},
      {"EXPAND(1,10000,1001)", "EXPAND", {direct(num(1)), direct(num(10000)), direct(num(1001))},
       err(CellError::Num)},
  });
}

// An error passed as an argument of its own becomes the whole result, while an error inside an
// array argument stays in its place as an element. VSTACK pads on the right and HSTACK below,
// hence the #N/A in the last cell of both padded results.
TEST(Stack, PadsNarrowerPartsWithNa) {
  check_calls({
      {"VSTACK({1,2},3)", "VSTACK", {direct(row_of({1, 2})), direct(num(3))},
       array(2, 2, {num(1), num(2), num(3), kNA})},
      {"VSTACK(1,#DIV/0!)", "VSTACK", {direct(num(1)), direct(err(CellError::Div0))}, err(CellError::Div0)},
      {"VSTACK({1,#DIV/0!})", "VSTACK", {direct(array(1, 2, {num(1), err(CellError::Div0)}))},
       array(1, 2, {num(1), err(CellError::Div0)})},
      {"HSTACK({1;2},3)", "HSTACK", {direct(column_of({1, 2})), direct(num(3))},
       array(2, 2, {num(1), num(3), num(2), kNA})},
      {"HSTACK(1)", "HSTACK", {direct(num(1))}, grid(1, 1, {1})},
  });
}

TEST(Stack, OversizedResultsFailBeforeBuilding) {
  FakeContext ctx;
  const Value wide = Value::from_array(*core::Array::create(1, 4000, std::vector<Value>(4000)));
  const Value tall = Value::from_array(*core::Array::create(2501, 1, std::vector<Value>(2501)));
  // The parts hold 6,501 cells, the padded result 4,000 x 2,502 cells.
  std::vector<FunctionArg> args{direct(wide)};
  args.push_back(direct(tall));
  EXPECT_EQ(call_function("VSTACK", args, ctx), err(CellError::Num));
  // Three columns of 4,000 beside one row of 2,500 hold 14,500 cells, but padded they come to
  // 4,000 x 2,503, over ten million.
  const Value column = Value::from_array(*core::Array::create(4000, 1, std::vector<Value>(4000)));
  std::vector<FunctionArg> side_by_side(3, direct(column));
  side_by_side.push_back(direct(Value::from_array(*core::Array::create(1, 2500, std::vector<Value>(2500)))));
  EXPECT_EQ(call_function("HSTACK", side_by_side, ctx), err(CellError::Num));
}

// Mode 1 drops blanks, 2 drops errors, 3 drops both and 0 keeps everything; other modes are
// #VALUE!. TRUE as the third argument scans down the columns, which puts the #N/A of the second
// row ahead of the blank. When nothing is left the result is #CALC!.
TEST(ToRowToCol, IgnoreModesAndScanOrder) {
  const Value mixed = array(2, 2, {num(1), empty(), kNA, text("")});
  check_calls({
      {"TOROW(M,3)", "TOROW", {direct(mixed), direct(num(3))}, array(1, 2, {num(1), text("")})},
      {"TOROW(M,1)", "TOROW", {direct(mixed), direct(num(1))}, array(1, 3, {num(1), kNA, text("")})},
      {"TOROW(M,2)", "TOROW", {direct(mixed), direct(num(2))}, array(1, 3, {num(1), empty(), text("")})},
      {"TOROW(M,0,TRUE)", "TOROW", {direct(mixed), direct(num(0)), direct(boolean(true))},
       array(1, 4, {num(1), kNA, empty(), text("")})},
      {"TOCOL(M)", "TOCOL", {direct(mixed)}, array(4, 1, {num(1), empty(), kNA, text("")})},
      {"TOROW(M,4)", "TOROW", {direct(mixed), direct(num(4))}, err(CellError::Value)},
      {"TOROW(M,-1)", "TOROW", {direct(mixed), direct(num(-1))}, err(CellError::Value)},
      {"TOCOL(empties,1)", "TOCOL", {direct(array(1, 2, {empty(), empty()})), direct(num(1))},
       err(CellError::Calc)},
  });
}

// Five values folded by 2 need three rows or columns, and the last one is padded. A vector shorter
// than the fold keeps its own length, so {1,2,3} by 5 stays three wide with no padding. Rows and
// columns both serve as input, but a true two-dimensional array is #VALUE!, and a fold below 1 is
// #NUM!.
TEST(Wrap, FoldsVectorsIntoRowsOrColumns) {
  const Value five = row_of({1, 2, 3, 4, 5});
  check_calls({
      {"WRAPROWS(V,2)", "WRAPROWS", {direct(five), direct(num(2))},
       array(3, 2, {num(1), num(2), num(3), num(4), num(5), kNA})},
      {"WRAPCOLS(V,2)", "WRAPCOLS", {direct(five), direct(num(2))},
       array(2, 3, {num(1), num(3), num(5), num(2), num(4), kNA})},
      {"WRAPROWS(V,2,0)", "WRAPROWS", {direct(five), direct(num(2)), direct(num(0))},
       grid(3, 2, {1, 2, 3, 4, 5, 0})},
      {"WRAPROWS({1,2,3},5)", "WRAPROWS", {direct(row_of({1, 2, 3})), direct(num(5))}, row_of({1, 2, 3})},
      {"WRAPROWS({1;2;3},2)", "WRAPROWS", {direct(column_of({1, 2, 3})), direct(num(2))},
       array(2, 2, {num(1), num(2), num(3), kNA})},
      {"WRAPROWS({1,2;3,4},2)", "WRAPROWS", {direct(grid(2, 2, {1, 2, 3, 4})), direct(num(2))},
       err(CellError::Value)},
      {"WRAPROWS(V,0.5)", "WRAPROWS", {direct(five), direct(num(0.5))}, err(CellError::Num)},
  });
}

}  // namespace
}  // namespace tabulon::functions
