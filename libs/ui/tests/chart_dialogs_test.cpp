// Insert Chart with its choices and preview, and Select Data Source, driven headless as a user
// drives them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart_analysis_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "paint/painter.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// ---------------------------------------------------------------------------------------
// Insert Chart

TEST_F(ChartAnalysisDialogsTest, InsertChartOpensOnTheFirstChoiceAndTabsChooseTheirFirst) {
  sales_table();
  DialogState& d = open("recommendedCharts");
  ASSERT_TRUE(d.payload && d.payload->is_array() && !d.payload->empty());
  // Opening alone makes a choice: position 0 is selected and its type and subtype are already
  // copied from the payload into the fields, so OK has something to send before any click.
  EXPECT_EQ(d.selected, 0u);
  EXPECT_EQ(d.fields["type"], (*d.payload)[0]["type"]);
  EXPECT_EQ(d.fields["subtype"], (*d.payload)[0]["subtype"]);
  click("tab", "All Charts");
  EXPECT_EQ(app_.dialog->tab, "All Charts");
  EXPECT_EQ(app_.dialog->selected, 0u);
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"type", "column"}, {"subtype", ""}}));
  // All Charts offers twenty choices, yet one label is expected here: passing true narrows the
  // listing to the chosen item.
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"Clustered Column"});
  // Clicking the current tab keeps the choice made on it.
  click("list item", "Line with Markers");
  click("tab", "All Charts");
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"type", "line"}, {"subtype", "markers"}}));
  // Positions count from zero, so this is the eighth item. A reset by the second click on the tab
  // would have put it back to 0.
  EXPECT_EQ(app_.dialog->selected, 7u);
  // Back on the recommendations, the first is chosen again.
  click("tab", "Recommended Charts");
  EXPECT_EQ(app_.dialog->selected, 0u);
  EXPECT_EQ(app_.dialog->fields["type"], (*app_.dialog->payload)[0]["type"]);
}

TEST_F(ChartAnalysisDialogsTest, ChoosingByPositionStoresTheKindOnlyInsideTheList) {
  // The state is built by hand and never opened, so these checks reach the choice functions
  // without a window or recommendations made from a selection.
  DialogState all = DialogState::make("recommendedCharts", "Insert Chart", JsonValue::object());
  all.tab = "All Charts";
  choose_chart_choice(all, 3);
  EXPECT_EQ(all.selected, 3u);
  EXPECT_EQ(all.fields, (JsonValue{{"type", "bar"}, {"subtype", ""}}));
  // The list has twenty choices at positions 0 to 19, which makes 20 the first one past the end.
  // Such a call must change neither the position nor the fields, so both keep the values of choice
  // 3.
  choose_chart_choice(all, 20);
  EXPECT_EQ(all.selected, 3u);
  EXPECT_EQ(all.fields, (JsonValue{{"type", "bar"}, {"subtype", ""}}));
  EXPECT_EQ(chart_choices(all).size(), 20u);
  // Recommendations: none, or one whose type is missing.
  DialogState none = DialogState::make("recommendedCharts", "Insert Chart", JsonValue::object());
  none.payload = JsonValue::array();
  // Starting from 2 makes a wrong write visible: had the call on the empty list stored its
  // position, this would have become 0.
  none.selected = 2;
  choose_chart_choice(none, 0);
  EXPECT_EQ(none.selected, 2u);
  EXPECT_TRUE(none.fields.empty());
  none.payload = JsonValue("not a list");
  EXPECT_TRUE(chart_choices(none).empty());
  // The first entry has no type and a number as its subtype, and the second is not an object at
  // all. Choosing the first must still store strings for both fields, not a null or a number.
  none.payload = JsonValue::array({JsonValue{{"label", "Odd"}, {"subtype", 3}}, JsonValue(7)});
  choose_chart_choice(none, 0);
  EXPECT_EQ(none.fields, (JsonValue{{"type", ""}, {"subtype", ""}}));
  // An entry that is not an object still takes its place in the list, so positions in the choices
  // and in the payload stay in step.
  EXPECT_EQ(chart_choices(none)[1].label, "");
}

