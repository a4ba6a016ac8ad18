// The library's XLOOKUP through the registry: formulas run the evaluator's form, which falls
// back to it for arrays; VLOOKUP, HLOOKUP, LOOKUP, MATCH and XMATCH are formula cases in
// libs/calc/tests/cases/lookup.txt.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;


TEST(Lookup, XLookupShapesAndFallbacks) {
  const Value keys = column_of({1, 2, 3, 4, 5});
  std::vector<Value> wide_cells;
  // Row r, counted from zero, holds 3r, 3r + 1 and 3r + 2, so a result shows which row it came
  // from: key 2 is in row 1 and gives 3, 4, 5.
  for (int i = 0; i < 15; ++i) wide_cells.push_back(num(i));
  const Value wide = array(5, 3, wide_cells);
  // The return array must match the lookup vector along its length; four rows against five keys
  // give #VALUE!. A 1x1 lookup array has no direction, so the return shape decides it, and a 2x2
  // return fits neither way. A found empty cell gives 0, an empty cell used as the fallback stays
  // empty, and an omitted fallback gives #N/A. With match mode -1, 4.5 finds 4. An array of lookup
  // values keeps one cell per match: keys 2 and 4 give 3 and 9, the first cells of their rows.
  check_calls({
      {"XLOOKUP(2, A1:A5, B1:D5) gives a row", "XLOOKUP", {direct(num(2)), cell(keys), cell(wide)}, row_of({3, 4, 5})},
      {"XLOOKUP(2, A1:A5, B1:D4)", "XLOOKUP", {direct(num(2)), cell(keys), cell(array(4, 1, {num(1), num(2), num(3), num(4)}))}, kValue},
      {"XLOOKUP(2, A1:E1, A2:E3) gives a column", "XLOOKUP",
       {direct(num(2)), cell(row_of({1, 2, 3, 4, 5})), cell(array(2, 5, {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8), num(9), num(10)}))},
       column_of({2, 7})},
      {"XLOOKUP(3, A1:A5, B1:B5) with an empty cell gives 0", "XLOOKUP",
       {direct(num(3)), cell(keys), cell(array(5, 1, {num(1), num(2), empty(), num(4), num(5)}))}, num(0)},
      {"XLOOKUP(9, ..., \"none\")", "XLOOKUP", {direct(num(9)), cell(keys), cell(keys), direct(text("none"))}, text("none")},
      {"XLOOKUP(9, ..., ) missing fallback", "XLOOKUP", {direct(num(9)), cell(keys), cell(keys), direct(empty())}, kNA},
      {"XLOOKUP(9, ..., A1) with A1 empty", "XLOOKUP", {direct(num(9)), cell(keys), cell(keys), cell(empty())}, empty()},
      {"XLOOKUP(9, ..., {1,2}) returns the fallback array", "XLOOKUP",
       {direct(num(9)), cell(keys), cell(keys), direct(row_of({1, 2}))}, row_of({1, 2})},
      {"XLOOKUP(4, ..., , -1) next smaller", "XLOOKUP",
       {direct(num(4.5)), cell(keys), cell(keys), direct(empty()), direct(num(-1))}, num(4)},
      {"XLOOKUP(1, 1x1, 1x3) reads across", "XLOOKUP", {direct(num(1)), direct(num(1)), direct(row_of({7, 8, 9}))}, row_of({7, 8, 9})},
      {"XLOOKUP(1, 1x1, 3x1) reads down", "XLOOKUP", {direct(num(1)), direct(num(1)), direct(column_of({7, 8, 9}))}, column_of({7, 8, 9})},
      {"XLOOKUP(1, 1x1, 2x2)", "XLOOKUP", {direct(num(1)), direct(num(1)), direct(array(2, 2, {num(1), num(2), num(3), num(4)}))}, kValue},
      {"XLOOKUP(1, #N/A, ...)", "XLOOKUP", {direct(num(1)), direct(kNA), cell(keys)}, kNA},
      {"XLOOKUP({2; 4}, A1:A5, B1:D5) keeps each first cell", "XLOOKUP",
       {direct(column_of({2, 4})), cell(keys), cell(wide)}, column_of({3, 9})},
  });
}

}  // namespace
}  // namespace tabulon::functions
