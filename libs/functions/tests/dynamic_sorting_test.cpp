#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "tabulon/core/sort_key.hpp"

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

Value column(std::vector<Value> cells) {
  const std::size_t rows = cells.size();
  return array(rows, 1, std::move(cells));
}

TEST(Sort, EmptyCellsLastInBothDirections) {
  const Value values = column({num(3), empty(), num(1), num(2)});
  check_calls({
      {"SORT(up)", "SORT", {direct(values)}, column({num(1), num(2), num(3), empty()})},
      {"SORT(down)", "SORT", {direct(values), direct(empty()), direct(num(-1))},
       column({num(3), num(2), num(1), empty()})},
  });
}

TEST(Sort, StableAndCaseInsensitive) {
  const Value mixed = column({num(2), text("x"), boolean(true), err(CellError::NA)});
  const Value errors = column({err(CellError::NA), err(CellError::Div0), num(1)});
  check_calls({
      {"SORT({b;B;a})", "SORT", {direct(column({text("b"), text("B"), text("a")}))},
       column({text("a"), text("b"), text("B")})},
      {"SORT({B;b}, ,-1)", "SORT", {direct(column({text("B"), text("b")})), direct(empty()), direct(num(-1))},
       column({text("B"), text("b")})},
      {"SORT(kinds)", "SORT", {direct(mixed)}, mixed},
      {"SORT(kinds,,-1)", "SORT", {direct(mixed), direct(empty()), direct(num(-1))},
       column({err(CellError::NA), boolean(true), text("x"), num(2)})},
      {"SORT(errors)", "SORT", {direct(errors)}, column({num(1), err(CellError::NA), err(CellError::Div0)})},
  });
}

TEST(Sort, IndexesOrdersAndColumns) {
  const Value square = array(2, 2, {num(5), num(1), num(4), num(2)});
  const Value table = array(4, 2, {text("b"), num(2), text("a"), num(2), text("c"), num(1), text("a"), num(1)});
  check_calls({
      {"SORT(S,2)", "SORT", {direct(square), direct(num(2))}, square},
      {"SORT(S,2,1,TRUE)", "SORT", {direct(square), direct(num(2)), direct(num(1)), direct(boolean(true))},
       array(2, 2, {num(1), num(5), num(2), num(4)})},
      {"SORT(T,{2,1},{1,-1})", "SORT", {direct(table), direct(row_of({2, 1})), direct(row_of({1, -1}))},
       array(4, 2, {text("c"), num(1), text("a"), num(1), text("b"), num(2), text("a"), num(2)})},
      {"SORT(T,{2,1},-1)", "SORT", {direct(table), direct(row_of({2, 1})), direct(num(-1))},
       array(4, 2, {text("b"), num(2), text("a"), num(2), text("c"), num(1), text("a"), num(1)})},
      {"SORT(S,3)", "SORT", {direct(square), direct(num(3))}, err(CellError::Value)},
      {"SORT(S,1,0)", "SORT", {direct(square), direct(num(1)), direct(num(0))}, err(CellError::Value)},
      {"SORT(S,{1,2},{1,1,1})", "SORT", {direct(square), direct(row_of({1, 2})), direct(row_of({1, 1, 1}))},
       err(CellError::Value)},
      {"SORT(#REF!)", "SORT", {direct(err(CellError::Ref))}, err(CellError::Ref)},
  });
}

TEST(Sort, NumbersOrderByTheirFifteenDigitKeys) {
  // 0.1 + 0.2 and 0.3 tie, so they keep their input order.
  const Value values = column({num(0.1 + 0.2), num(0.05), num(0.3)});
  FakeContext ctx;
  EXPECT_EQ(call_function("SORT", {values}, ctx), column({num(0.05), num(0.1 + 0.2), num(0.3)}));
}

