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
      {R"({"pivot":"Sales","width":5,"height":50000})", 10, 10'000, model::LegendPos::Bottom, true,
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

}  // namespace
}  // namespace tabulon::engine
