// The computation against the formula language's own PIVOTBY over 10,000 random rows: every
// (row item, column item) cell and every total of Sum, Count, Average, Min and Max agree.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cmd/pivot/pivot_compute.hpp"
#include "pivot/pivot_fixture.hpp"
#include "tabulon/calc/evaluate.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;
using model::PivotFunc;

constexpr std::uint32_t kRows = 10'000;

// Region (text), Day (date), Label (text or blank), Amount (numbers, blanks and a few texts).
model::Workbook random_book() {
  // The seed is fixed and mt19937 is defined by the standard, so a failure shows up again with the
  // same rows.
  std::mt19937 rng(20261220);
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  testing::put_rows(sheet, {{"Region", "Day", "Label", "Amount"}});
  for (std::uint32_t row = 1; row <= kRows; ++row) {
    sheet.put_value(row, 0, Value::text_from_str("r" + std::to_string(rng() % 9)));
    // Twelve consecutive day numbers, 45000 to 45011, give the twelve column items the test counts
    // on.
    sheet.put_value(row, 1, Value::number(45000 + rng() % 12));
    if (rng() % 3 != 0) sheet.put_value(row, 2, Value::text_from_str("label" + std::to_string(rng() % 50)));
    // One draw in twenty leaves the amount blank and one makes it a text. Count takes in texts
    // while Sum, Average, Min and Max pass over them, so a mix-up between the two shows as a
    // difference.
    const std::uint32_t roll = rng() % 20;
    if (roll == 0) continue;  // blank
    if (roll == 1) {
      sheet.put_value(row, 3, Value::text_from_str("n/a"));
    } else {
      // The draw is cast to double before 50,000 is taken off, so a small draw goes below zero
      // instead of wrapping round as an unsigned number. Amounts run from -500.00 to 1499.99.
      sheet.put_value(row, 3, Value::number(std::round((static_cast<double>(rng() % 200'000) - 50'000)) / 100));
    }
  }
  testing::format_column(book, 1, 1, kRows, "m/d/yyyy");
  return book;
}

std::optional<std::uint32_t> child_with_value(const PivotAxis& axis, std::uint32_t node, const Value& key) {
  // Searches only the direct children of the node and compares typed values, so a number never
  // matches a text that looks the same.
  for (std::uint32_t child : axis.nodes[node].children) {
    const PivotItem& item = axis.item_of(child);
    if (item.value == key) return child;
  }
  return std::nullopt;
}

TEST(PivotOracle, AgreesWithPivotBy) {
  const model::Workbook book = random_book();
  struct Case {
    PivotFunc func;
    std::string_view name;
  };
  const Case kCases[] = {{PivotFunc::Sum, "SUM"},
                         {PivotFunc::Count, "COUNTA"},
                         {PivotFunc::Average, "AVERAGE"},
                         {PivotFunc::Min, "MIN"},
                         {PivotFunc::Max, "MAX"}};
  model::PivotTable pivot;
  // The extra row is the header: 10,000 data rows make the source A1:D10001.
  pivot.source = "A1:D" + std::to_string(kRows + 1);
  pivot.rows.push_back({"Region"});
  pivot.columns.push_back({"Day"});
  for (const Case& c : kCases) pivot.values.push_back({"Amount", c.func, std::string(c.name)});
  auto summary = summarize(book, pivot, 0);
  ASSERT_TRUE(summary) << summary.error().message;
  // Node 0 is the root of an axis. Its children are the nine regions here and the twelve days
  // below.
  ASSERT_EQ(summary->rows.nodes[0].children.size(), 9u);
  ASSERT_EQ(summary->columns.nodes[0].children.size(), 12u);

  const std::string last = std::to_string(kRows + 1);
  for (std::size_t k = 0; k < std::size(kCases); ++k) {
    SCOPED_TRACE(kCases[k].name);
    // The ranges start in row 2 to leave the header out, and the closing 0 tells PIVOTBY that the
    // data has no headers.
    const Value grid = calc::evaluate_formula_text(
        book, 0, 0, 10,
        "=PIVOTBY(A2:A" + last + ",B2:B" + last + ",D2:D" + last + "," + std::string(kCases[k].name) + ",0)");
    ASSERT_TRUE(grid.is_array()) << grid.to_display_text();
    const core::Array& cells = grid.as_array();
    ASSERT_EQ(cells.rows(), 11u);  // a header row, 9 regions and the total row
    // One label column, twelve days and the total column.
    ASSERT_EQ(cells.cols(), 14u);
    for (std::size_t r = 1; r < cells.rows(); ++r) {
      // The last row and the last column of the PIVOTBY result are totals. They map to node 0,
      // whose aggregate covers the whole axis, so the corner cell compares root with root.
      const bool total_row = r + 1 == cells.rows();
      const std::optional<std::uint32_t> row_node =
          total_row ? std::optional<std::uint32_t>(0) : child_with_value(summary->rows, 0, cells.at(r, 0));
      ASSERT_TRUE(row_node) << cells.at(r, 0).to_display_text();
      for (std::size_t c = 1; c < cells.cols(); ++c) {
        const bool total_col = c + 1 == cells.cols();
        const std::optional<std::uint32_t> col_node =
            total_col ? std::optional<std::uint32_t>(0) : child_with_value(summary->columns, 0, cells.at(0, c));
        ASSERT_TRUE(col_node);
        const std::optional<Value> ours = summary->cell_value(book, *row_node, *col_node, k);
        const Value& theirs = cells.at(r, c);
        SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
        ASSERT_TRUE(ours);
        ASSERT_TRUE(ours->is_number() && theirs.is_number()) << ours->to_display_text() << " / " << theirs.to_display_text();
        // The tolerance is relative for large numbers and stays at 1e-9 below 1. Both sides may
        // add in a different order, so exact equality would be too strict.
        EXPECT_NEAR(ours->as_number(), theirs.as_number(), 1e-9 * std::max(1.0, std::abs(theirs.as_number())));
      }
    }
  }
}

}  // namespace
}  // namespace tabulon::engine::pivot
