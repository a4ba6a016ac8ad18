// The record edits of the field commands where scripts cannot see them: the Σ Values position
// kept beside its neighbours, sort orders and item selections travelling with a field, and
// a report filter kept apart from a same-named row field's item filter.
#include <gtest/gtest.h>

#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_source.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "pivot/pivot_fixture.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::pivot {
namespace {

using model::PivotField;
using model::PivotFilter;
using model::PivotSort;
using model::PivotTable;

const std::vector<std::string> kHeaders = {"Region", "Rep", "Sales", "Date"};
const NumericTest kNumeric = [](std::size_t column) { return column >= 2; };

std::vector<std::string> names(const std::vector<PivotField>& fields) {
  std::vector<std::string> out;
  for (const PivotField& f : fields) out.push_back(f.source_col);
  return out;
}

// Rows Region, Rep with Σ Values between them.
PivotTable values_between() {
  PivotTable pivot;
  pivot.rows = {{"Region"}, {"Rep"}};
  pivot.values_on_rows = true;
  pivot.values_position = 1;
  return pivot;
}

TEST(PivotFields, ValuesPositionFollowsItsNeighbours) {
  struct Case {
    const char* what;
    std::function<void(PivotTable&)> edit;
    std::vector<std::string> rows;
    std::optional<std::size_t> position;
  };
  const auto place = [](std::string name, std::string_view area, std::optional<std::size_t> at) {
    return [=](PivotTable& p) { ASSERT_TRUE(place_field("t", p, kHeaders, kNumeric, name, area, {}, {}, at)); };
  };
  const auto take = [](std::string name, std::string_view area) {
    return [=](PivotTable& p) { ASSERT_TRUE(take_field("t", p, name, area)); };
  };
  const Case cases[] = {
      {"a field inserted before it", place("Date", "rows", 0), {"Date", "Region", "Rep"}, 2},
      {"a field inserted at it", place("Date", "rows", 1), {"Region", "Date", "Rep"}, 2},
      {"a field appended after it", place("Date", "rows", {}), {"Region", "Rep", "Date"}, 1},
      {"the field before it removed", take("region", "rows"), {"Rep"}, 0},
      {"the last field removed", take("Rep", "rows"), {"Region"}, std::nullopt},
      {"a row field moved to columns", place("Region", "columns", {}), {"Rep"}, 0},
      {"a row field moved to the front", place("Rep", "rows", 0), {"Rep", "Region"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PivotTable pivot = values_between();
    c.edit(pivot);
    EXPECT_EQ(names(pivot.rows), c.rows);
    EXPECT_EQ(pivot.values_position, c.position);
  }
}

TEST(PivotFields, AFieldPlacedAgainKeepsItsSettingsAndLosesItsFilters) {
  PivotTable pivot;
  pivot.rows = {{"Region"}, {"Rep", PivotSort::Desc, model::DateGroup::None, {"Ann"}}};
  pivot.filters = {{"Rep", std::vector<std::string>{"Ann"}}, {"Region", std::nullopt}};
  ASSERT_TRUE(place_field("t", pivot, kHeaders, kNumeric, "rep", "rows", {}, {}, 0));
  ASSERT_EQ(names(pivot.rows), (std::vector<std::string>{"Rep", "Region"}));
  EXPECT_EQ(pivot.rows[0].sort, PivotSort::Desc);
  EXPECT_EQ(pivot.rows[0].collapsed_items, std::vector<std::string>{"Ann"});
  EXPECT_EQ(pivot.filters, (std::vector<PivotFilter>{{"Region", std::nullopt}}));

  // To filters: out of the rows, a filter showing every item; a value field on it stays.
  pivot.values = {{"Rep", model::PivotFunc::Count, "Count of Rep"}};
  ASSERT_TRUE(place_field("t", pivot, kHeaders, kNumeric, "Rep", "filters", {}, {}, 0));
  EXPECT_EQ(names(pivot.rows), std::vector<std::string>{"Region"});
  EXPECT_EQ(pivot.filters.front(), (PivotFilter{"Rep", std::nullopt}));
  EXPECT_EQ(pivot.values.size(), 1u);
}

TEST(PivotFields, TakingAFieldTakesItsItemFilterButNeverAnAxisFieldsFilter) {
  PivotTable pivot;
  pivot.rows = {{"Region"}};
  pivot.filters = {{"Region", std::vector<std::string>{"East"}}, {"Rep", std::vector<std::string>{"Ann"}}};
  // Region's filter is an item filter of the row field, not a report filter.
  const auto refused = take_field("pivot.removeField", pivot, "Region", "filters");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "invalid parameters for `pivot.removeField`: `Region` isn't in the filters area");
  ASSERT_TRUE(take_field("t", pivot, "Region", "rows"));
  EXPECT_TRUE(pivot.rows.empty());
  EXPECT_EQ(pivot.filters, (std::vector<PivotFilter>{{"Rep", std::vector<std::string>{"Ann"}}}));
}

// A workbook whose PivotTable on Sheet1 has Region sorted descending and filtered to East,
// and a report filter on Rep showing only Ann.
Engine engine_with_filtered_pivot() {
  model::Workbook book = testing::book_of({{"Region", "Rep", "Sales", "Date"},
                                           {"East", "Ann", 10, 45000},
                                           {"West", "Bob", 20, 45100},
                                           {"East", "Cy", 30, 45200}});
  EXPECT_TRUE(book.insert_sheet(1, "Sheet1"));
  PivotTable pivot;
  pivot.id = 1;
  pivot.source = "Data!A1:D4";
  pivot.rows = {{"Region", PivotSort::Desc}};
  pivot.values = {{"Sales", model::PivotFunc::Sum, "Sum of Sales"}};
  pivot.filters = {{"Region", std::vector<std::string>{"East"}}, {"Rep", std::vector<std::string>{"Ann"}}};
  model::sheet_make_mut(book.sheets[1]).pivots.push_back(pivot);
  book.active_sheet = 1;
  Engine engine;
  engine.add_document(Document(std::move(book), std::nullopt, "Book1"));
  return engine;
}

const PivotTable& stored(const Engine& engine) { return engine.documents[engine.active].workbook->sheet(1)->pivots[0]; }

TEST(PivotFields, MovesKeepSortAndSelectionsWhereTheFieldStaysOnAnAxis) {
  Engine engine = engine_with_filtered_pivot();
  const auto move = [&](const char* params) { return engine.execute("pivot.moveField", JsonValue::parse(params)); };

  ASSERT_TRUE(move(R"({"field":"region","from":"rows","to":"columns"})"));
  ASSERT_EQ(stored(engine).columns.size(), 1u);
  EXPECT_EQ(stored(engine).columns[0].sort, PivotSort::Desc);
  EXPECT_EQ(stored(engine).filters.back(), (PivotFilter{"Region", std::vector<std::string>{"East"}}));

  // A report filter moved to the rows keeps its selection as an item filter.
  ASSERT_TRUE(move(R"({"field":"Rep","from":"filters","to":"rows"})"));
  EXPECT_EQ(names(stored(engine).rows), std::vector<std::string>{"Rep"});
  EXPECT_TRUE(std::ranges::count(stored(engine).filters, PivotFilter{"Rep", std::vector<std::string>{"Ann"}}) == 1);

  // To values the item filter goes; to filters the field shows every item.
  ASSERT_TRUE(move(R"({"field":"Region","from":"columns","to":"values"})"));
  EXPECT_TRUE(std::ranges::none_of(stored(engine).filters, [](const PivotFilter& f) { return f.source_col == "Region"; }));
  EXPECT_EQ(stored(engine).values.back().name, "Count of Region");
  ASSERT_TRUE(move(R"({"field":"Rep","from":"rows","to":"filters"})"));
  EXPECT_EQ(stored(engine).filters, (std::vector<PivotFilter>{{"Rep", std::nullopt}}));
}

}  // namespace
}  // namespace tabulon::engine::pivot