TEST(ChartKindGlyph, KindsGetTheirIconAndAnythingElseTheGenericOne) {
  // Several kinds share an icon, for example waterfall with column and radar with area. The match
  // is case sensitive: "column" gets its own icon, while "Column" falls through to the generic
  // one.
  const std::pair<const char*, IconKind> cases[] = {
      {"column", IconKind::ColumnChart}, {"waterfall", IconKind::ColumnChart}, {"radar", IconKind::LineChart},
      {"area", IconKind::LineChart},     {"doughnut", IconKind::PieChart},     {"bubble", IconKind::Scatter},
      {"Column", IconKind::Chart},       {"", IconKind::Chart},                {"stock", IconKind::Chart}};
  for (const auto& [kind, icon] : cases) EXPECT_EQ(chart_kind_glyph(kind), icon) << kind;
}

TEST_F(ChartAnalysisDialogsTest, ThePreviewPaintsTheSelectionsChartAndNothingWithoutData) {
  DialogState d = DialogState::make("recommendedCharts", "Insert Chart", {{"type", "column"}, {"subtype", ""}});
  const paint::RectF box{0.0f, 0.0f, 360.0f, 216.0f};
  paint::PaintList empty;
  paint::Painter blank(empty, box);
  // The workbook is still blank here. The return value and the list of shapes must agree: false
  // goes with nothing painted.
  EXPECT_FALSE(paint_chart_choice_preview(blank, box, app_.engine, d));
  EXPECT_TRUE(empty.shapes.empty());
  sales_table();
  // Each call paints into a list of its own, so shapes from one call cannot hide or fake the
  // result of another.
  paint::PaintList list;
  paint::Painter painter(list, box);
  EXPECT_TRUE(paint_chart_choice_preview(painter, box, app_.engine, d));
  EXPECT_FALSE(list.shapes.empty());
  // Cells that hold nothing chart nothing.
  run("selection.set", {{"range", "E1:F9"}});
  // E1:F9 lies beside the sales table in A1:B7, so the sheet has data but the selection does not.
  // The preview follows the selection.
  paint::PaintList nothing;
  paint::Painter none(nothing, box);
  EXPECT_FALSE(paint_chart_choice_preview(none, box, app_.engine, d));
  EXPECT_TRUE(nothing.shapes.empty());
  // Nothing was inserted.
  EXPECT_TRUE(ran("insert.chart").empty());
}

TEST_F(ChartAnalysisDialogsTest, DoubleClickingPieInsertsAPieAndSelectsIt) {
  sales_table();
  open("recommendedCharts", {{"tab", "All Charts"}});
  double_click("list item", "Pie");
  const auto inserted = ran("insert.chart");
  // Two presses and releases reach the item, but the insertion must run once. The check also
  // guards the indexing below.
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].second, (JsonValue{{"type", "pie"}, {"subtype", ""}}));
  EXPECT_FALSE(app_.dialog);
  const auto& charts = (*app_.engine.active_document())->workbook->sheets[0]->charts;
  ASSERT_EQ(charts.size(), 1u);
  // The grid keeps the selected chart by its id, not by its position on the sheet.
  EXPECT_EQ(app_.grid_panel.selected_chart, charts[0].id);
}

TEST_F(ChartAnalysisDialogsTest, WithoutRecommendationsOkSendsNullsAndAFailureKeepsTheDialog) {
  sales_table();
  open("recommendedCharts", {{"tab", "All Charts"}});
  // Too many cells to chart: the insertion fails.
  run("selection.set", {{"range", "A1:Z100000"}});
  // Opening has already filled the payload and chosen a type. Both are emptied by hand, otherwise
  // OK would send that earlier choice instead of nulls.
  app_.dialog->payload = JsonValue::array();
  app_.dialog->fields = JsonValue::object();
  click("tab", "Recommended Charts");
  EXPECT_TRUE(labels("list item").empty());
  click("button", kOkLabel);
  const auto inserted = ran("insert.chart");
  // The recorder keeps the command although it fails, so its parameters can still be checked.
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].second, (JsonValue{{"type", nullptr}, {"subtype", nullptr}}));
  // The reason shows under the dialog's title.
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Insert Chart");
  EXPECT_FALSE(app_.widgets.message_box->text.empty());
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "recommendedCharts");
  // The last choice under All Charts goes when the list is empty.
  app_.widgets.message_box.reset();
  click("tab", "All Charts");
  click("list item", "Stacked Bar");
  click("tab", "Recommended Charts");
  click("button", kOkLabel);
  // The earlier attempt with nulls is still recorded, so the latest entry is the one to compare.
  // Going back to an empty list leaves the fields as they were, and the stacked bar is sent.
  EXPECT_EQ(ran("insert.chart").back().second, (JsonValue{{"type", "bar"}, {"subtype", "stacked"}}));
}

