// The computation on small sources: fields taking part, filters, aggregation per cell, item
// order, show-values-as modes, number formats, limits and calculated value fields.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cmd/pivot/pivot_compute.hpp"
#include "cmd/pivot/pivot_report.hpp"
#include "pivot/pivot_fixture.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::CellError;
using core::Value;
using model::PivotFunc;
using model::ShowAs;
using testing::book_of;
using testing::In;
using testing::Rows;

const Value kDiv0 = Value::error(CellError::Div0);
const Value kNA = Value::error(CellError::NA);

model::PivotTable pivot_over(std::string source, std::vector<std::string> rows, std::vector<std::string> columns = {}) {
  model::PivotTable pivot;
  pivot.source = std::move(source);
  for (std::string& name : rows) pivot.rows.push_back({std::move(name)});
  for (std::string& name : columns) pivot.columns.push_back({std::move(name)});
  return pivot;
}

void add_value(model::PivotTable& pivot, std::string field, PivotFunc func, ShowAs show_as = ShowAs::Normal) {
  pivot.values.push_back({field, func, field, show_as, std::nullopt});
}

// The node of a path of item labels, walking from the root.
std::uint32_t node_at(const PivotAxis& axis, std::vector<std::string_view> labels) {
  std::uint32_t node = 0;
  for (std::string_view label : labels) {
    bool found = false;
    for (std::uint32_t child : axis.nodes[node].children) {
      if (core::eq_ignore_ascii_case(axis.item_of(child).label, label)) {
        node = child, found = true;
        break;
      }
    }
    if (!found) ADD_FAILURE() << "no item " << label;
  }
  return node;
}

std::vector<std::string> child_labels(const PivotAxis& axis, std::uint32_t node) {
  std::vector<std::string> labels;
  for (std::uint32_t child : axis.nodes[node].children) labels.push_back(axis.item_of(child).label);
  return labels;
}

struct Computed {
  model::Workbook book;
  PivotSummary summary;
  // The shown value of field k at (row labels, column labels); Empty for no cell.
  Value at(std::vector<std::string_view> row, std::vector<std::string_view> col = {}, std::size_t k = 0) const {
    const std::optional<Value> v =
        summary.shown_value(book, node_at(summary.rows, row), node_at(summary.columns, col), k);
    return v ? *v : Value();
  }
};

Computed compute_rows(const Rows& rows, const model::PivotTable& pivot) {
  Computed out{book_of(rows), {}};
  auto summary = summarize(out.book, pivot, 0);
  EXPECT_TRUE(summary) << summary.error().message;
  if (summary) out.summary = std::move(*summary);
  return out;
}

TEST(PivotCompute, SummaryFunctionsOverMixedGroups) {
  const Rows data = {{"G", "V"}, {"texts", "a"}, {"texts", "b"}, {"na", 1},    {"na", kNA},
                     {"one", 4}, {"many", 2},    {"many", 4},    {"many", 9}, {"none", nullptr}};
  model::PivotTable pivot = pivot_over("A1:B10", {"G"});
  for (PivotFunc f : {PivotFunc::Sum, PivotFunc::Count, PivotFunc::Average, PivotFunc::Max, PivotFunc::Min,
                      PivotFunc::Product, PivotFunc::CountNumbers, PivotFunc::StdDev, PivotFunc::StdDevP,
                      PivotFunc::Var, PivotFunc::VarP}) {
    add_value(pivot, "V", f);
  }
  const Computed c = compute_rows(data, pivot);
  struct Case {
    std::string_view group;
    std::vector<Value> expected;  // in the order of the functions above
  };
  auto n = [](double x) { return Value::number(x); };
  const Case kCases[] = {
      {"texts", {n(0), n(2), kDiv0, n(0), n(0), n(0), n(0), kDiv0, kDiv0, kDiv0, kDiv0}},
      {"na", {kNA, n(2), kNA, kNA, kNA, kNA, n(1), kNA, kNA, kNA, kNA}},
      {"one", {n(4), n(1), n(4), n(4), n(4), n(4), n(1), kDiv0, n(0), kDiv0, n(0)}},
      {"many", {n(15), n(3), n(5), n(9), n(2), n(72), n(3), n(std::sqrt(13.0)), n(std::sqrt(26.0 / 3)), n(13),
                n(26.0 / 3)}},
      {"none", {n(0), n(0), kDiv0, n(0), n(0), n(0), n(0), kDiv0, kDiv0, kDiv0, kDiv0}},
  };
  for (const Case& test : kCases) {
    for (std::size_t k = 0; k < test.expected.size(); ++k) {
      SCOPED_TRACE(std::string(test.group) + " function " + std::to_string(k));
      const Value got = c.at({test.group}, {}, k);
      if (test.expected[k].is_number() && got.is_number()) {
        EXPECT_NEAR(got.as_number(), test.expected[k].as_number(), 1e-12);
      } else {
        EXPECT_EQ(got, test.expected[k]);
      }
    }
  }
}

