// VLOOKUP, HLOOKUP, LOOKUP, MATCH, XLOOKUP and XMATCH through the registry.
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

const Value kNA = Value::error(CellError::NA);
const Value kValueError = Value::error(CellError::Value);

// Keys 1, 2, 2, 3 (sorted) beside "a" to "d"; the third row's value cell is empty.
Value sorted_table() {
  return array(4, 2, {num(1), text("a"), num(2), text("b"), num(2), empty(), num(3), text("d")});
}

Value text_table() {
  return array(4, 2, {text("1"), num(10), text("Apple"), num(20), text("B"), num(30), text("bee"), num(40)});
}

TEST(TableLookup, SortedAndExact) {
  const Value table = sorted_table();
  check_calls({
      {"VLOOKUP(2, t, 2) takes the last of the equal run", "VLOOKUP", {direct(num(2)), cell(table), direct(num(2))}, num(0)},
      {"VLOOKUP(2, t, 2, FALSE) takes the first", "VLOOKUP",
       {direct(num(2)), cell(table), direct(num(2)), direct(boolean(false))}, text("b")},
      {"VLOOKUP(2, t, 2, ) searches exactly", "VLOOKUP", {direct(num(2)), cell(table), direct(num(2)), direct(empty())}, text("b")},
      {"VLOOKUP(2.5, t, 2)", "VLOOKUP", {direct(num(2.5)), cell(table), direct(num(2))}, num(0)},
      {"VLOOKUP(0.5, t, 2)", "VLOOKUP", {direct(num(0.5)), cell(table), direct(num(2))}, kNA},
      {"VLOOKUP(9, t, 2)", "VLOOKUP", {direct(num(9)), cell(table), direct(num(2))}, text("d")},
      {"VLOOKUP(3, t, 0.9)", "VLOOKUP", {direct(num(3)), cell(table), direct(num(0.9))}, kValueError},
      {"VLOOKUP(3, t, 1.9) reads the first column", "VLOOKUP", {direct(num(3)), cell(table), direct(num(1.9))}, num(3)},
      {"VLOOKUP(99, t, 3, FALSE) is #REF! even when absent", "VLOOKUP",
       {direct(num(99)), cell(table), direct(num(3)), direct(boolean(false))}, err(CellError::Ref)},
      {"VLOOKUP(#DIV/0!, t, 2)", "VLOOKUP", {direct(err(CellError::Div0)), cell(table), direct(num(2))}, err(CellError::Div0)},
      {"VLOOKUP(1, #REF!, 2)", "VLOOKUP", {direct(num(1)), direct(err(CellError::Ref)), direct(num(2))}, err(CellError::Ref)},
      {"VLOOKUP({1; 3}, t, 2) lifts", "VLOOKUP", {direct(column_of({1, 3})), cell(table), direct(num(2))},
       array(2, 1, {text("a"), text("d")})},
      {"HLOOKUP(2, transposed t, 2)", "HLOOKUP",
       {direct(num(3)), cell(Value::from_array(table.as_array().transpose())), direct(num(2))}, text("d")},
  });
}

TEST(TableLookup, TextsAndWildcards) {
  const Value table = text_table();
  check_calls({
      {"VLOOKUP(\"b\", t, 2, FALSE) ignores case", "VLOOKUP",
       {direct(text("b")), cell(table), direct(num(2)), direct(boolean(false))}, num(30)},
      {"VLOOKUP(\"b*\", t, 2, FALSE)", "VLOOKUP", {direct(text("b*")), cell(table), direct(num(2)), direct(boolean(false))}, num(30)},
      {"VLOOKUP(\"?e*\", t, 2, FALSE)", "VLOOKUP", {direct(text("?e*")), cell(table), direct(num(2)), direct(boolean(false))}, num(40)},
      {"VLOOKUP(1, t, 2, FALSE) never finds the text 1", "VLOOKUP",
       {direct(num(1)), cell(table), direct(num(2)), direct(boolean(false))}, kNA},
      {"VLOOKUP(\"Banana\", t, 2) sorted over texts", "VLOOKUP", {direct(text("Banana")), cell(table), direct(num(2))}, num(30)},
  });
}

TEST(Lookup, SortedSearchSkipsOtherKinds) {
  const Value mixed = array(1, 5, {num(1), text("a"), num(2), boolean(true), num(3)});
  const Value numbers_then_texts = array(5, 1, {num(1), num(2), num(3), text("a"), text("b")});
  check_calls({
      {"MATCH(2.5, {1, \"a\", 2, TRUE, 3})", "MATCH", {direct(num(2.5)), direct(mixed)}, num(3)},
      {"MATCH(\"b\", {1, \"a\", 2, TRUE, 3})", "MATCH", {direct(text("b")), direct(mixed)}, num(2)},
      {"MATCH(FALSE, {1, \"a\", 2, TRUE, 3})", "MATCH", {direct(boolean(false)), direct(mixed)}, kNA},
      {"MATCH(5, numbers then texts)", "MATCH", {direct(num(5)), cell(numbers_then_texts)}, num(3)},
      {"MATCH(A1, ...) with A1 empty", "MATCH", {cell(empty()), direct(mixed)}, kNA},
  });
}

