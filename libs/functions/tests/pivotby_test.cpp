/*
 * Calls PIVOTBY through the registry and compares the complete returned grid: header rows, row
 * labels, aggregated cells and totals. Most tests start from one four-row data set, which
 * `pivot_args` turns into the argument list with the aggregation and any options appended.
 * Expected grids are written out row by row, so a misplaced label or total fails as surely as a
 * wrong sum. The remaining tests supply their own data to reach header handling, the size limit
 * and the order in which argument errors are reported.
 */
#include <gtest/gtest.h>

#include "support/function_testing.hpp"

namespace tabulon::functions {
namespace {
using namespace testing;

Value pivot_column(std::vector<Value> cells) {
  // Read before the move below, since a moved-from vector no longer has a dependable size.
  const std::size_t rows = cells.size();
  return array(rows, 1, std::move(cells));
}
// The row count follows from the number of cells, which must be a multiple of `cols`: 16 cells in
// 4 columns make 4 rows. The division would silently drop a remainder.
Value pivot_grid(std::size_t cols, std::vector<Value> cells) {
  const std::size_t rows = cells.size() / cols;
  return array(rows, cols, std::move(cells));
}

const Value kTotalLabel = text("Total");
const Value kBlank = empty();
// Region a has rows in 2023 and 2024, region b only in 2024.
const Value kRegions = pivot_column({text("a"), text("a"), text("b"), text("a")});
// Lined up by position with the regions and sales, the records are (a, 2023, 1), (a, 2024, 2), (b,
// 2024, 3) and (a, 2024, 4). The pair b and 2023 has no record, which gives the blank cell the
// tests look for.
const Value kYears = column_of({2023, 2024, 2024, 2024});
const Value kSales = column_of({1, 2, 3, 4});

// Options follow the four required arguments by position: header mode, row total depth, row sort
// order, column total depth, column sort order, filter and relative_to. An empty value leaves an
// option at its default, so later ones can be set alone.
std::vector<FunctionArg> pivot_args(Value function, std::vector<Value> options = {}) {
  std::vector<FunctionArg> args{direct(kRegions), direct(kYears), direct(kSales), direct(std::move(function))};
  for (Value& option : options) args.push_back(direct(std::move(option)));
  return args;
}

// Region a sums to 1 in 2023 and 2 + 4 = 6 in 2024. For AVERAGE, its total is (1 + 2 + 4) / 3 =
// 7/3, not the mean of the two cells, 2; the grand total is 10 / 4. A pair without records stays
// blank even under COUNT, rather than becoming 0. Depth -1 moves the totals ahead of the data,
// depth 0 removes them, and sort order -1 reverses the keys.
TEST(PivotBy, TotalsAndBlankPairs) {
  check_calls({
      {"SUM", "PIVOTBY", pivot_args(text("SUM")),
       pivot_grid(4, {kBlank, num(2023), num(2024), kTotalLabel,
                text("a"), num(1), num(6), num(7),
                text("b"), kBlank, num(3), num(3),
                kTotalLabel, num(1), num(9), num(10)})},
      {"COUNT keeps the missing pair blank", "PIVOTBY", pivot_args(num(2)),
       pivot_grid(4, {kBlank, num(2023), num(2024), kTotalLabel,
                text("a"), num(1), num(2), num(3),
                text("b"), kBlank, num(1), num(1),
                kTotalLabel, num(1), num(3), num(4)})},
      {"AVERAGE totals aggregate the data again", "PIVOTBY", pivot_args(num(1)),
       pivot_grid(4, {kBlank, num(2023), num(2024), kTotalLabel,
                text("a"), num(1), num(3), num(7.0 / 3),
                text("b"), kBlank, num(3), num(3),
                kTotalLabel, num(1), num(3), num(2.5)})},
      {"col_total_depth -1", "PIVOTBY", pivot_args(num(9), {empty(), empty(), empty(), num(-1)}),
       pivot_grid(4, {kBlank, kTotalLabel, num(2023), num(2024),
                text("a"), num(7), num(1), num(6),
                text("b"), num(3), kBlank, num(3),
                kTotalLabel, num(10), num(1), num(9)})},
      {"no totals", "PIVOTBY", pivot_args(num(9), {empty(), num(0), empty(), num(0)}),
       pivot_grid(3, {kBlank, num(2023), num(2024),
                text("a"), num(1), num(6),
                text("b"), kBlank, num(3)})},
      {"row total first, rows descending", "PIVOTBY", pivot_args(num(9), {empty(), num(-1), num(-1), num(0), num(-1)}),
       pivot_grid(3, {kBlank, num(2024), num(2023),
                kTotalLabel, num(9), num(1),
                text("b"), num(3), kBlank,
                text("a"), num(6), num(1)})},
  });
}

TEST(PivotBy, ValueHeaderRows) {
  // The second column is ten times the first, so swapped or merged value columns would show in the
  // results.
  const Value two_columns = pivot_grid(2, {num(1), num(10), num(2), num(20), num(3), num(30), num(4), num(40)});
  const Value v1 = text("Value 1");
  const Value v2 = text("Value 2");
  std::vector<FunctionArg> args{direct(kRegions), direct(kYears), direct(two_columns), direct(num(9)),
                                direct(empty()), direct(empty()), direct(empty()), direct(num(1))};
  FakeContext ctx;
  // With two value columns each year and the total appear twice, making 1 + 3*2 = 7 columns, and a
  // second header row tells the values apart. Its names are generated, because the data carries no
  // headers.
  EXPECT_EQ(call_function("PIVOTBY", args, ctx),
            pivot_grid(7, {kBlank, num(2023), num(2023), num(2024), num(2024), kTotalLabel, kTotalLabel,
                     kBlank, v1, v2, v1, v2, v1, v2,
                     text("a"), num(1), num(10), num(6), num(60), num(7), num(70),
                     text("b"), kBlank, kBlank, num(3), num(30), num(3), num(30),
                     kTotalLabel, num(1), num(10), num(9), num(90), num(10), num(100)}));

  // Headers taken from the data and shown: the row-field header and the value header; the
  // column-field header appears nowhere.
  const Value regions = pivot_column({text("Region"), text("a"), text("b")});
  // The first entry of each column is a header, so just two records remain: (a, 2023, 1) and (b,
  // 2024, 2).
  const Value years = pivot_column({text("Year"), num(2023), num(2024)});
  const Value sales = pivot_column({text("Sales"), num(1), num(2)});
  EXPECT_EQ(call_function("PIVOTBY", {direct(regions), direct(years), direct(sales), direct(num(9)), direct(num(3)),
                                      direct(num(0)), direct(empty()), direct(num(0))},
                          ctx),
            pivot_grid(3, {kBlank, num(2023), num(2024),
                     text("Region"), text("Sales"), text("Sales"),
                     text("a"), num(1), kBlank,
                     text("b"), kBlank, num(2)}));
}

// No keys survive the filter, yet the result is not an error: it is a 2 x 2 grid holding the total
// labels and blanks.
TEST(PivotBy, FilterExcludingEveryRow) {
  const Value none = pivot_column({boolean(false), boolean(false), boolean(false), boolean(false)});
  FakeContext ctx;
  EXPECT_EQ(call_function("PIVOTBY", pivot_args(num(9), {empty(), empty(), empty(), empty(), empty(), none}), ctx),
            pivot_grid(2, {kBlank, kTotalLabel, kTotalLabel, kBlank}));
}

TEST(PivotBy, OversizedGridFailsBeforeAggregating) {
  // 2,000 row keys by 5,000 column keys: 2,002 x 5,002 cells.
  std::vector<Value> rows;
  std::vector<Value> cols;
  // Row keys repeat after 2,000 records while each column key is new, so a mere 5,000 records call
  // for 2,002 * 5,002 = 10,014,004 cells.
  for (int i = 0; i < 5000; ++i) {
    rows.push_back(num(i % 2000));
    cols.push_back(num(i));
  }
  FakeContext ctx;
  EXPECT_EQ(call_function("PIVOTBY", {direct(pivot_column(rows)), direct(pivot_column(cols)), direct(pivot_column(cols)),
                                      direct(text("CONCAT"))},
                          ctx),
            err(CellError::Num));
}

// Errors are reported in argument order: with both col_fields and values in error, #N/A from the
// earlier one wins. An unknown function name, unequal row counts and an unsupported header mode
// give #VALUE!, while a sort order of 1e16 gives #NUM!.
TEST(PivotBy, ArgumentErrorsInOrder) {
  check_calls({
      {"values error", "PIVOTBY", {direct(kRegions), direct(kYears), direct(err(CellError::Ref)), direct(num(9))},
       err(CellError::Ref)},
      {"col_fields error first", "PIVOTBY",
       {direct(kRegions), direct(err(CellError::NA)), direct(err(CellError::Ref)), direct(num(9))},
       err(CellError::NA)},
      {"unknown function", "PIVOTBY", pivot_args(text("TOTAL")), err(CellError::Value)},
      {"col_sort_order 1e16", "PIVOTBY", pivot_args(num(9), {empty(), empty(), empty(), empty(), num(1e16)}),
       err(CellError::Num)},
      {"row counts differ", "PIVOTBY", {direct(kRegions), direct(column_of({1, 2})), direct(kSales), direct(num(9))},
       err(CellError::Value)},
      {"field_headers 5", "PIVOTBY", pivot_args(num(9), {num(5)}), err(CellError::Value)},
  });
}

TEST(PivotBy, RelativeToChangesNothing) {
  FakeContext ctx;
  const Value plain = call_function("PIVOTBY", pivot_args(num(9)), ctx);
  // relative_to is the seventh option, so six empty values hold the earlier places. With SUM the
  // argument is accepted and the grid must equal the plain one.
  const Value with_relative = call_function(
      "PIVOTBY", pivot_args(num(9), {empty(), empty(), empty(), empty(), empty(), empty(), num(4)}), ctx);
  EXPECT_EQ(plain, with_relative);
}

}  // namespace
}  // namespace tabulon::functions