// Nested row and column fields: every cell, leaf, subtotal or grand total, holds the sum and
// the count of exactly the records under both of its paths, whatever order the paths are met in.
TEST(PivotCompute, NestedPathsAddUpTheirRecordsAtEveryLevel) {
  Rows data = {{"A", "B", "C", "D", "V"}};
  std::vector<std::array<std::string, 4>> labels;
  for (int i = 0; i < 400; ++i) {
    const int mixed = (i * 7919) % 401;  // revisits the same pairs out of order
    std::array<std::string, 4> record = {"a" + std::to_string(mixed % 3), "b" + std::to_string(mixed % 4),
                                         "c" + std::to_string(mixed % 2), "d" + std::to_string(mixed % 5)};
    data.push_back({record[0].c_str(), record[1].c_str(), record[2].c_str(), record[3].c_str(), mixed});
    labels.push_back(record);
  }
  model::PivotTable pivot = pivot_over("A1:E401", {"A", "B"}, {"C", "D"});
  add_value(pivot, "V", PivotFunc::Sum);
  add_value(pivot, "V", PivotFunc::Count);
  const Computed c = compute_rows(data, pivot);

  const auto under = [](const std::array<std::string, 4>& record, std::size_t first,
                        const std::vector<std::string_view>& path) {
    for (std::size_t level = 0; level < path.size(); ++level) {
      if (record[first + level] != path[level]) return false;
    }
    return true;
  };
  std::vector<std::vector<std::string_view>> row_paths{{}}, col_paths{{}};
  for (const std::string_view a : {"a0", "a1", "a2"}) {
    row_paths.push_back({a});
    for (const std::string_view b : {"b0", "b1", "b2", "b3"}) row_paths.push_back({a, b});
  }
  for (const std::string_view cl : {"c0", "c1"}) {
    col_paths.push_back({cl});
    for (const std::string_view d : {"d0", "d1", "d2", "d3", "d4"}) col_paths.push_back({cl, d});
  }
  for (const auto& row : row_paths) {
    for (const auto& col : col_paths) {
      double sum = 0;
      double count = 0;
      for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!under(labels[i], 0, row) || !under(labels[i], 2, col)) continue;
        sum += data[i + 1][4].value.as_number();
        ++count;
      }
      SCOPED_TRACE(::testing::PrintToString(row) + " x " + ::testing::PrintToString(col));
      if (count == 0) {
        EXPECT_EQ(c.at(row, col, 0), Value());
        continue;
      }
      EXPECT_EQ(c.at(row, col, 0), Value::number(sum));
      EXPECT_EQ(c.at(row, col, 1), Value::number(count));
    }
  }
}