TEST(Lookup, LookupForms) {
  const Value wide = array(2, 4, {num(1), num(2), num(3), num(4), num(10), num(20), num(30), num(40)});
  const Value tall = array(4, 2, {num(1), num(10), num(2), num(20), num(3), num(30), num(4), num(40)});
  const Value keys = column_of({1, 5, 99});
  check_calls({
      {"LOOKUP(3, 2x4)", "LOOKUP", {direct(num(3)), direct(wide)}, num(30)},
      {"LOOKUP(3, 4x2)", "LOOKUP", {direct(num(3)), direct(tall)}, num(30)},
      {"LOOKUP(5, A1:A3, B1:B3)", "LOOKUP", {direct(num(5)), cell(keys), cell(column_of({7, 8, 9}))}, num(8)},
      {"LOOKUP(5, A1:A3, C1:E1) reads across", "LOOKUP", {direct(num(5)), cell(keys), cell(row_of({7, 8, 9}))}, num(8)},
      {"LOOKUP(99, A1:A3, B1:B2)", "LOOKUP", {direct(num(99)), cell(keys), cell(column_of({7, 8}))}, kNA},
      {"LOOKUP(5, A1:A3, #REF!)", "LOOKUP", {direct(num(5)), cell(keys), direct(err(CellError::Ref))}, err(CellError::Ref)},
      {"LOOKUP(0, A1:A3, #REF!) is #N/A first", "LOOKUP", {direct(num(0)), cell(keys), direct(err(CellError::Ref))}, kNA},
      {"LOOKUP(5, A1:A3, B1:C2) with too few rows", "LOOKUP", {direct(num(5)), cell(keys), cell(array(2, 2, {num(1), num(2), num(3), num(4)}))}, kNA},
      {"LOOKUP(5, A1:A3, B1:C3) reads the first column", "LOOKUP",
       {direct(num(5)), cell(keys), cell(array(3, 2, {num(1), num(2), num(3), num(4), num(5), num(6)}))}, num(3)},
  });
}

TEST(Lookup, Match) {
  check_calls({
      {"MATCH(5, {1,3,5,7}, 0.5)", "MATCH", {direct(num(5)), direct(row_of({1, 3, 5, 7})), direct(num(0.5))}, num(3)},
      {"MATCH(4, {7,5,3,1}, -1)", "MATCH", {direct(num(4)), direct(row_of({7, 5, 3, 1})), direct(num(-1))}, num(2)},
      {"MATCH(3, {1,3,3,5}, 0)", "MATCH", {direct(num(3)), direct(row_of({1, 3, 3, 5})), direct(num(0))}, num(2)},
      {"MATCH(3, {1,3,3,5}, ) searches exactly", "MATCH", {direct(num(3)), direct(row_of({1, 3, 3, 5})), direct(empty())}, num(2)},
      {"MATCH(3, {1,3,3,5}) takes the last equal", "MATCH", {direct(num(3)), direct(row_of({1, 3, 3, 5}))}, num(3)},
      {"MATCH over a 2x2 range", "MATCH", {direct(num(1)), cell(array(2, 2, {num(1), num(2), num(3), num(4)}))}, kNA},
      {"MATCH(\"x?\", {\"a\",\"xy\"}, 0)", "MATCH", {direct(text("x?")), direct(array(1, 2, {text("a"), text("xy")})), direct(num(0))}, num(2)},
      {"MATCH(0.3, {0.1+0.2}, 0)", "MATCH", {direct(num(0.3)), direct(row_of({0.1 + 0.2})), direct(num(0))}, num(1)},
  });
}

