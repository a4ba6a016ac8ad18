// The report grid in its three layouts: captions, item and total rows, cell roles, row kinds,
// data rows, column names, hints, page filters and the grid's size limits.
#include <gtest/gtest.h>

#include <cstdio>

#include "cmd/pivot/pivot_report.hpp"
#include "pivot/pivot_fixture.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;
using model::PivotLayout;
using testing::book_of;
using testing::Rows;

// East and A occur together twice, with 1 and 16, so a cell of 17 proves that rows are added up
// and not overwritten.
const Rows kSales = {{"Region", "Product", "Sales"}, {"East", "A", 1}, {"East", "B", 2}, {"West", "A", 4},
                     {"West", "B", 8},               {"East", "A", 16}};

// Wick comes before Wells here but after it in the expected grids, which shows that items are
// sorted and not kept in source order.
const Rows kNested = {{"Region", "City", "Sales"}, {"East", "Ely", 1}, {"East", "Eton", 2},
                      {"West", "Wick", 4},         {"West", "Wells", 8}};

std::string cell_text(const Value& v) {
  if (v.is_number()) {
    char buf[32];
    // %g drops needless decimals, so 17.0 prints as 17 and the expected grids can use plain whole
    // numbers.
    std::snprintf(buf, sizeof buf, "%g", v.as_number());
    return buf;
  }
  return std::string(v.as_text());
}

// Each row as "kind: a|b|c", with the kind's initial (I item, B bold item, F filter, S spacer,
// H header, T subtotal, G grand total, ? hint).
std::vector<std::string> grid(const PivotReport& report) {
  // The letters are picked by the numeric value of the row kind, so their order must follow the
  // declaration of PivotRowKind. A kind added there needs a letter at the same place here.
  static constexpr char kKinds[] = {'I', 'B', 'F', 'S', 'H', 'T', 'G', '?'};
  std::vector<std::string> out;
  for (std::size_t r = 0; r < report.rows.size(); ++r) {
    std::string line = std::string(1, kKinds[static_cast<int>(report.row_kinds[r])]) + ":";
    // An empty cell adds nothing after its separator: "B: East|" is a label followed by one empty
    // cell.
    for (std::size_t c = 0; c < report.rows[r].size(); ++c) line += (c ? "|" : " ") + cell_text(report.rows[r][c].value);
    out.push_back(line);
  }
  return out;
}

model::PivotTable pivot_of(std::vector<std::string> rows, std::vector<std::string> cols,
                           std::vector<std::string> values = {"Sales"}) {
  model::PivotTable pivot;
  // The range fits the five data rows of kSales. Tests on kNested, which has four, set A1:C5
  // themselves.
  pivot.source = "A1:C6";
  for (auto& name : rows) pivot.rows.push_back({name});
  for (auto& name : cols) pivot.columns.push_back({name});
  // The names given are only captions; the field behind them is Sales each time, summed.
  for (auto& name : values) pivot.values.push_back({"Sales", model::PivotFunc::Sum, name});
  return pivot;
}

PivotReport report_of(const Rows& rows, const model::PivotTable& pivot) {
  const model::Workbook book = book_of(rows);
  auto report = compute(book, pivot, 0);
  EXPECT_TRUE(report) << report.error().message;
  // A failure is recorded above and an empty report returned, so the error is never read as a
  // report. Tests that index into rows still rely on success.
  return report ? *report : PivotReport{};
}

TEST(PivotReport, CompactGridWithBothGrandTotals) {
  const PivotReport report = report_of(kSales, pivot_of({"Region"}, {"Product"}, {"Sum of Sales"}));
  EXPECT_EQ(grid(report), (std::vector<std::string>{"H: Sum of Sales|Column Labels||", "H: Row Labels|A|B|Grand Total",
                                                    "I: East|17|2|19", "I: West|4|8|12", "G: Grand Total|21|10|31"}));
  EXPECT_EQ(report.width, 4u);
  EXPECT_EQ(report.header_row, 0u);
  // The grand total row is left out here, and the grand total column in the names below. Charts
  // are built from these two lists, so totals are never plotted beside the items they sum.
  EXPECT_EQ(report.data_rows, (std::vector<std::uint32_t>{2, 3}));
  using Names = std::vector<std::pair<std::size_t, std::string>>;
  EXPECT_EQ(report.column_names, (Names{{1, "A"}, {2, "B"}}));
  EXPECT_EQ(report.label_column, 0u);
  EXPECT_EQ(report.rows[0][0].role, PivotCellRole::Caption);
  // The heading over the total column has the role of a column item. The total role belongs to the
  // figures, as in the last row.
  EXPECT_EQ(report.rows[1][3].role, PivotCellRole::ColumnItem);
  EXPECT_EQ(report.rows[2][0].role, PivotCellRole::RowItem);
  EXPECT_EQ(report.rows[2][1].role, PivotCellRole::Value);
  EXPECT_EQ(report.rows[4][2].role, PivotCellRole::GrandTotal);
}