namespace tabulon::engine::pivot {
namespace {

// A column is numeric when it holds a number and nothing but numbers below the header (a
// formula's result, an array's first value), whatever the other columns or the cells beside
// the source hold; the source need not start in column A.
TEST(PivotFields, NumericColumnsAreJudgedByTheirOwnCells) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  const auto text = [](const char* s) { return core::Value::text_from_str(s); };
  const char* headers[] = {"Name", "Amount", "Mixed", "Blank", "Late"};
  for (std::uint32_t c = 0; c < 5; ++c) sheet.put_value(1, 2 + c, text(headers[c]));
  for (std::uint32_t r = 2; r <= 40; ++r) {
    if (r == 20) continue;  // a row blank across the source
    sheet.put_value(r, 2, text("n"));
    if (r % 7 != 0) sheet.put_value(r, 3, core::Value::number(r * 1.5));
    sheet.put_value(r, 4, r == 9 ? text("x") : core::Value::number(r));
    sheet.put_value(r, 6, r == 40 ? text("last") : core::Value::number(r));
  }
  // Around Amount, outside the source: a text above its header and below its end; inside it,
  // a cell with only a style, a formula's number and an array of numbers.
  sheet.put_value(0, 3, text("above"));
  sheet.put_value(41, 3, text("below"));
  model::Style bold;
  bold.font.bold = true;
  sheet.set_style_at(7, 3, book.styles.intern(bold));
  model::Cell formula = model::Cell::from_formula(model::Formula::parse("=1+1"));
  formula.value = core::Value::number(2);
  sheet.set_cell(14, 3, formula);
  sheet.put_value(21, 3, core::Value::from_array(core::Array::row_from_vec({core::Value::number(1), text("t")})));
  // Blank holds only formulas, whose results are numbers.
  sheet.set_cell(30, 5, formula);
  sheet.set_cell(31, 5, formula);
  auto fields = read_source_fields(book, "Sheet1!C2:G41", 0);
  ASSERT_TRUE(fields);
  const bool expected[] = {false, true, false, true, false};
  for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(column_is_numeric(book, *fields, c), expected[c]) << headers[c];
  EXPECT_FALSE(column_is_numeric(book, *fields, 5));
}

}  // namespace
}  // namespace tabulon::engine::pivot