TEST(PivotCompute, ItemsMergeAndSort) {
  model::PivotTable pivot = pivot_over("A1:B6", {"Region"});
  add_value(pivot, "Amount", PivotFunc::Sum);
  const Rows rows = {{"Region", "Amount"}, {"North", 1}, {nullptr, 2}, {"NORTH", 3}, {"east", 4}, {5, 5}};
  Computed c = compute_rows(rows, pivot);
  EXPECT_EQ(child_labels(c.summary.rows, 0), (std::vector<std::string>{"5", "east", "North", "(blank)"}));
  EXPECT_EQ(c.at({"North"}), Value::number(4));
  EXPECT_EQ(c.at({}), Value::number(15));

  pivot.rows[0].sort = model::PivotSort::Desc;
  c = compute_rows(rows, pivot);
  EXPECT_EQ(child_labels(c.summary.rows, 0), (std::vector<std::string>{"(blank)", "North", "east", "5"}));
  pivot.rows[0].sort = model::PivotSort::None;
  c = compute_rows(rows, pivot);
  EXPECT_EQ(child_labels(c.summary.rows, 0), (std::vector<std::string>{"North", "(blank)", "east", "5"}));
}

TEST(PivotCompute, FieldsThatMatchNothingAreLeftOut) {
  model::PivotTable pivot = pivot_over("A1:B3", {"nowhere", "region"}, {"nothing"});
  add_value(pivot, "Missing", PivotFunc::Sum);
  add_value(pivot, "AMOUNT", PivotFunc::Sum);
  const Computed c = compute_rows({{"Region", "Amount"}, {"East", 1}, {"West", 2}}, pivot);
  ASSERT_EQ(c.summary.rows.fields.size(), 1u);
  EXPECT_TRUE(c.summary.columns.fields.empty());
  ASSERT_EQ(c.summary.values.size(), 1u);
  EXPECT_EQ(c.at({"West"}), Value::number(2));

  // With nothing resolved no record lands in any cell.
  const Computed empty = compute_rows({{"Region", "Amount"}, {"East", 1}}, pivot_over("A1:B2", {"nowhere"}));
  EXPECT_EQ(empty.summary.cells.size(), 0u);
}

TEST(PivotCompute, Filters) {
  const Rows rows = {{"Region", "When", "Amount"}, {"East", 44931, 1}, {"West", 44967, 2},
                     {"East", 45383, 4},           {nullptr, 45296, 8}};
  model::PivotTable pivot = pivot_over("A1:C5", {"When"});
  pivot.rows[0].date_group = model::DateGroup::Quarters;
  add_value(pivot, "Amount", PivotFunc::Sum);
  pivot.filters.push_back({"region", std::vector<std::string>{"EAST", "(blank)"}});  // a page filter
  pivot.filters.push_back({"When", std::vector<std::string>{"qtr1"}});  // grouped as its row field
  Computed c = compute_rows(rows, pivot);
  ASSERT_EQ(c.summary.page_filters, (std::vector<std::size_t>{0}));
  EXPECT_EQ(child_labels(c.summary.rows, 0), (std::vector<std::string>{"Qtr1"}));
  EXPECT_EQ(c.at({}), Value::number(9));  // 1 + 8; West and Qtr2 are out

  pivot.filters[0].selected = std::vector<std::string>{};
  c = compute_rows(rows, pivot);
  EXPECT_EQ(c.summary.cells.size(), 0u);
  EXPECT_TRUE(c.summary.rows.nodes[0].children.empty());
}