TEST(PivotReport, LayoutsOfTwoRowFields) {
  struct Case {
    PivotLayout layout;
    bool top;
    std::vector<std::string> rows;
  };
  // With subtotals below, the outer item's row stays empty and a total row follows its group: 1
  // and 2 give East Total 3. Compact puts both fields in one column, while the other layouts give
  // each field its own.
  const Case kCases[] = {
      {PivotLayout::Compact, false,
       {"H: Row Labels|Sales", "B: East|", "I: Ely|1", "I: Eton|2", "T: East Total|3", "B: West|", "I: Wells|8",
        "I: Wick|4", "T: West Total|12", "G: Grand Total|15"}},
      // Subtotals at the top stand on the outer item's own row.
      {PivotLayout::Outline, true,
       {"H: Region|City|Sales", "B: East||3", "I: |Ely|1", "I: |Eton|2", "B: West||12", "I: |Wells|8", "I: |Wick|4",
        "G: Grand Total||15"}},
      // Tabular repeats nothing and ignores `subtotals_top`: the outer label rides on the first
      // inner row and a subtotal row closes each group.
      {PivotLayout::Tabular, true,
       {"H: Region|City|Sales", "I: East|Ely|1", "I: |Eton|2", "T: East Total||3", "I: West|Wells|8", "I: |Wick|4",
        "T: West Total||12", "G: Grand Total||15"}},
  };
  for (const Case& c : kCases) {
    model::PivotTable pivot = pivot_of({"Region", "City"}, {});
    pivot.source = "A1:C5";
    pivot.layout = c.layout;
    pivot.subtotals_top = c.top;
    const PivotReport report = report_of(kNested, pivot);
    EXPECT_EQ(grid(report), c.rows) << static_cast<int>(c.layout);
  }
  model::PivotTable pivot = pivot_of({"Region", "City"}, {});
  pivot.source = "A1:C5";
  const PivotReport compact = report_of(kNested, pivot);
  EXPECT_EQ(compact.rows[2][0].indent, 1);  // Ely under East
  // Rows 1 and 4 are East and West, which already contain the rows beneath them, so only the inner
  // rows count as data.
  EXPECT_EQ(compact.data_rows, (std::vector<std::uint32_t>{2, 3, 5, 6}));
}

TEST(PivotReport, ValuesOnRowsGiveOneRowPerValueField) {
  model::PivotTable pivot = pivot_of({"Region"}, {}, {"Sum", "Again"});
  // Each region becomes a bold heading without figures, followed by one row per value field, and
  // the grand total also splits into one row per field.
  pivot.values_on_rows = true;
  const PivotReport report = report_of(kSales, pivot);
  EXPECT_EQ(grid(report), (std::vector<std::string>{"H: Row Labels|Total", "B: East|", "I: Sum|19", "I: Again|19",
                                                    "B: West|", "I: Sum|12", "I: Again|12", "G: Total Sum|31",
                                                    "G: Total Again|31"}));
  EXPECT_EQ(report.rows[2][0].indent, 1);
}

TEST(PivotReport, TwoValueFieldsAcrossColumns) {
  const PivotReport report = report_of(kSales, pivot_of({"Region"}, {"Product"}, {"Sum", "Again"}));
  // Seven columns: the label, two products with two values each, and two totals. With more than
  // one value field there is no single caption for the corner, so it stays empty and the names
  // move to a third header row.
  EXPECT_EQ(grid(report)[0], "H: |Column Labels|||||");
  EXPECT_EQ(grid(report)[1], "H: |A||B||Total Sum|Total Again");
  EXPECT_EQ(grid(report)[2], "H: Row Labels|Sum|Again|Sum|Again||");
  EXPECT_EQ(grid(report)[3], "I: East|17|17|2|2|19|19");
  using Names = std::vector<std::pair<std::size_t, std::string>>;
  // Item and value name are joined because either alone would occur twice. The two total columns,
  // 5 and 6, get no entry.
  EXPECT_EQ(report.column_names, (Names{{1, "A - Sum"}, {2, "A - Again"}, {3, "B - Sum"}, {4, "B - Again"}}));
}