TEST(Sort, ManyKeysAgreeWithAReferenceSort) {
  // Eight keys of up to a thousand distinct values each: their ranks do not fit in one
  // 64-bit number, so the sort has to renumber on the way.
  constexpr std::size_t kRows = 3000;
  constexpr std::size_t kKeys = 8;
  std::mt19937 rng(5);
  const Value kinds[] = {text("b"), text("B"), text("a"), empty(), boolean(false), err(CellError::NA),
                         err(CellError::Div0), num(-0.0), num(0.0)};
  std::vector<Value> cells;
  for (std::size_t row = 0; row < kRows; ++row) {
    cells.push_back(kinds[rng() % std::size(kinds)]);
    for (std::size_t key = 1; key < kKeys; ++key) {
      const unsigned draw = rng() % 1000;
      cells.push_back(draw == 0 ? empty() : num(static_cast<double>(draw % (key == 1 ? 3 : 1000))));
    }
    cells.push_back(num(static_cast<double>(row)));  // the row's own number, to see stability
  }
  const Value table = array(kRows, kKeys + 1, cells);
  const int directions[kKeys] = {1, -1, 1, -1, 1, 1, -1, 1};

  std::vector<std::size_t> expected(kRows);
  std::iota(expected.begin(), expected.end(), std::size_t{0});
  std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t key = 0; key < kKeys; ++key) {
      const Value& x = cells[a * (kKeys + 1) + key];
      const Value& y = cells[b * (kKeys + 1) + key];
      if (x.is_empty() || y.is_empty()) {
        if (x.is_empty() && y.is_empty()) continue;
        return y.is_empty();
      }
      const core::Ordering order = core::compare_for_sort(x, y);
      if (order == core::Ordering::Equal) continue;
      return (order == core::Ordering::Less) == (directions[key] > 0);
    }
    return false;
  });

  std::vector<Value> indexes;
  std::vector<Value> orders;
  for (std::size_t key = 0; key < kKeys; ++key) {
    indexes.push_back(num(static_cast<double>(key + 1)));
    orders.push_back(num(directions[key]));
  }
  FakeContext ctx;
  const Value sorted =
      call_function("SORT", {table, array(1, kKeys, indexes), array(1, kKeys, orders)}, ctx);
  ASSERT_TRUE(sorted.is_array());
  for (std::size_t row = 0; row < kRows; ++row) {
    ASSERT_EQ(sorted.as_array().at(row, kKeys), num(static_cast<double>(expected[row]))) << "row " << row;
  }
}

TEST(SortBy, SortsByOtherArraysOfMatchingShape) {
  check_calls({
      {"SORTBY({1;2;3},{3;1;2})", "SORTBY", {direct(column_of({1, 2, 3})), direct(column_of({3, 1, 2}))},
       column_of({2, 3, 1})},
      {"SORTBY({1;2;3},{3,1,2})", "SORTBY", {direct(column_of({1, 2, 3})), direct(row_of({3, 1, 2}))},
       err(CellError::Value)},
      {"SORTBY({1;2;3},{3;1;2},1.7)", "SORTBY",
       {direct(column_of({1, 2, 3})), direct(column_of({3, 1, 2})), direct(num(1.7))}, column_of({2, 3, 1})},
      {"SORTBY({1;2;3},{3;1;2},-1)", "SORTBY",
       {direct(column_of({1, 2, 3})), direct(column_of({3, 1, 2})), direct(num(-1))}, column_of({1, 3, 2})},
      {"SORTBY({1;2;3},{1;1;2},-1,{9;8;7})", "SORTBY",
       {direct(column_of({1, 2, 3})), direct(column_of({1, 1, 2})), direct(num(-1)), direct(column_of({9, 8, 7}))},
       column_of({3, 2, 1})},
      {"SORTBY({1,2,3},{3,1,2})", "SORTBY", {direct(row_of({1, 2, 3})), direct(row_of({3, 1, 2}))},
       row_of({2, 3, 1})},
      {"SORTBY(A,B,2)", "SORTBY", {direct(column_of({1, 2})), direct(column_of({2, 1})), direct(num(2))},
       err(CellError::Value)},
      {"SORTBY(A,{1;2},1,{1;2;3})", "SORTBY",
       {direct(column_of({1, 2})), direct(column_of({1, 2})), direct(num(1)), direct(column_of({1, 2, 3}))},
       err(CellError::Value)},
      {"SORTBY(A,#N/A)", "SORTBY", {direct(column_of({1, 2})), direct(err(CellError::NA))}, err(CellError::NA)},
  });
}