TEST(PivotCompute, ShowValuesAs) {
  // Two row levels (Year, Region) and one column field (Kind).
  const Rows rows = {{"Year", "Region", "Kind", "V"}, {2023, "East", "a", 5}, {2023, "West", "a", 7},
                     {2023, "North", "a", 7},        {2023, "South", "a", 3}, {2024, "East", "a", 1},
                     {2024, "West", "b", 2},         {2025, "East", "a", 10}, {2025, "Zero", "z", 0}};
  model::PivotTable pivot = pivot_over("A1:D9", {"Year", "Region"}, {"Kind"});
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::Rank);
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::RunningTotal);
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::PercentOfRowTotal);
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::PercentOfGrandTotal);
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::PercentOfColumnTotal);
  const Computed c = compute_rows(rows, pivot);

  const char* regions[] = {"East", "West", "North", "South"};
  const double ranks[] = {3, 1, 1, 4};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(regions[i]);
    EXPECT_EQ(c.at({"2023", regions[i]}, {}, 0), Value::number(ranks[i]));
  }
  EXPECT_EQ(c.at({}, {}, 0), Value());  // the grand total has no rank

  // Running totals follow the outer field for the same inner item; totals stay as they are.
  EXPECT_EQ(c.at({"2023", "East"}, {}, 1), Value::number(5));
  EXPECT_EQ(c.at({"2024", "East"}, {}, 1), Value::number(6));
  EXPECT_EQ(c.at({"2025", "East"}, {}, 1), Value::number(16));
  EXPECT_EQ(c.at({"2024", "West"}, {}, 1), Value::number(9));
  EXPECT_EQ(c.at({"2024"}, {}, 1), Value::number(25));
  EXPECT_EQ(c.at({}, {}, 1), Value::number(35));

  EXPECT_EQ(c.at({"2025", "Zero"}, {"z"}, 2), kDiv0);  // its row total is 0
  EXPECT_EQ(c.at({"2024"}, {"b"}, 2), Value::number(2.0 / 3));
  EXPECT_EQ(c.at({"2024"}, {"b"}, 3), Value::number(2.0 / 35));
  EXPECT_EQ(c.at({"2024"}, {"a"}, 4), Value::number(1.0 / 33));
  EXPECT_EQ(c.at({"2024"}, {"z"}, 2), Value());  // no record there: no cell
}

TEST(PivotCompute, PercentOfAnErrorTotalIsThatError) {
  model::PivotTable pivot = pivot_over("A1:C3", {"G"}, {"K"});
  add_value(pivot, "V", PivotFunc::Sum, ShowAs::PercentOfRowTotal);
  Rows rows = {{"G", "K", "V"}, {"g", "a", 1}, {"g", "b", 2}};
  rows[2][2] = In(kNA);
  const Computed c = compute_rows(rows, pivot);
  EXPECT_EQ(c.at({"g"}, {"a"}), kNA);
}

TEST(PivotCompute, ValueFormats) {
  struct Case {
    PivotFunc func;
    ShowAs show_as;
    std::optional<std::string> own;
    bool calculated;
    std::optional<std::string_view> column;
    std::optional<std::string> expected;
  };
  const Case kCases[] = {
      {PivotFunc::Sum, ShowAs::PercentOfRowTotal, std::nullopt, false, "$#,##0", "0.00%"},
      {PivotFunc::Sum, ShowAs::PercentOfRowTotal, "0%", false, "$#,##0", "0%"},
      {PivotFunc::Sum, ShowAs::Rank, std::nullopt, false, "$#,##0", std::nullopt},
      {PivotFunc::Count, ShowAs::Normal, std::nullopt, false, "$#,##0", std::nullopt},
      {PivotFunc::Sum, ShowAs::Normal, std::nullopt, true, std::nullopt, std::nullopt},
      {PivotFunc::Sum, ShowAs::Normal, std::nullopt, false, "General", std::nullopt},
      {PivotFunc::Average, ShowAs::RunningTotal, std::nullopt, false, "$#,##0", "$#,##0"},
      {PivotFunc::Count, ShowAs::Normal, "", false, "$#,##0", ""},
  };
  for (const Case& c : kCases) {
    model::PivotValue field{"V", c.func, "V", c.show_as, c.own};
    EXPECT_EQ(value_field_format(field, c.calculated, c.column), c.expected);
  }
}