TEST(PivotReport, CollapsedOuterItemIsABoldRowWithValues) {
  model::PivotTable pivot = pivot_of({"Region", "City"}, {});
  pivot.source = "A1:C5";
  // The collapsed item is matched without regard to case.
  pivot.rows[0].collapsed_items = {"EAST"};
  const PivotReport report = report_of(kNested, pivot);
  EXPECT_EQ(grid(report), (std::vector<std::string>{"H: Row Labels|Sales", "B: East|3", "B: West|12", "I: Wells|8",
                                                    "I: Wick|4", "G: Grand Total|15"}));
  // East stands in for its hidden cities and so becomes a data row itself. West, in row 2, is
  // still expanded and stays out.
  EXPECT_EQ(report.data_rows, (std::vector<std::uint32_t>{1, 3, 4}));
}

TEST(PivotReport, HintAndPageFilters) {
  model::PivotTable empty;
  empty.source = "A1:C6";
  empty.name = "Sales Pivot";
  EXPECT_EQ(grid(report_of(kSales, empty)), (std::vector<std::string>{"?: Sales Pivot \u2014 choose fields"}));

  struct Case {
    std::optional<std::vector<std::string>> selected;
    std::string shown;
  };
  // No selection at all means everything is shown, while an empty list is a selection of nothing
  // and reads as multiple items. A single choice is shown by its name.
  const Case kCases[] = {{std::nullopt, "(All)"}, {std::vector<std::string>{"East"}, "East"},
                         {std::vector<std::string>{}, "(Multiple Items)"},
                         {std::vector<std::string>{"East", "West"}, "(Multiple Items)"}};
  for (const Case& c : kCases) {
    model::PivotTable pivot = pivot_of({"Product"}, {});
    pivot.filters.push_back({"Region", c.selected});
    pivot.filters.push_back({"Product", std::nullopt});  // also a row field: no page filter
    const PivotReport report = report_of(kSales, pivot);
    EXPECT_EQ(grid(report)[0], "F: Region|" + c.shown);
    EXPECT_EQ(grid(report)[1], "S: |");
    // One filter row and the spacer push the header down to row 2.
    EXPECT_EQ(report.header_row, 2u);
  }
  // A page filter makes the grid two columns wide, so the hint row now ends in an empty second
  // cell.
  model::PivotTable only_filter = empty;
  only_filter.filters.push_back({"Region", std::nullopt});
  EXPECT_EQ(grid(report_of(kSales, only_filter)),
            (std::vector<std::string>{"F: Region|(All)", "S: |", "?: Sales Pivot \u2014 choose fields|"}));
}

TEST(PivotReport, GridLimits) {
  struct Case {
    std::size_t width;
    std::size_t fits;
  };
  // A narrow report stops at the sheet's 1,048,576 rows, a wide one much earlier because of its
  // cells: 122 rows of 16,384 hold 1,998,848, and another row would make 2,015,232.
  for (const Case c : {Case{1, 1'048'576}, Case{16'384, 122}}) {
    PivotReport report;
    report.width = c.width;
    // ASSERT ends the test at the first refused row, where EXPECT could report a failure for each
    // of a million rows.
    for (std::size_t r = 0; r < c.fits; ++r) ASSERT_TRUE(add_report_row(report, PivotRowKind::Item)) << r;
    const auto next = add_report_row(report, PivotRowKind::Item);
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error().message, "The PivotTable report is too large.");
  }
  PivotReport small;
  // The width has to be set before rows are added, since add_report_row takes no column count of
  // its own.
  small.width = 2;
  ASSERT_TRUE(add_report_row(small, PivotRowKind::Item));
  set_report_cell(small, 0, 5, Value::number(1), PivotCellRole::Value);  // outside: ignored
  set_report_cell(small, 3, 0, Value::number(1), PivotCellRole::Value);
  set_report_cell(small, 0, 1, Value::number(7), PivotCellRole::Value, 2, "0.0");
  EXPECT_EQ(small.rows[0][1].value, Value::number(7));
  EXPECT_EQ(small.rows[0][1].number_format, "0.0");
}

}  // namespace
}  // namespace tabulon::engine::pivot
