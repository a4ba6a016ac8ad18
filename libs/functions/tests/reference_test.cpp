// INDEX, ROWS, COLUMNS, TRANSPOSE and ADDRESS through the registry.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Serves both as an expected result and, in ROWS(#REF!), as an argument that must come back
// unchanged.
const Value kRef = Value::error(CellError::Ref);

// 1 2 3 / 4 5 6 / 7 8 9, with the centre cell empty.
Value ref_grid() {
  // Cells are listed row by row, so row 2, column 1 is the fourth item, 4. The empty centre lets
  // the INDEX cases show that an empty cell comes back as empty, not as 0, both alone and inside a
  // returned row or column.
  return array(3, 3, {num(1), num(2), num(3), num(4), empty(), num(6), num(7), num(8), num(9)});
}

// A row or column number of 0, or one left empty, selects the whole extent, and fractions are cut
// off: INDEX(g, 2.7, 1.2) reads row 2, column 1 and gives 4. A number past the edge is #REF!,
// while a negative one or text that is no number is #VALUE!. The fourth argument accepts 1.5, cut
// to 1, but refuses 2.
TEST(Index, PicksCellsRowsAndColumns) {
  const Value g = ref_grid();
  // With one index, a single row or column is read along its length. A trailing empty argument
  // still counts as a column of 0, so in INDEX({1,2,3}, 2, ) the 2 becomes a row number, and the
  // array has only one row. For the two-dimensional grid the wrapper decides: cell(g) with one
  // index is #REF!, direct(g) gives the whole row. Shape is compared too: INDEX(5, 1, 1) is a
  // plain 5, but INDEX(5, 0, 0) is a 1x1 array.
  check_calls({
      {"INDEX({1,2,3}, 2)", "INDEX", {direct(row_of({1, 2, 3})), direct(num(2))}, num(2)},
      {"INDEX({1;2;3}, 2)", "INDEX", {direct(column_of({1, 2, 3})), direct(num(2))}, num(2)},
      {"INDEX({1,2,3}, 2, ) needs exactly two arguments", "INDEX",
       {direct(row_of({1, 2, 3})), direct(num(2)), direct(empty())}, kRef},
      {"INDEX(g, 0, 2) gives the second column", "INDEX", {cell(g), direct(num(0)), direct(num(2))}, array(3, 1, {num(2), empty(), num(8)})},
      {"INDEX(g, 2, 0) gives the second row", "INDEX", {cell(g), direct(num(2)), direct(num(0))}, array(1, 3, {num(4), empty(), num(6)})},
      {"INDEX(range, 2) over rows and columns has no column", "INDEX", {cell(g), direct(num(2))}, kRef},
      {"INDEX(array, 2) gives the array's second row", "INDEX", {direct(g), direct(num(2))}, array(1, 3, {num(4), empty(), num(6)})},
      {"INDEX(g, , 2) gives the second column", "INDEX", {cell(g), direct(empty()), direct(num(2))}, array(3, 1, {num(2), empty(), num(8)})},
      {"INDEX(g, 4)", "INDEX", {cell(g), direct(num(4))}, kRef},
      {"INDEX(g, 1, 4)", "INDEX", {cell(g), direct(num(1)), direct(num(4))}, kRef},
      {"INDEX(g, -1)", "INDEX", {cell(g), direct(num(-1))}, kValue},
      {"INDEX(g, 1, 1, 2)", "INDEX", {cell(g), direct(num(1)), direct(num(1)), direct(num(2))}, kRef},
      {"INDEX(g, 1, 1, 1.5)", "INDEX", {cell(g), direct(num(1)), direct(num(1)), direct(num(1.5))}, num(1)},
      {"INDEX(g, 2.7, 1.2)", "INDEX", {cell(g), direct(num(2.7)), direct(num(1.2))}, num(4)},
      {"INDEX(g, 2, 2) at an empty cell", "INDEX", {cell(g), direct(num(2)), direct(num(2))}, empty()},
      {"INDEX(g, 0, 0) gives the whole array", "INDEX", {cell(g), direct(num(0)), direct(num(0))}, g},
      {"INDEX(5, 1, 1)", "INDEX", {direct(num(5)), direct(num(1)), direct(num(1))}, num(5)},
      {"INDEX(5, 0, 0)", "INDEX", {direct(num(5)), direct(num(0)), direct(num(0))}, array(1, 1, {num(5)})},
      {"INDEX(#N/A, 1)", "INDEX", {direct(err(CellError::NA)), direct(num(1))}, err(CellError::NA)},
      {"INDEX(g, \"x\")", "INDEX", {cell(g), direct(text("x"))}, kValue},
      {"INDEX({1;2;3}, {1, 3}) lifts the row number", "INDEX", {direct(column_of({1, 2, 3})), direct(row_of({1, 3}))}, row_of({1, 3})},
  });
}

// A single value counts as one row by one column, even when it is text or an empty cell, whereas
// an error argument is returned instead of being measured.
TEST(Index, RowsColumnsTranspose) {
  const Value four_by_two = array(4, 2, {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8)});
  // Transposing 1 2 3 / 4 5 6 reads down the columns, so the expected 3x2 array lists 1, 4, 2, 5,
  // 3, 6. A single value stays a plain value and does not become a 1x1 array.
  check_calls({
      {"ROWS of a 4x2 range", "ROWS", {cell(four_by_two)}, num(4)},
      {"COLUMNS of a 4x2 range", "COLUMNS", {cell(four_by_two)}, num(2)},
      {"ROWS(\"x\")", "ROWS", {direct(text("x"))}, num(1)},
      {"ROWS of an empty cell", "ROWS", {cell(empty())}, num(1)},
      {"ROWS(#REF!)", "ROWS", {direct(kRef)}, kRef},
      {"COLUMNS(#N/A)", "COLUMNS", {direct(err(CellError::NA))}, err(CellError::NA)},
      {"TRANSPOSE of a 2x3 array", "TRANSPOSE", {direct(array(2, 3, {num(1), num(2), num(3), num(4), num(5), num(6)}))},
       array(3, 2, {num(1), num(4), num(2), num(5), num(3), num(6)})},
      {"TRANSPOSE(7)", "TRANSPOSE", {direct(num(7))}, num(7)},
      {"TRANSPOSE(#DIV/0!)", "TRANSPOSE", {direct(err(CellError::Div0))}, err(CellError::Div0)},
  });
}

