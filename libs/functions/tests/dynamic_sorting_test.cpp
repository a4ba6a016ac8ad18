// SORT and UNIQUE where the formula cases of libs/calc/tests/cases/dynamic_sorting.txt
// cannot see the point: numbers a cell shows alike, many keys against a reference sort,
// and control characters inside texts.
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

Value sort_column(std::vector<Value> cells) {
  const std::size_t rows = cells.size();
  return array(rows, 1, std::move(cells));
}

TEST(Sort, NumbersOrderByTheirFifteenDigitKeys) {
  // 0.1 + 0.2 and 0.3 tie, so they keep their input order.
  const Value values = sort_column({num(0.1 + 0.2), num(0.05), num(0.3)});
  FakeContext ctx;
  EXPECT_EQ(call_function("SORT", {values}, ctx), sort_column({num(0.05), num(0.1 + 0.2), num(0.3)}));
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
      core::Ordering order = core::compare_for_sort(x, y);
      if (x.is_error() && y.is_error()) {  // errors order among themselves by code
        const auto cx = x.as_error().code();
        const auto cy = y.as_error().code();
        order = cx == cy ? core::Ordering::Equal : (cx < cy ? core::Ordering::Less : core::Ordering::Greater);
      }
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

// Values a cell shows alike: 0.1 + 0.2 beside 0.3, and -0 beside 0.
TEST(Unique, KeepsNearlyEqualNumbersAndMergesSignedZeros) {
  FakeContext ctx;
  EXPECT_EQ(call_function("UNIQUE", {column_of({0.1 + 0.2, 0.3})}, ctx), column_of({0.1 + 0.2, 0.3}));
  EXPECT_EQ(call_function("UNIQUE", {column_of({-0.0, 0.0})}, ctx), column_of({-0.0}));
}

TEST(Unique, SeparatorCharactersNeverMergeRows) {
  // Joined as texts with a U+0001 separator these two rows would make the same key.
  const Value rows = array(2, 2, {text("a\x01"), text("b"), text("a"), text("\x01" "b")});
  FakeContext ctx;
  EXPECT_EQ(call_function("UNIQUE", {rows}, ctx), rows);
}

}  // namespace
}  // namespace tabulon::functions
