// The list operations the pivot commands share.
#include <gtest/gtest.h>

#include "cmd/pivot/pivot_lists.hpp"

namespace tabulon::engine::pivot {
namespace {

// Matching against the source headers ignores ASCII case, so both Sales and sales survive under
// the header SALES. The dropped list gets one entry per removed field, in call order and with
// repeats: Gone twice from the values, then Lost from the filters.
TEST(PivotLists, ChangeOfSourceDropsWhatIsGone) {
  model::PivotTable pivot;
  pivot.values = {{"Sales"}, {"Gone"}, {"sales"}, {"Gone"}};
  pivot.filters = {{"Region"}, {"Lost", std::vector<std::string>{"x"}}};
  const std::vector<std::string> headers = {"SALES", "Region"};
  std::vector<std::string> dropped;
  retain_pivot_values_in_source(pivot, headers, dropped);
  retain_pivot_filters_in_source(pivot, headers, dropped);
  ASSERT_EQ(pivot.values.size(), 2u);
  EXPECT_EQ(pivot.values[1].source_col, "sales");
  ASSERT_EQ(pivot.filters.size(), 1u);
  EXPECT_EQ(dropped, (std::vector<std::string>{"Gone", "Gone", "Lost"}));
  // A trailing space or another letter beyond ASCII is no match.
  dropped.clear();
  // A failed lookup appends the name that was sought, not the header it was compared with, so
  // Sales comes back without the trailing space.
  EXPECT_FALSE(header_list_contains_ci(std::vector<std::string>{"Sales "}, "Sales", dropped));
  EXPECT_EQ(dropped, (std::vector<std::string>{"Sales"}));
}

TEST(PivotLists, FilterEntriesOfAField) {
  model::PivotTable pivot;
  // REGION matches the first two entries whatever their case, but only the one without a selection
  // goes. The later removal by name takes the selected one too.
  pivot.filters = {{"Region"}, {"region", std::vector<std::string>{"East"}}, {"Other"}};
  retain_area_fields_not_named(pivot, "REGION");  // the one with a selection stays
  ASSERT_EQ(pivot.filters.size(), 2u);
  EXPECT_TRUE(pivot.filters[0].selected);
  remove_pivot_field_named(pivot, "Region");
  ASSERT_EQ(pivot.filters.size(), 1u);
  EXPECT_EQ(pivot.filters[0].source_col, "Other");

  pivot.values = {{"Margin"}, {"Sales"}, {"margin"}};
  remove_value_fields_named(pivot, "Margin");
  ASSERT_EQ(pivot.values.size(), 1u);
  EXPECT_EQ(pivot.values[0].source_col, "Sales");
}

TEST(PivotLists, SelectionTextsAndColumnPicks) {
  EXPECT_EQ(collect_filter_item_labels(JsonValue::parse(R"([null, 5, "East", true, 2.5])")),
            (std::vector<std::string>{"(blank)", "5", "East", "true", "2.5"}));
  // A JSON value that is not an array yields an empty list, not a list of one.
  EXPECT_TRUE(collect_filter_item_labels(JsonValue("East")).empty());

  PivotSource source;
  // Column 2 is both numeric and a date, and the date wins: it is left out of the value columns,
  // leaving 0 and 3.
  source.numeric = {true, false, true, true};
  source.dates = {false, false, true, false};
  EXPECT_EQ(collect_value_columns(source), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(collect_date_columns(source), (std::vector<std::size_t>{2}));

  // The result is sorted by sheet and then row as well as freed of repeats, so five pairs become
  // three.
  std::vector<std::pair<std::size_t, std::uint32_t>> rows = {{1, 4}, {0, 9}, {1, 4}, {0, 9}, {0, 2}};
  dedup_sheet_row_pairs(rows);
  EXPECT_EQ(rows, (std::vector<std::pair<std::size_t, std::uint32_t>>{{0, 2}, {0, 9}, {1, 4}}));
}

}  // namespace
}  // namespace tabulon::engine::pivot