// The third argument runs from 1 to 4 and fixes both parts, the row only, the column only, or
// neither. With FALSE as the fourth argument the R1C1 form is written, where brackets mark the
// relative parts: mode 2 gives R2C[3] for row 2, column 3.
TEST(Address, FormsAndQuoting) {
  // Fills in the function name and moves the label to the front of the CallCase, so each row below
  // reads as arguments, result, formula.
  const auto address = [](std::vector<FunctionArg> args, Value expected, std::string_view formula) {
    return CallCase{formula, "ADDRESS", std::move(args), std::move(expected)};
  };
  // Row and column are both 1 here, so a swap of the two would not show in $A$1; the cases with
  // row 2 and column 3 cover the order.
  const FunctionArg r1 = direct(num(1));
  const FunctionArg c1 = direct(num(1));
  // The sheet is the fifth argument by position, so abs1 and a1 fill the third and fourth places
  // with the same choices that leaving them empty gives.
  const FunctionArg abs1 = direct(num(1));
  const FunctionArg a1 = direct(boolean(true));
  // Column 16384 is XFD (24*676 + 6*26 + 4) and is accepted, while 16385 and row 0 are #VALUE!. A
  // mode of 5 is #VALUE! too, but 1E300 is #NUM!. An empty sheet text still writes the exclamation
  // mark. A space, a leading digit, a quote or an empty workbook name puts the whole prefix in
  // quotes, and a quote inside is doubled: Bob's becomes 'Bob''s'. Underscores, dots and letters
  // beyond ASCII need no quotes.
  check_calls({
      address({r1, c1}, text("$A$1"), "ADDRESS(1, 1)"),
      address({direct(num(2)), direct(num(3)), direct(num(2))}, text("C$2"), "ADDRESS(2, 3, 2)"),
      address({direct(num(2)), direct(num(3)), direct(num(3))}, text("$C2"), "ADDRESS(2, 3, 3)"),
      address({direct(num(2)), direct(num(3)), direct(num(4))}, text("C2"), "ADDRESS(2, 3, 4)"),
      address({direct(num(2)), direct(num(3)), direct(num(4)), direct(boolean(false))}, text("R[2]C[3]"), "ADDRESS(2, 3, 4, FALSE)"),
      address({direct(num(2)), direct(num(3)), direct(num(1)), direct(boolean(false))}, text("R2C3"), "ADDRESS(2, 3, 1, FALSE)"),
      address({direct(num(2)), direct(num(3)), direct(num(2)), direct(boolean(false))}, text("R2C[3]"), "ADDRESS(2, 3, 2, FALSE)"),
      address({r1, direct(num(16384))}, text("$XFD$1"), "ADDRESS(1, 16384)"),
      address({direct(num(1048576)), c1}, text("$A$1048576"), "ADDRESS(1048576, 1)"),
      address({r1, direct(num(16385))}, kValue, "ADDRESS(1, 16385)"),
      address({direct(num(0)), c1}, kValue, "ADDRESS(0, 1)"),
      address({r1, c1, direct(num(5))}, kValue, "ADDRESS(1, 1, 5)"),
      address({r1, c1, direct(num(1e300))}, err(CellError::Num), "ADDRESS(1, 1, 1E300)"),
      address({direct(num(1.9)), direct(num(1.9))}, text("$A$1"), "ADDRESS(1.9, 1.9)"),
      address({r1, c1, direct(empty()), direct(empty())}, text("$A$1"), "ADDRESS(1, 1, , )"),
      address({r1, c1, abs1, a1, direct(text(""))}, text("!$A$1"), "ADDRESS with an empty sheet text"),
      address({r1, c1, abs1, a1, direct(text("Sheet_1.x"))}, text("Sheet_1.x!$A$1"), "a plain sheet name"),
      address({r1, c1, abs1, a1, direct(text("\xC3\x89t\xC3\xA9"))}, text("\xC3\x89t\xC3\xA9!$A$1"), "a plain name of Unicode letters"),
      address({r1, c1, abs1, a1, direct(text("My Sheet"))}, text("'My Sheet'!$A$1"), "a name with a space"),
      address({r1, c1, abs1, a1, direct(text("2024"))}, text("'2024'!$A$1"), "a name starting with a digit"),
      address({r1, c1, abs1, a1, direct(text("Bob's"))}, text("'Bob''s'!$A$1"), "a name with a quote"),
      address({r1, c1, abs1, a1, direct(text("[Book1]Data"))}, text("[Book1]Data!$A$1"), "a plain workbook and sheet"),
      address({r1, c1, abs1, a1, direct(text("[My Book]Data"))}, text("'[My Book]Data'!$A$1"), "a workbook name with a space"),
      address({r1, c1, abs1, a1, direct(text("[]Data"))}, text("'[]Data'!$A$1"), "an empty workbook name"),
      address({r1, c1, abs1, a1, direct(err(CellError::NA))}, err(CellError::NA), "an error as the sheet"),
  });
}

}  // namespace
}  // namespace tabulon::functions
