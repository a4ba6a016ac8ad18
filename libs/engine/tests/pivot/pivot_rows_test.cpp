// The JSON rows that describe a PivotTable's fields: areas, flags, samples, field settings
// and filters, with members in key order.
#include <gtest/gtest.h>

#include "cmd/pivot/pivot_rows.hpp"
#include "pivot/pivot_fixture.hpp"

namespace tabulon::engine::pivot {
namespace {

using testing::book_of;

TEST(PivotRows, SourceFieldAreasAndSamples) {
  // Region holds East twice and Amount holds three distinct numbers, so the rows below show that
  // samples are distinct, sorted and written as texts: West, East, East becomes "East","West".
  const model::Workbook book =
      book_of({{"Region", "Amount", "Note"}, {"West", 1, "x"}, {"East", 2, nullptr}, {"East", 3, "y"}});
  auto source = read_source(book, "A1:C4", 0);
  ASSERT_TRUE(source);
  model::PivotTable pivot;
  // Axis entries name their fields in other letter cases than the header `Region`, and both must
  // still count as areas of that one field.
  pivot.rows.push_back({"REGION"});
  pivot.values.push_back({"region", model::PivotFunc::Count, "Count"});
  // Region already stands in rows and values, so this filter adds no "filters" area and its row
  // says `report` false. Note is on no axis, so its filter makes it a report filter.
  pivot.filters.push_back({"Region", std::nullopt});
  pivot.filters.push_back({"Note", std::nullopt});
  EXPECT_EQ(source_field_row(book, pivot, *source, 0).dump(),
            R"({"area":["rows","values"],"date":false,"name":"Region","numeric":false,"samples":["East","West"]})");
  EXPECT_EQ(source_field_row(book, pivot, *source, 1).dump(),
            R"({"area":[],"date":false,"name":"Amount","numeric":true,"samples":["1","2","3"]})");
  EXPECT_EQ(source_field_row(book, pivot, *source, 2)["area"].dump(), R"(["filters"])");
  EXPECT_EQ(filter_field_row(pivot, pivot.filters[0]).dump(), R"({"field":"Region","report":false,"selected":null})");
  // A selection that is absent prints as null; a list that is present prints as an array.
  EXPECT_EQ(filter_field_row(pivot, {"Note", std::vector<std::string>{"x"}}).dump(),
            R"({"field":"Note","report":true,"selected":["x"]})");
}

TEST(PivotRows, FieldSettings) {
  model::PivotField field{"Date", model::PivotSort::Desc, model::DateGroup::Quarters, {"Q1"}};
  EXPECT_EQ(axis_field_row(field).dump(), R"({"collapsed":["Q1"],"field":"Date","group":"quarters","sort":"desc"})");
  model::PivotValue value{"Amount", model::PivotFunc::CountNumbers, "Numbers", model::ShowAs::PercentOfRowTotal,
                          std::nullopt};
  EXPECT_EQ(value_field_row(value).dump(),
            R"({"field":"Amount","func":"countNumbers","name":"Numbers","numberFormat":null,"showAs":"percentOfRowTotal"})");
  // Once the optional number format is set, the same row carries its text where it had null.
  value.number_format = "0.0%";
  EXPECT_EQ(value_field_row(value)["numberFormat"], "0.0%");
  EXPECT_EQ(calc_field_row({"Margin", "=Sales-Cost"}).dump(), R"({"formula":"=Sales-Cost","name":"Margin"})");
}

}  // namespace
}  // namespace tabulon::engine::pivot