// ---------------------------------------------------------------------------------------
// Select Data Source

TEST(SelectDataParams, OkSendsOnlyWhatChanged) {
  struct Case {
    const char* name;
    JsonValue edits;
    JsonValue sent;
  };
  // The keys ending in 0 hold the values the dialog opened with. Comparing range with range0 and
  // categories with categories0 tells what was edited.
  const JsonValue opened{{"chart", 4},           {"range", "=Sheet1!$A$1:$C$7"}, {"range0", "=Sheet1!$A$1:$C$7"},
                         {"categories", "=Sheet1!$A$2:$A$7"}, {"categories0", "=Sheet1!$A$2:$A$7"},
                         {"names", {"Sales", "Cost"}}, {"remove", JsonValue::array()}};
  // The third case is the least obvious: series 1 is marked and the range shrinks from C7 to B7.
  // The new range is sent and the mark is dropped, whereas the mark alone goes out as
  // removeSeries.
  const Case cases[] = {
      {"nothing", JsonValue::object(), {{"chart", 4}}},
      {"a mark", {{"remove", {1}}}, {{"chart", 4}, {"removeSeries", {1}}}},
      {"a mark and a range", {{"remove", {1}}, {"range", "=Sheet1!$A$1:$B$7"}},
       {{"chart", 4}, {"range", "=Sheet1!$A$1:$B$7"}}},
      {"only categories", {{"categories", "=Sheet1!$B$1:$B$7"}}, {{"chart", 4}, {"categories", "=Sheet1!$B$1:$B$7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogState d = DialogState::make("selectData", "Select Data Source", opened);
    // Edits replace single fields of a fresh dialog, so whatever a case does not name keeps its
    // opened value and no case sees another's edits.
    for (auto it = c.edits.begin(); it != c.edits.end(); ++it) d.fields[it.key()] = *it;
    EXPECT_EQ(select_data_params(d).params, c.sent);
  }
  // The index counts from zero and the caption from one, so index 1 without a name reads Series2.
  // A name, when there is one, is used unchanged.
  EXPECT_EQ(series_caption("", 1), "Series2");
  EXPECT_EQ(series_caption("Sales", 0), "Sales");
}

TEST_F(ChartAnalysisDialogsTest, SelectDataMarksSeriesButNeverTheLastShown) {
  sales_table(true);
  // The command's result carries the new chart's id, which the dialog and the expected parameters
  // below both need.
  const JsonValue chart = run("insert.chart", {{"type", "column"}});
  DialogState& d = open("selectData", {{"chart", chart["chart"]}});
  ASSERT_EQ(d.fields["names"].size(), 2u);
  EXPECT_EQ(d.fields["names"][0], "Sales");
  EXPECT_TRUE(control("text", "Series2"));
  // Mark and keep again.
  click("button", "Remove");
  // Marks are kept as positions in the names list, so 0 stands for Sales. Nothing leaves the chart
  // until OK.
  EXPECT_EQ(app_.dialog->fields["remove"], JsonValue({0}));
  click("button", "Keep");
  EXPECT_EQ(app_.dialog->fields["remove"], JsonValue::array());
  // With one of two marked, the other cannot go.
  click("button", "Remove");
  // The marked series now shows Keep, so the only button still labelled Remove belongs to the
  // other one.
  const ControlDescription* other = control("button", "Remove");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->enabled);
  // Nothing but the mark changed: OK removes the series.
  click("button", kOkLabel);
  ASSERT_EQ(ran("chart.selectData").size(), 1u);
  EXPECT_EQ(ran("chart.selectData")[0].second, (JsonValue{{"chart", chart["chart"]}, {"removeSeries", {0}}}));
  EXPECT_FALSE(app_.dialog);
  // Reopened with one series: its Remove is disabled, and OK alone runs nothing.
  open("selectData", {{"chart", chart["chart"]}});
  ASSERT_EQ(app_.dialog->fields["names"].size(), 1u);
  ASSERT_TRUE(control("button", "Remove"));
  EXPECT_FALSE(control("button", "Remove")->enabled);
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  // The count includes the removal made before reopening, so staying at one means this second OK
  // added no command.
  EXPECT_EQ(ran("chart.selectData").size(), 1u);
}

}  // namespace
}  // namespace tabulon::ui
