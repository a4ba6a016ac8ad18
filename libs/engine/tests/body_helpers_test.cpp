/*
 * Checks small engine helpers directly, without running a command: ink hit distance, name lookups
 * in pivot lists, adding a sheet to bare references, and overlap of line spans. Each test gives a
 * helper plain values at and just past the edge of its rule. The tests share no state.
 */
#include "helpers/body_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tabulon/formula/parser.hpp"

namespace tabulon::engine {
namespace {

// The reach is 0.15 of the smaller side: 0.15 x 20 = 3.0 here, and the comparison is strict, so
// 2.9 is near and 3.0 is not.
TEST(InkProximity, ThresholdFromTheSmallerSide) {
  const std::vector<InkPoint> near{{2.9f, 0}};
  const std::vector<InkPoint> at_threshold{{3.0f, 0}};
  EXPECT_TRUE(ink_any_point_near(near, 0, 0, 40, 20));
  EXPECT_FALSE(ink_any_point_near(at_threshold, 0, 0, 40, 20));
  EXPECT_FALSE(ink_any_point_near({}, 0, 0, 40, 20));
  EXPECT_TRUE(ink_any_point_near(std::vector<InkPoint>{{1.1f, 0}}, 0, 0, 0, 0));   // floor 8 x 0.15
  // The smaller side, 4, is raised to the floor of 8, giving 1.2.
  EXPECT_FALSE(ink_any_point_near(std::vector<InkPoint>{{1.3f, 0}}, 0, 0, 4, 100));
  EXPECT_TRUE(ink_any_point_near(std::vector<InkPoint>{{7.4f, 0}}, 0, 0, NAN, 50));  // NaN side ignored
  EXPECT_FALSE(ink_any_point_near(std::vector<InkPoint>{{NAN, 0}}, 0, 0, 40, 20));
}

TEST(PivotLookups, AsciiCaseOnlyAndFirstMatch) {
  std::vector<model::PivotValue> values(2);
  values[0].name = "Count of Region";
  values[0].source_col = "Region";
  values[1].name = "Sum of Sales";
  values[1].source_col = "Revenue";
  EXPECT_EQ(position_named_ignore_case(values, "sum of SALES"), 1u);
  EXPECT_EQ(position_named_ignore_case({}, "x"), std::nullopt);
  EXPECT_TRUE(any_string_eq_ignore_case(values, "REVENUE"));
  EXPECT_FALSE(any_string_eq_ignore_case(values, "Sum of Sales"));  // names are not source columns
  EXPECT_FALSE(any_string_eq_ignore_case(values, "Region "));

  // The first name differs from its lookup in a non-ASCII letter, so it isn't folded. The other
  // two differ only in case, and the earlier one wins.
  std::vector<model::PivotField> fields(3);
  fields[0].source_col = "\xC3\x84RA";
  fields[1].source_col = "abcdefghijklmnopqrst";
  fields[2].source_col = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(find_named_ignore_case(fields, "\xC3\xA4ra"), nullptr);
  EXPECT_EQ(find_named_ignore_case(fields, "abcdefghijklmnoPqrst"), &fields[1]);
  std::vector<model::PivotFilter> filters(1);
  filters[0].source_col = "Sales";
  EXPECT_TRUE(any_named_ignore_case(filters, "SALES"));
  EXPECT_FALSE(any_named_ignore_case(filters, "Sale"));
  EXPECT_EQ(default_axis_title(), "Axis Title");
}

TEST(QualifySheetless, OnlyReferencesWithoutASheet) {
  auto tree = formula::formula_parse("SUM(A1:B2)+Other!C3+Jan:Mar!D4+Name1", formula::ParseOptions::English);
  ASSERT_TRUE(tree.has_value());
  // Name1 stays bare because it is a name and not a cell reference.
  formula::Expr out = std::move(*tree).rewrite(
      [](formula::Expr&& node) { return qualify_sheetless_reference("Data", std::move(node)); });
  EXPECT_EQ(out.to_text(), "SUM(Data!A1:B2)+Other!C3+Jan:Mar!D4+Name1");
}

TEST(OutlinePredicates, SpansAndTheLastLine) {
  const LineSpan span{5, 7};
  EXPECT_TRUE(outline_group_overlaps_span(span, 0, 5));
  EXPECT_TRUE(outline_group_overlaps_span(span, 7, 9));
  EXPECT_FALSE(outline_group_overlaps_span(span, 0, 4));
  EXPECT_FALSE(outline_group_overlaps_span(span, 8, 9));
  EXPECT_TRUE(line_after_group_in_span({5, 5}, 2, 4));
  EXPECT_FALSE(line_after_group_in_span({5, 5}, 2, 5));
  // The last line has no successor. Wrapping round to 0 would wrongly land inside this span.
  EXPECT_FALSE(line_after_group_in_span({0, 100}, 0, 4'294'967'295u));
  EXPECT_TRUE(line_after_group_in_span({0, 4'294'967'295u}, 0, 4'294'967'295u));
}

}  // namespace
}  // namespace tabulon::engine