TEST(PivotCompute, Limits) {
  Rows rows(2);
  for (int i = 0; i < 257; ++i) {
    rows[0].push_back(("F" + std::to_string(i)).c_str());
    rows[1].push_back(i);
  }
  model::PivotTable pivot = pivot_over("A1:IW2", {});
  for (int i = 0; i < 32; ++i) pivot.rows.push_back({"F" + std::to_string(i)});
  model::Workbook book = book_of(rows);
  EXPECT_TRUE(summarize(book, pivot, 0));
  pivot.columns.push_back({"F40"});
  auto failed = summarize(book, pivot, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "A PivotTable can have at most 32 row and column fields.");

  pivot.rows.clear();
  pivot.columns.clear();
  for (int i = 0; i < 257; ++i) add_value(pivot, "F" + std::to_string(i), PivotFunc::Sum);
  failed = summarize(book, pivot, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "A PivotTable can have at most 256 value fields.");
  pivot.values.pop_back();
  EXPECT_TRUE(summarize(book, pivot, 0));

  auto unreadable = summarize(book, pivot_over("Nowhere!A1:B2", {}), 0);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().message, "The reference isn't valid.");
}

TEST(PivotCompute, ColumnsMustFitTheSheet) {
  // 16,384 column items and the grand-total column reach 16,385 report columns.
  Rows rows = {{"K", "V"}};
  for (int i = 0; i < 16'384; ++i) rows.push_back({i, 1});
  model::Workbook book = book_of(rows);
  model::PivotTable pivot = pivot_over("A1:B16385", {}, {"K"});
  add_value(pivot, "V", PivotFunc::Sum);
  auto failed = summarize(book, pivot, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kReportTooWide);
  pivot.grand_totals_rows = false;
  EXPECT_TRUE(summarize(book, pivot, 0));

  // A collapsed outer item counts as one column however many items lie below it.
  Rows nested = {{"Outer", "K", "V"}};
  for (int i = 0; i < 16'384; ++i) nested.push_back({"all", i, 1});
  model::Workbook nested_book = book_of(nested);
  model::PivotTable collapsed = pivot_over("A1:C16385", {}, {"Outer", "K"});
  add_value(collapsed, "V", PivotFunc::Sum);
  collapsed.columns[0].collapsed_items = {"ALL"};
  EXPECT_TRUE(summarize(nested_book, collapsed, 0));
}

TEST(PivotCompute, CellMapIsBounded) {
  // Sixteen row fields whose items are new in every record and sixteen constant column
  // fields: each record adds 16 x 17 cells, so 18,383 records pass 5,000,000.
  constexpr std::uint32_t kRecords = 18'400;
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  model::PivotTable pivot = pivot_over("A1:AF" + std::to_string(kRecords + 1), {});
  for (std::uint32_t col = 0; col < 32; ++col) {
    const std::string name = (col < 16 ? "R" : "C") + std::to_string(col);
    sheet.cells.append(0, col, model::Cell{Value::text_from_str(name)});
    (col < 16 ? pivot.rows : pivot.columns).push_back({name});
  }
  for (std::uint32_t row = 1; row <= kRecords; ++row) {
    for (std::uint32_t col = 0; col < 32; ++col) sheet.cells.append(row, col, model::Cell{Value::number(col < 16 ? row : 0)});
  }
  auto failed = summarize(book, pivot, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kTooManyReportCells);
}

TEST(PivotCompute, CalculatedValueFields) {
  Rows rows = {{"G", "Price", "Qty"}, {"a", 2, 3}, {"a", 4, 5}, {"b", 1, 0}, {"c", 1, 1}};
  rows[4][1] = In(kNA);
  model::PivotTable pivot = pivot_over("A1:C5", {"G"});
  pivot.calculated_fields = {{"Revenue", "=Price*Qty"}, {"PerUnit", "=Price/Qty"}, {"Lost", "=Gone*2"}};
  add_value(pivot, " revenue ", PivotFunc::Average);  // its function plays no part
  add_value(pivot, "PerUnit", PivotFunc::Sum);
  add_value(pivot, "Lost", PivotFunc::Sum);
  const Computed c = compute_rows(rows, pivot);
  ASSERT_EQ(c.summary.values.size(), 3u);
  EXPECT_EQ(c.summary.extra_columns, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(c.at({"a"}, {}, 0), Value::number(48));  // (2 + 4) x (3 + 5)
  EXPECT_EQ(c.at({"c"}, {}, 0), kNA);
  EXPECT_EQ(c.at({"b"}, {}, 1), kDiv0);  // only where the divisor sums to 0
  EXPECT_EQ(c.at({"a"}, {}, 1), Value::number(6.0 / 8));
  EXPECT_EQ(c.at({"a"}, {}, 2), Value::error(CellError::Name));  // names no field
  EXPECT_EQ(c.summary.values[0].number_format, std::nullopt);
}

TEST(PivotCompute, RenamedHeaderTurnsACalculatedFieldIntoName) {
  model::Workbook book = book_of({{"G", "Sales"}, {"a", 2}});
  model::PivotTable pivot = pivot_over("A1:B2", {"G"});
  pivot.calculated_fields = {{"Double", "=Sales*2"}};
  add_value(pivot, "Double", PivotFunc::Sum);
  auto before = summarize(book, pivot, 0);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->cell_value(book, 0, 0, 0), Value::number(4));
  model::sheet_make_mut(book.sheets[0]).put_value(0, 1, Value::text_from_str("Revenue"));
  auto after = summarize(book, pivot, 0);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->cell_value(book, 0, 0, 0), Value::error(CellError::Name));
}

TEST(PivotCompute, ValuesLevelPosition) {
  model::PivotTable pivot = pivot_over("A1:C2", {"A", "missing", "B"});
  add_value(pivot, "C", PivotFunc::Sum);
  add_value(pivot, "C", PivotFunc::Count);
  pivot.values_on_rows = true;
  pivot.values_position = 2;  // after A and the field that does not resolve
  model::Workbook book = book_of({{"A", "B", "C"}, {"x", "y", 1}});
  auto summary = summarize(book, pivot, 0);
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->values_on_rows);
  EXPECT_EQ(summary->values_position, 1u);
  EXPECT_EQ(summary->row_levels, 3u);
  pivot.values.pop_back();  // one value field keeps the values among the columns
  summary = summarize(book, pivot, 0);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->values_on_rows);
  EXPECT_EQ(summary->row_levels, 2u);
}

}  // namespace
}  // namespace tabulon::engine::pivot

