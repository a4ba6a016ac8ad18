// What insert.pivotChart stores beyond what a script can see: the chart's size held to its
// bounds, legend and gridlines by kind, its anchor mode and its binding text, which quotes a
// sheet name as references do.
#include <gtest/gtest.h>

#include "tabulon/engine/engine.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

void run(Engine& engine, std::string_view id, std::string_view params) {
  const auto result = engine.execute(id, JsonValue::parse(params));
  ASSERT_TRUE(result) << id << ": " << result.error().text();
}

Engine engine_with_report() {
  Engine engine = testing::engine_with_workbook();
  run(engine, "sheet.rename", R"({"name":"It's"})");
  run(engine, "range.setValues", R"({"range":"A1","values":[["Region","Sales"],["East",10],["West",20]]})");
  run(engine, "insert.pivotTable", R"({"source":"A1:B3","destination":"'It''s'!E1","name":"Sales","rows":"Region","values":"Sales"})");
  return engine;
}

TEST(PivotChart, StoresItsSizeLegendGridlinesAnchorAndBinding) {
  struct Case {
    const char* params;
    float width, height;
    model::LegendPos legend;
    bool gridlines;
    model::AnchorMode mode;
  };
  const Case cases[] = {
      {R"({"pivot":"Sales"})", 480, 288, model::LegendPos::Bottom, true, model::AnchorMode::MoveAndSize},
      {R"({"pivot":"'It''s'!$F$2","width":5,"height":50000})", 10, 10'000, model::LegendPos::Bottom, true,
       model::AnchorMode::MoveAndSize},
      {R"({"pivot":"Sales","type":"pie","width":300.5,"anchorMode":"absolute"})", 300.5f, 288, model::LegendPos::Right,
       false, model::AnchorMode::Absolute},
      {R"({"pivot":"Sales","type":"treemap","mode":"moveOnly"})", 480, 288, model::LegendPos::Bottom, false,
       model::AnchorMode::MoveOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    Engine engine = engine_with_report();
    run(engine, "insert.pivotChart", c.params);
    const model::Chart& chart = testing::active_doc(engine).workbook->sheets[0]->charts.back();
    EXPECT_EQ(chart.anchor.width, c.width);
    EXPECT_EQ(chart.anchor.height, c.height);
    EXPECT_EQ(chart.legend, c.legend);
    EXPECT_EQ(chart.gridlines, c.gridlines);
    EXPECT_EQ(chart.anchor.mode, c.mode);
    EXPECT_EQ(chart.anchor.cell, (core::CellRef{0, 7}));  // report E1:F4, two columns right
    EXPECT_FALSE(chart.data_labels);
    EXPECT_EQ(chart.style, 1u);
    EXPECT_EQ(chart.pivot, "'It''s'!Sales");
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].values, "'It''s'!$F$2:$F$3");
    EXPECT_EQ(chart.series[0].categories, "'It''s'!$E$2:$E$3");
  }
}

// The binding is by name: deleting the first of two PivotTables on a sheet leaves the second
// one's chart bound, so it still follows its report.
TEST(PivotChart, StaysBoundWhenAnEarlierPivotTableIsDeleted) {
  Engine engine = engine_with_report();
  run(engine, "insert.pivotTable", R"({"source":"A1:B3","destination":"'It''s'!E10","name":"Other","rows":"Region","values":"Sales"})");
  run(engine, "insert.pivotChart", R"({"pivot":"Other"})");
  run(engine, "pivot.delete", R"({"pivot":"Sales"})");
  run(engine, "pivot.addField", R"({"pivot":"Other","field":"Sales","area":"values"})");
  const model::Sheet& sheet = *testing::active_doc(engine).workbook->sheets[0];
  ASSERT_EQ(sheet.pivots.size(), 1u);
  ASSERT_EQ(sheet.charts.size(), 1u);
  EXPECT_EQ(sheet.charts[0].pivot, "'It''s'!Other");
  EXPECT_EQ(sheet.charts[0].series.size(), 2u);
}

// A record as a file may hold it: never written, subtotals off with their place still set, a
// value field with an empty caption.
TEST(PivotDescription, ReadsTheRecordAsItIs) {
  Engine engine = testing::engine_with_workbook();
  run(engine, "range.setValues", R"({"range":"A1","values":[["Region","Sales"],["East",10]]})");
  {
    Document& doc = testing::active_doc(engine);
    model::Workbook book = *doc.workbook;
    model::PivotTable pivot;
    pivot.id = 9;
    pivot.name = "Loaded";
    pivot.source = "Sheet1!A1:B2";
    pivot.anchor = {4, 3};
    pivot.subtotals = false;
    pivot.rows.push_back({.source_col = "Region", .sort = model::PivotSort::Desc, .date_group = model::DateGroup::Days});
    pivot.values.push_back({.source_col = "Sales", .func = model::PivotFunc::StdDevP, .name = "",
                            .show_as = model::ShowAs::PercentOfRowTotal, .number_format = "0.0"});
    model::sheet_make_mut(book.sheets[0]).pivots.push_back(pivot);
    doc.workbook = WorkbookPtr(std::move(book));
  }
  const auto listed = engine.execute("pivot.list", JsonValue::object());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  const JsonValue& d = (*listed)[0];
  EXPECT_TRUE(d["range"].is_null());
  EXPECT_EQ(d["anchor"], "D5");
  EXPECT_EQ(d["subtotals"], "none");
  EXPECT_EQ(d["rows"], JsonValue::parse(R"([{"field":"Region","sort":"desc","group":"days","collapsed":[]}])"));
  EXPECT_EQ(d["values"], JsonValue::parse(
                             R"([{"field":"Sales","func":"stdDevP","name":"","showAs":"percentOfRowTotal","numberFormat":"0.0"}])"));
}

}  // namespace
}  // namespace tabulon::engine