TEST(Filter, KeepsRowsOrColumnsByFlag) {
  const Value three = column_of({1, 2, 3});
  const Value all_false = column({boolean(false), boolean(false), boolean(false)});
  check_calls({
      {"FILTER(C,{TRUE;0;5})", "FILTER", {direct(three), direct(column({boolean(true), num(0), num(5)}))},
       column_of({1, 3})},
      {"FILTER(C,{TRUE;\"TRUE\";1})", "FILTER",
       {direct(three), direct(column({boolean(true), text("TRUE"), num(1)}))}, err(CellError::Value)},
      {"FILTER(C,{1;#DIV/0!;1})", "FILTER",
       {direct(three), direct(column({num(1), err(CellError::Div0), num(1)}))}, err(CellError::Div0)},
      {"FILTER(C,none,\"none\")", "FILTER", {direct(three), direct(all_false), direct(text("none"))}, text("none")},
      {"FILTER(C,none)", "FILTER", {direct(three), direct(all_false)}, err(CellError::Calc)},
      {"FILTER(C,none,)", "FILTER", {direct(three), direct(all_false), direct(empty())}, err(CellError::Calc)},
      {"FILTER(C,none,<empty cell>)", "FILTER", {direct(three), direct(all_false), cell(empty())}, empty()},
      {"FILTER(C,none,{7,8})", "FILTER", {direct(three), direct(all_false), direct(row_of({7, 8}))},
       row_of({7, 8})},
      {"FILTER({1,2,3},{TRUE,FALSE,TRUE})", "FILTER",
       {direct(row_of({1, 2, 3})), direct(array(1, 3, {boolean(true), boolean(false), boolean(true)}))},
       row_of({1, 3})},
      {"FILTER({1,2,3},TRUE)", "FILTER", {direct(row_of({1, 2, 3})), direct(boolean(true))}, row_of({1, 2, 3})},
      {"FILTER(C,{TRUE,FALSE,TRUE})", "FILTER",
       {direct(three), direct(array(1, 3, {boolean(true), boolean(false), boolean(true)}))},
       err(CellError::Value)},
  });
}

TEST(Unique, KeepsNumbersTextsAndLogicalsApart) {
  const Value mixed = column({text("a"), text("A"), num(1), text("1"), boolean(true), num(1), empty(), text("")});
  check_calls({
      {"UNIQUE(M)", "UNIQUE", {direct(mixed)},
       column({text("a"), num(1), text("1"), boolean(true), empty(), text("")})},
      {"UNIQUE(M,,TRUE)", "UNIQUE", {direct(mixed), direct(empty()), direct(boolean(true))},
       column({text("1"), boolean(true), empty(), text("")})},
      {"UNIQUE({1;1},,TRUE)", "UNIQUE", {direct(column_of({1, 1})), direct(empty()), direct(boolean(true))},
       err(CellError::Calc)},
      {"UNIQUE(0.1+0.2;0.3)", "UNIQUE", {direct(column_of({0.1 + 0.2, 0.3}))}, column_of({0.1 + 0.2, 0.3})},
      {"UNIQUE(-0;0)", "UNIQUE", {direct(column_of({-0.0, 0.0}))}, column_of({-0.0})},
      {"UNIQUE(rows)", "UNIQUE", {direct(array(3, 2, {num(1), text("x"), num(1), text("X"), num(2), text("x")}))},
       array(2, 2, {num(1), text("x"), num(2), text("x")})},
      {"UNIQUE(cols,TRUE)", "UNIQUE", {direct(array(2, 3, {num(1), num(1), num(2), num(5), num(5), num(5)})),
                                      direct(boolean(true))},
       array(2, 2, {num(1), num(2), num(5), num(5)})},
      {"UNIQUE(errors)", "UNIQUE", {direct(column({err(CellError::NA), err(CellError::NA), err(CellError::Div0)}))},
       column({err(CellError::NA), err(CellError::Div0)})},
  });
}

TEST(Unique, SeparatorCharactersNeverMergeRows) {
  // Joined as texts with a U+0001 separator these two rows would make the same key.
  const Value rows = array(2, 2, {text("a\x01"), text("b"), text("a"), text("\x01" "b")});
  FakeContext ctx;
  EXPECT_EQ(call_function("UNIQUE", {rows}, ctx), rows);
}

TEST(Unique, NonAsciiTextsCompareWithoutCase) {
  const Value words = column({text("\xC3\x84PFEL"), text("\xC3\xA4pfel"), text("K"), text("\xE2\x84\xAA")});
  FakeContext ctx;
  // The Kelvin sign lowercases to an ASCII k.
  EXPECT_EQ(call_function("UNIQUE", {words}, ctx), column({text("\xC3\x84PFEL"), text("K")}));
}

}  // namespace
}  // namespace tabulon::functions