namespace tabulon::engine::pivot {
namespace {

// A long source is read in pieces, each of which numbers the values it meets so that the
// summary finds a value met before by its number: the report is the one the cell-by-cell
// read of the same cells gives (a spilled value elsewhere on the sheet forces that read),
// with items named as first met though their texts differ in case or are copies apart, and
// a filter, a sort left to first-met order, zero and minus zero among the numbers.
TEST(PivotCompute, LongSourceReadInPiecesGivesTheSameReport) {
  const char* const regions[] = {"North", "NORTH", "south", "South", "East", "north"};
  const char* const products[] = {"apples", "Pears", "PEARS", "plums"};
  std::vector<Value> region_values, product_values;
  for (const char* text : regions) region_values.push_back(Value::text_from_str(text));
  for (const char* text : products) product_values.push_back(Value::text_from_str(text));
  model::Workbook book = book_of({{"Region", "Product", "Units", "Amount"}});
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t row = 1; row <= 40'000; ++row) {
    // Every tenth row's region is a copy of its own; the rest share one value per text.
    sheet.put_value(row, 0, row % 10 == 0 ? Value::text_from_str(regions[row % 6]) : region_values[(row * 7) % 6]);
    sheet.put_value(row, 1, product_values[(row / 3) % 4]);
    const double units = static_cast<double>(row % 5) - 2;
    sheet.put_value(row, 2, Value::number(units == 0 && row % 2 ? -0.0 : units));
    sheet.put_value(row, 3, Value::number(static_cast<double>(row % 101) / 4));
  }
  model::PivotTable pivot = pivot_over("A1:D40001", {"Region", "Units"}, {"Product"});
  pivot.rows[1].sort = model::PivotSort::None;
  pivot.filters.push_back({"Product", std::vector<std::string>{"Apples", "pears"}});
  pivot.values.push_back({"Amount", PivotFunc::Sum, "Sum of Amount"});
  pivot.values.push_back({"Amount", PivotFunc::Count, "Count of Amount"});
  const auto in_pieces = compute(book, pivot, 0);
  ASSERT_TRUE(in_pieces) << in_pieces.error().message;
  sheet.spilled_values[{0, 30}] = Value::number(1);
  const auto by_cell = compute(book, pivot, 0);
  ASSERT_TRUE(by_cell) << by_cell.error().message;
  ASSERT_EQ(in_pieces->rows.size(), by_cell->rows.size());
  EXPECT_GT(in_pieces->rows.size(), 10u);
  for (std::size_t r = 0; r < by_cell->rows.size(); ++r) {
    for (std::size_t c = 0; c < by_cell->rows[r].size(); ++c) {
      EXPECT_EQ(in_pieces->rows[r][c].value, by_cell->rows[r][c].value) << r << "," << c;
    }
  }
  EXPECT_EQ(in_pieces->rows[1][1].value, Value::text_from_str("apples"));
}

// Records alike in every row, column and filter field are added where the first of them
// went, which their piece knows by numbering the fields' values: a text by its bytes (copies
// of one text apart), each blank alike, an error never. Sums, counts of a row field, a
// filter leaving out a blank, and the records counted come out as the cell-by-cell read's.
TEST(PivotCompute, RecordsAlikeInTheirFieldsAddUpAsTheCellByCellReadDoes) {
  const Value north = Value::text_from_str("North");
  const Value south = Value::text_from_str("south");
  model::Workbook book = book_of({{"Region", "Shelf", "Amount"}});
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t row = 1; row <= 50'000; ++row) {
    // Region: a shared text, a copy of it, a blank, another text, an error.
    const Value regions[] = {north, Value::text_from_str("North"), Value(), south, kNA};
    if (const Value& region = regions[(row * 3) % 5]; !region.is_empty()) sheet.put_value(row, 0, region);
    if (row % 7 != 0) sheet.put_value(row, 1, Value::number(static_cast<double>(row % 4)));
    if (row % 11 != 0) sheet.put_value(row, 2, Value::number(static_cast<double>(row % 13) / 8));
  }
  model::PivotTable pivot = pivot_over("A1:C50001", {"Region"}, {"Shelf"});
  pivot.filters.push_back({"Shelf", std::vector<std::string>{"0", "1", "3"}});
  add_value(pivot, "Amount", PivotFunc::Sum);
  add_value(pivot, "Region", PivotFunc::Count);
  const auto in_pieces = summarize(book, pivot, 0);
  const auto report_in_pieces = compute(book, pivot, 0);
  ASSERT_TRUE(in_pieces && report_in_pieces);
  sheet.spilled_values[{0, 30}] = Value::number(1);
  const auto by_cell = summarize(book, pivot, 0);
  const auto report_by_cell = compute(book, pivot, 0);
  ASSERT_TRUE(by_cell && report_by_cell);
  EXPECT_EQ(in_pieces->records, by_cell->records);
  ASSERT_EQ(report_in_pieces->rows.size(), report_by_cell->rows.size());
  EXPECT_EQ(report_in_pieces->rows.size(), 8u);  // the filter, a blank, two header rows, three regions, the total
  for (std::size_t r = 0; r < report_by_cell->rows.size(); ++r) {
    ASSERT_EQ(report_in_pieces->rows[r].size(), report_by_cell->rows[r].size()) << r;
    for (std::size_t c = 0; c < report_by_cell->rows[r].size(); ++c) {
      EXPECT_EQ(report_in_pieces->rows[r][c].value, report_by_cell->rows[r][c].value) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace tabulon::engine::pivot