TEST(Lookup, XMatchModes) {
  const Value ab = array(1, 2, {text("ab"), text("b")});
  check_calls({
      {"XMATCH(4, {1,3,5}, -1)", "XMATCH", {direct(num(4)), direct(row_of({1, 3, 5})), direct(num(-1))}, num(2)},
      {"XMATCH(4, {1,3,5}, 1)", "XMATCH", {direct(num(4)), direct(row_of({1, 3, 5})), direct(num(1))}, num(3)},
      {"XMATCH(4, {5,1,3,6}, 1) nearest above", "XMATCH", {direct(num(4)), direct(row_of({5, 1, 3, 6})), direct(num(1))}, num(1)},
      {"XMATCH(4, {3,5,1,3}, -1) first of equal nearest", "XMATCH", {direct(num(4)), direct(row_of({3, 5, 1, 3})), direct(num(-1))}, num(1)},
      {"XMATCH(3, {1,3,3,5}, 0, -1)", "XMATCH", {direct(num(3)), direct(row_of({1, 3, 3, 5})), direct(num(0)), direct(num(-1))}, num(3)},
      {"XMATCH(\"a?\", {\"ab\",\"b\"}, 2)", "XMATCH", {direct(text("a?")), direct(ab), direct(num(2))}, num(1)},
      {"XMATCH(\"a?\", {\"ab\",\"b\"})", "XMATCH", {direct(text("a?")), direct(ab)}, kNA},
      {"XMATCH(4, {1,3,5,7}, -1, 2)", "XMATCH", {direct(num(4)), direct(row_of({1, 3, 5, 7})), direct(num(-1)), direct(num(2))}, num(2)},
      {"XMATCH(4, {1,3,5,7}, 1, 2)", "XMATCH", {direct(num(4)), direct(row_of({1, 3, 5, 7})), direct(num(1)), direct(num(2))}, num(3)},
      {"XMATCH(4, {7,5,3,1}, -1, -2)", "XMATCH", {direct(num(4)), direct(row_of({7, 5, 3, 1})), direct(num(-1)), direct(num(-2))}, num(3)},
      {"XMATCH(4, {7,5,3,1}, 1, -2)", "XMATCH", {direct(num(4)), direct(row_of({7, 5, 3, 1})), direct(num(1)), direct(num(-2))}, num(2)},
      {"XMATCH(5, {1,3,5,7}, 0, 2)", "XMATCH", {direct(num(5)), direct(row_of({1, 3, 5, 7})), direct(num(0)), direct(num(2))}, num(3)},
      {"XMATCH(5, {1,3,5,5}, 0, 2) finds the first", "XMATCH", {direct(num(5)), direct(row_of({1, 5, 5, 5})), direct(num(0)), direct(num(2))}, num(2)},
      {"XMATCH(4, {1,3,5,7}, 0, 2)", "XMATCH", {direct(num(4)), direct(row_of({1, 3, 5, 7})), direct(num(0)), direct(num(2))}, kNA},
      {"XMATCH(9, {1,3,empty,7}, -1, 2) stops at the empty item", "XMATCH",
       {direct(num(9)), cell(array(1, 4, {num(1), num(3), empty(), num(7)})), direct(num(-1)), direct(num(2))}, num(2)},
      {"XMATCH(1, v, 3)", "XMATCH", {direct(num(1)), direct(row_of({1})), direct(num(3))}, kValueError},
      {"XMATCH(1, v, 0, 0)", "XMATCH", {direct(num(1)), direct(row_of({1})), direct(num(0)), direct(num(0))}, kValueError},
      {"XMATCH(1, v, 1E300)", "XMATCH", {direct(num(1)), direct(row_of({1})), direct(num(1e300))}, err(CellError::Num)},
      {"XMATCH(1, v, , ) takes the defaults", "XMATCH", {direct(num(1)), direct(row_of({2, 1})), direct(empty()), direct(empty())}, num(2)},
      {"XMATCH over a 2x2 range", "XMATCH", {direct(num(1)), cell(array(2, 2, {num(1), num(2), num(3), num(4)}))}, kValueError},
  });
}

TEST(Lookup, XLookupShapesAndFallbacks) {
  const Value keys = column_of({1, 2, 3, 4, 5});
  std::vector<Value> wide_cells;
  for (int i = 0; i < 15; ++i) wide_cells.push_back(num(i));
  const Value wide = array(5, 3, wide_cells);
  check_calls({
      {"XLOOKUP(2, A1:A5, B1:D5) gives a row", "XLOOKUP", {direct(num(2)), cell(keys), cell(wide)}, row_of({3, 4, 5})},
      {"XLOOKUP(2, A1:A5, B1:D4)", "XLOOKUP", {direct(num(2)), cell(keys), cell(array(4, 1, {num(1), num(2), num(3), num(4)}))}, kValueError},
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
      {"XLOOKUP(1, 1x1, 2x2)", "XLOOKUP", {direct(num(1)), direct(num(1)), direct(array(2, 2, {num(1), num(2), num(3), num(4)}))}, kValueError},
      {"XLOOKUP(1, #N/A, ...)", "XLOOKUP", {direct(num(1)), direct(kNA), cell(keys)}, kNA},
      {"XLOOKUP({2; 4}, A1:A5, B1:D5) keeps each first cell", "XLOOKUP",
       {direct(column_of({2, 4})), cell(keys), cell(wide)}, column_of({3, 9})},
  });
}

}  // namespace
}  // namespace tabulon::functions
