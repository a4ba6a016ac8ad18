// Insert Chart, Select Data Source, Goal Seek, Data Analysis, the Solver and its results,
// driven headless as a user drives them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialog_body_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "paint/painter.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Fixture for tests that inject pointer, key and text events, let frames pass, and then check
// three places: the fields of app_.dialog, the controls drawn into app_.widgets, and the commands
// caught by the observer. Free functions that need no window are tested with plain TEST instead.
class ChartAnalysisDialogsTest : public DialogBodiesTest {
 protected:
  ChartAnalysisDialogsTest() {
    // The id arrives as a view, so it is copied into a string that the record can keep after the
    // call returns.
    app_.command_observer = [this](std::string_view id, const JsonValue& p) { ran_.emplace_back(std::string(id), p); };
  }
  // Moves to the middle of the control, then presses and releases twice on the same spot. The rect
  // is copied first because nothing may be read through c once frames have run and the controls
  // may have been drawn anew.
  void double_click(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    const Rect r = c->rect;
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames(1);
    // Press and release each get a frame of their own, so the window sees four separate changes of
    // the button and not one merged state.
    for (int i = 0; i < 2; ++i) {
      platform_.inject(PointerButton{0, true});
      frames(1);
      platform_.inject(PointerButton{0, false});
      frames(1);
    }
  }
  // Looks only at the dialog's own buttons, so an equally labelled button elsewhere in the window
  // is not hit. The assertions in these helpers end the helper alone; the calling test runs on
  // after a failure.
  void click_dialog_button(std::string_view label) {
    ASSERT_TRUE(app_.dialog);
    for (const DialogButton& b : app_.dialog->buttons)
      if (b.label == label) {
        platform_.inject(PointerMoved{b.x + b.width / 2, b.y + b.height / 2});
        frames(1);
        platform_.inject(PointerButton{0, true});
        frames(1);
        platform_.inject(PointerButton{0, false});
        frames(2);
        // Leaving here matters beyond speed: the click may have closed or rebuilt the dialog, and
        // the loop must not step on through its button list.
        return;
      }
    FAIL() << "no button " << label;
  }
  // Clicks the field first so that the text event has a focused target. Tests that assign to
  // dialog->fields directly skip this input path and set only the stored value.
  void type_into(std::string_view field, const std::string& text) {
    click("text field", field);
    platform_.inject(TextEvent{text});
    frames(2);
  }
  // The n-th control of a role and label (0 first), in drawing order.
  const ControlDescription* nth(std::string_view role, std::string_view label, std::size_t n) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label && n-- == 0) return &c;
    return nullptr;
  }
  // The commands run, without the ones the window runs by itself.
  std::vector<std::pair<std::string, JsonValue>> ran(std::string_view id) const {
    // The result is a copy in the order of dispatch, so back() is the latest command with that id.
    // A result held across another click does not grow; call again to see new commands.
    std::vector<std::pair<std::string, JsonValue>> found;
    for (const auto& r : ran_)
      if (r.first == id) found.push_back(r);
    return found;
  }
  // Numbers in A1:B7 under the headers "Month" and "Sales" (and "Cost" in C when asked).
  void sales_table(bool with_cost = false) {
    run("cell.set", {{"cell", "A1"}, {"input", "Month"}});
    run("cell.set", {{"cell", "B1"}, {"input", "Sales"}});
    if (with_cost) run("cell.set", {{"cell", "C1"}, {"input", ""}});
    // Row 2 gives M2, 20 and 6; row 7 gives M7, 70 and 21. The values differ in each row, and both
    // columns rise steadily.
    for (int row = 2; row <= 7; ++row) {
      run("cell.set", {{"cell", "A" + std::to_string(row)}, {"input", "M" + std::to_string(row)}});
      run("cell.set", {{"cell", "B" + std::to_string(row)}, {"input", std::to_string(row * 10)}});
      if (with_cost) run("cell.set", {{"cell", "C" + std::to_string(row)}, {"input", std::to_string(row * 3)}});
    }
    // Selecting comes last because the chart dialogs and insert.chart take their data from the
    // current selection.
    run("selection.set", {{"range", with_cost ? "A1:C7" : "A1:B7"}});
  }

  // Commands as id and parameters, oldest first. A test may clear it to count only what a later
  // step dispatches.
  std::vector<std::pair<std::string, JsonValue>> ran_;
};

// ---------------------------------------------------------------------------------------
// Insert Chart

TEST_F(ChartAnalysisDialogsTest, InsertChartOpensOnTheFirstChoiceAndTabsChooseTheirFirst) {
  sales_table();
  DialogState& d = open("recommendedCharts");
  ASSERT_TRUE(d.payload && d.payload->is_array() && !d.payload->empty());
  // Opening must store the first recommendation in the fields as well as in selected, so that OK
  // has a kind to send before anything is clicked.
  EXPECT_EQ(d.selected, 0u);
  EXPECT_EQ(d.fields["type"], (*d.payload)[0]["type"]);
  EXPECT_EQ(d.fields["subtype"], (*d.payload)[0]["subtype"]);
  click("tab", "All Charts");
  EXPECT_EQ(app_.dialog->tab, "All Charts");
  EXPECT_EQ(app_.dialog->selected, 0u);
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"type", "column"}, {"subtype", ""}}));
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"Clustered Column"});
  // Clicking the current tab keeps the choice made on it.
  click("list item", "Line with Markers");
  click("tab", "All Charts");
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"type", "line"}, {"subtype", "markers"}}));
  // The position counts from 0, so Line with Markers is the eighth choice under All Charts. Had
  // the second click on the tab reset the choice, this would be 0 and the type "column".
  EXPECT_EQ(app_.dialog->selected, 7u);
  // Back on the recommendations, the first is chosen again.
  click("tab", "Recommended Charts");
  EXPECT_EQ(app_.dialog->selected, 0u);
  EXPECT_EQ(app_.dialog->fields["type"], (*app_.dialog->payload)[0]["type"]);
}

// Works on bare DialogState objects. selected and the type and subtype fields must change together
// or not at all.
TEST_F(ChartAnalysisDialogsTest, ChoosingByPositionStoresTheKindOnlyInsideTheList) {
  DialogState all = DialogState::make("recommendedCharts", "Insert Chart", JsonValue::object());
  all.tab = "All Charts";
  choose_chart_choice(all, 3);
  EXPECT_EQ(all.selected, 3u);
  EXPECT_EQ(all.fields, (JsonValue{{"type", "bar"}, {"subtype", ""}}));
  // The list holds 20 choices, so 19 is the last valid position and 20 the first one outside. The
  // choice made at 3 must survive whole.
  choose_chart_choice(all, 20);
  EXPECT_EQ(all.selected, 3u);
  EXPECT_EQ(all.fields, (JsonValue{{"type", "bar"}, {"subtype", ""}}));
  EXPECT_EQ(chart_choices(all).size(), 20u);
  // Recommendations: none, or one whose type is missing.
  DialogState none = DialogState::make("recommendedCharts", "Insert Chart", JsonValue::object());
  none.payload = JsonValue::array();
  // Starts at 2, not 0, so that a stray write of the requested position 0 would show.
  none.selected = 2;
  choose_chart_choice(none, 0);
  EXPECT_EQ(none.selected, 2u);
  EXPECT_TRUE(none.fields.empty());
  // A payload that is not an array counts as an empty list and raises no error.
  none.payload = JsonValue("not a list");
  EXPECT_TRUE(chart_choices(none).empty());
  // The first entry lacks a type and has a number as its subtype; both end up as strings in the
  // fields. The second is no object at all, yet it keeps its place in the list, so positions still
  // match the payload.
  none.payload = JsonValue::array({JsonValue{{"label", "Odd"}, {"subtype", 3}}, JsonValue(7)});
  choose_chart_choice(none, 0);
  EXPECT_EQ(none.fields, (JsonValue{{"type", ""}, {"subtype", ""}}));
  EXPECT_EQ(chart_choices(none)[1].label, "");
}

TEST(ChartKindGlyph, KindsGetTheirIconAndAnythingElseTheGenericOne) {
  // Names are matched exactly, case included: "column" gets the column icon while "Column" falls
  // through to the generic one, as does "stock". Related kinds share an icon, such as "radar" and
  // "area".
  const std::pair<const char*, IconKind> cases[] = {
      {"column", IconKind::ColumnChart}, {"waterfall", IconKind::ColumnChart}, {"radar", IconKind::LineChart},
      {"area", IconKind::LineChart},     {"doughnut", IconKind::PieChart},     {"bubble", IconKind::Scatter},
      {"Column", IconKind::Chart},       {"", IconKind::Chart},                {"stock", IconKind::Chart}};
  for (const auto& [kind, icon] : cases) EXPECT_EQ(chart_kind_glyph(kind), icon) << kind;
}

// Paints straight into a PaintList, without the dialog's window. The return value tells whether a
// chart was drawn, and false must go with an untouched list, so a caller can rely on either sign.
TEST_F(ChartAnalysisDialogsTest, ThePreviewPaintsTheSelectionsChartAndNothingWithoutData) {
  DialogState d = DialogState::make("recommendedCharts", "Insert Chart", {{"type", "column"}, {"subtype", ""}});
  const paint::RectF box{0.0f, 0.0f, 360.0f, 216.0f};
  paint::PaintList empty;
  paint::Painter blank(empty, box);
  EXPECT_FALSE(paint_chart_choice_preview(blank, box, app_.engine, d));
  EXPECT_TRUE(empty.shapes.empty());
  sales_table();
  paint::PaintList list;
  paint::Painter painter(list, box);
  EXPECT_TRUE(paint_chart_choice_preview(painter, box, app_.engine, d));
  EXPECT_FALSE(list.shapes.empty());
  // Cells that hold nothing chart nothing.
  run("selection.set", {{"range", "E1:F9"}});
  paint::PaintList nothing;
  paint::Painter none(nothing, box);
  EXPECT_FALSE(paint_chart_choice_preview(none, box, app_.engine, d));
  EXPECT_TRUE(nothing.shapes.empty());
  // Nothing was inserted.
  EXPECT_TRUE(ran("insert.chart").empty());
}

// A double click has to choose and accept in one go. Exactly one insert.chart may result: if both
// presses accepted, the sheet would hold two charts.
TEST_F(ChartAnalysisDialogsTest, DoubleClickingPieInsertsAPieAndSelectsIt) {
  sales_table();
  open("recommendedCharts", {{"tab", "All Charts"}});
  double_click("list item", "Pie");
  const auto inserted = ran("insert.chart");
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].second, (JsonValue{{"type", "pie"}, {"subtype", ""}}));
  EXPECT_FALSE(app_.dialog);
  const auto& charts = (*app_.engine.active_document())->workbook->sheets[0]->charts;
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(app_.grid_panel.selected_chart, charts[0].id);
}

TEST_F(ChartAnalysisDialogsTest, WithoutRecommendationsOkSendsNullsAndAFailureKeepsTheDialog) {
  sales_table();
  open("recommendedCharts", {{"tab", "All Charts"}});
  // Too many cells to chart: the insertion fails.
  run("selection.set", {{"range", "A1:Z100000"}});
  // Emptied after opening, because opening has already filled in the payload and a choice.
  // Together with the oversized selection this gives a dialog with nothing chosen whose insertion
  // is bound to fail.
  app_.dialog->payload = JsonValue::array();
  app_.dialog->fields = JsonValue::object();
  click("tab", "Recommended Charts");
  EXPECT_TRUE(labels("list item").empty());
  click("button", kOkLabel);
  const auto inserted = ran("insert.chart");
  ASSERT_EQ(inserted.size(), 1u);
  // Both keys are still sent when the fields are absent, with null as their value.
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
  // Switching to a tab with no choices has no first entry to pick, so the fields from the other
  // tab stay and OK sends bar and stacked.
  click("tab", "Recommended Charts");
  click("button", kOkLabel);
  EXPECT_EQ(ran("insert.chart").back().second, (JsonValue{{"type", "bar"}, {"subtype", "stacked"}}));
}

// ---------------------------------------------------------------------------------------
// Select Data Source

TEST(SelectDataParams, OkSendsOnlyWhatChanged) {
  // One run of the dialog: edits are laid over the opened fields, and sent is the complete set of
  // parameters expected, so an extra key fails as well.
  struct Case {
    const char* name;
    JsonValue edits;
    JsonValue sent;
  };
  // range0 and categories0 hold the values from the time of opening. A range or categories field
  // is sent only when it differs from its partner.
  const JsonValue opened{{"chart", 4},           {"range", "=Sheet1!$A$1:$C$7"}, {"range0", "=Sheet1!$A$1:$C$7"},
                         {"categories", "=Sheet1!$A$2:$A$7"}, {"categories0", "=Sheet1!$A$2:$A$7"},
                         {"names", {"Sales", "Cost"}}, {"remove", JsonValue::array()}};
  // Marks are positions in the list of series the dialog opened with, and a new range overrides
  // them: remove {1} together with a range ending in B7 sends the range and no removeSeries.
  const Case cases[] = {
      {"nothing", JsonValue::object(), {{"chart", 4}}},
      {"a mark", {{"remove", {1}}}, {{"chart", 4}, {"removeSeries", {1}}}},
      {"a mark and a range", {{"remove", {1}}, {"range", "=Sheet1!$A$1:$B$7"}},
       {{"chart", 4}, {"range", "=Sheet1!$A$1:$B$7"}}},
      {"only categories", {{"categories", "=Sheet1!$B$1:$B$7"}}, {{"chart", 4}, {"categories", "=Sheet1!$B$1:$B$7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's edits cannot leak into the next.
    DialogState d = DialogState::make("selectData", "Select Data Source", opened);
    for (auto it = c.edits.begin(); it != c.edits.end(); ++it) d.fields[it.key()] = *it;
    EXPECT_EQ(select_data_params(d), c.sent);
  }
  // The index counts from 0 but the made-up caption from 1, so index 1 reads Series2. A series
  // that has a name shows it whatever its index.
  EXPECT_EQ(series_caption("", 1), "Series2");
  EXPECT_EQ(series_caption("Sales", 0), "Sales");
}

TEST_F(ChartAnalysisDialogsTest, SelectDataMarksSeriesButNeverTheLastShown) {
  sales_table(true);
  const JsonValue chart = run("insert.chart", {{"type", "column"}});
  DialogState& d = open("selectData", {{"chart", chart["chart"]}});
  ASSERT_EQ(d.fields["names"].size(), 2u);
  EXPECT_EQ(d.fields["names"][0], "Sales");
  EXPECT_TRUE(control("text", "Series2"));
  // Mark and keep again.
  click("button", "Remove");
  // Marking only records the position, here 0 for Sales, and turns the button into Keep. Nothing
  // leaves the chart until OK.
  EXPECT_EQ(app_.dialog->fields["remove"], JsonValue({0}));
  click("button", "Keep");
  EXPECT_EQ(app_.dialog->fields["remove"], JsonValue::array());
  // With one of two marked, the other cannot go.
  click("button", "Remove");
  // The marked series now shows Keep, so the one button still labelled Remove belongs to the other
  // series. It is disabled because a chart must keep at least one series.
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
  // Still the one command from before: OK without a change closes the dialog and dispatches
  // nothing.
  EXPECT_EQ(ran("chart.selectData").size(), 1u);
}

// ---------------------------------------------------------------------------------------
// Goal Seek

TEST(GoalSeekParams, ANumberGoesAsANumberAndAnythingElseAsTyped) {
  // "1e3" is sent as the number 1000, while "abc" goes on as text so that the command itself can
  // refuse it. "inf" is the odd one out: JSON has no infinity, and null is sent.
  const std::pair<const char*, JsonValue> cases[] = {
      {"1e3", 1000.0}, {"-2.5", -2.5}, {"abc", "abc"}, {"", ""}, {"inf", nullptr}};
  for (const auto& [typed, sent] : cases) {
    const DialogState d = DialogState::make("goalSeek", "Goal Seek", {{"set", "B1"}, {"to", typed}, {"changing", "A1"}});
    EXPECT_EQ(goal_seek_params(d), (JsonValue{{"set", "B1"}, {"to", sent}, {"changing", "A1"}})) << typed;
  }
}

TEST_F(ChartAnalysisDialogsTest, GoalSeekKeepsItsFieldsAfterARefusalAndToastsTheSolution) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "B1"}, {"input", "=A1*2"}});
  // The selected cell becomes the dialog's "set" field, so B1 must be selected before opening.
  run("selection.set", {{"range", "B1"}});
  DialogState& d = open("goalSeek");
  EXPECT_EQ(d.fields["set"], "B1");
  app_.dialog->fields["to"] = "abc";
  app_.dialog->fields["changing"] = "A1";
  click("button", kOkLabel);
  ASSERT_EQ(ran("data.goalSeek").size(), 1u);
  EXPECT_EQ(ran("data.goalSeek")[0].second["to"], "abc");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Goal Seek");
  EXPECT_NE(app_.widgets.message_box->text.find("must be a number"), std::string::npos)
      << app_.widgets.message_box->text;
  ASSERT_TRUE(app_.dialog);
  // A refused command must leave the dialog open with each entry as typed, so the user corrects
  // one field and tries again.
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"set", "B1"}, {"to", "abc"}, {"changing", "A1"}}));
  app_.widgets.message_box.reset();
  // "1e1" is 10, and B1 is A1*2, so the solution is A1 = 5.
  app_.dialog->fields["to"] = "1e1";
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.widgets.toast);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the toast open.
  EXPECT_EQ(app_.widgets.toast->text.rfind("Goal Seeking found a solution: ", 0), 0u) << app_.widgets.toast->text;
  EXPECT_DOUBLE_EQ(run("cell.get", {{"cell", "A1"}})["value"].get<double>(), 5.0);
}

// ---------------------------------------------------------------------------------------
// Data Analysis

TEST(AnalysisToolFields, AnEmptySelectionLeavesOnlyTheRangesEmpty) {
  const JsonValue histogram = analysis_tool_fields("", "histogram");
  const JsonValue regression = analysis_tool_fields("", "regression");
  // Both tools are asked for the same three keys: the fields hold the ranges of other tools too,
  // not just those their own form shows.
  for (const char* range : {"range", "range1", "inputY"}) {
    EXPECT_EQ(histogram[range], "") << range;
    EXPECT_EQ(regression[range], "") << range;
  }
  // Options that do not depend on the selection keep their defaults, and numbers are held as text,
  // ready for a text field.
  EXPECT_EQ(regression["confidence"], "95");
  EXPECT_EQ(histogram["interval"], "3");
  EXPECT_EQ(analysis_tool_form("histogram").size(), 5u);
  EXPECT_TRUE(analysis_tool_form("pivot").empty());
  EXPECT_EQ(analysis_tool_title("tTestPaired"), "t-Test: Paired Two Sample for Means");
}

TEST_F(ChartAnalysisDialogsTest, TheToolListPicksAndADoubleClickOpensTheToolsForm) {
  run("selection.set", {{"range", "A1:A50"}});
  // An unknown tool name falls back to the list of tools instead of an empty form, with no row
  // selected.
  open("analysisToolPak", {{"tool", "pivot"}});
  EXPECT_TRUE(control("text", "Analysis Tools"));
  EXPECT_EQ(labels("list item").size(), 13u);
  EXPECT_TRUE(labels("list item", true).empty());  // "pivot" names no tool
  click("list item", "Regression");
  // A single click only notes the tool under "pick"; the list stays open until the choice is
  // accepted.
  EXPECT_EQ(app_.dialog->fields["pick"], "regression");
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"Regression"});
  EXPECT_EQ(app_.dialog->name, "analysisToolPak");
  double_click("list item", "Histogram");
  frames(1);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->title, "Histogram");
  // The form starts with the fields that analysis_tool_fields builds from the selected range.
  // Moving from list to form is a step inside the dialog, so no command may have run yet.
  EXPECT_EQ(app_.dialog->fields, analysis_tool_fields("A1:A50", "histogram"));
  EXPECT_TRUE(ran("data.analysisToolPak").empty());
  // The form: the tool's rows, and the new sheet chosen while "outputTo" is absent.
  app_.dialog->fields.erase("outputTo");
  frames(1);
  EXPECT_TRUE(control("text field", "bins"));
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"New Worksheet Ply:"});
  // Typing into the other option's field chooses it.
  type_into("output", "E1");
  EXPECT_EQ(app_.dialog->fields["output"], "E1");
  // Without this switch the typed cell would be ignored, since the new sheet was the active
  // option.
  EXPECT_EQ(app_.dialog->fields["outputTo"], "range");
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Output Range:"});
}

// D1 is filled on purpose so that the first run is refused. The refusal turns the dialog into a
// question, and only the answer Replace may send "overwrite".
TEST_F(ChartAnalysisDialogsTest, ReplaceRunsTheToolAgainAllowedToOverwrite) {
  for (int row = 1; row <= 5; ++row) run("cell.set", {{"cell", "A" + std::to_string(row)}, {"input", std::to_string(row)}});
  run("cell.set", {{"cell", "D1"}, {"input", "taken"}});
  run("selection.set", {{"range", "A1:A5"}});
  open("analysisToolPak", {{"tool", "descriptive"}});
  app_.dialog->fields["outputTo"] = "range";
  app_.dialog->fields["output"] = "D1";
  click("button", kOkLabel);
  ASSERT_TRUE(app_.dialog);
  // The question is the same dialog with this field set, which is why Cancel can return to the
  // form simply by removing it.
  EXPECT_EQ(app_.dialog->fields["askOverwrite"], true);
  EXPECT_TRUE(control("text", "The output range already holds data. Replace it with the report?"));
  // Cancel returns to the form with its fields.
  frames(2);  // the question's smaller window centres itself again
  click_dialog_button("Cancel");  // the formula bar has a Cancel of its own
  EXPECT_FALSE(app_.dialog->fields.contains("askOverwrite"));
  EXPECT_EQ(app_.dialog->fields["output"], "D1");
  frames(2);
  click("button", kOkLabel);
  frames(2);
  click_dialog_button("Replace");
  const auto runs = ran("data.analysisToolPak");
  // Three runs: the first OK is refused, the OK after Cancel is refused again, and Replace
  // succeeds. Cancel itself runs nothing, and it must not leave permission to overwrite behind.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs.back().second["overwrite"], true);
  // askOverwrite is the dialog's own state and stays out of the command's parameters.
  EXPECT_FALSE(runs.back().second.contains("askOverwrite"));
  EXPECT_FALSE(app_.dialog);
  EXPECT_NE(run("cell.get", {{"cell", "D1"}})["value"], "taken");
}

// ---------------------------------------------------------------------------------------
// Solver

TEST(ConstraintText, TheSidesAreJoinedBySingleSpaces) {
  // "int" and "bin" take no right side, so the 7 after "int" is dropped. A comparison keeps its
  // trailing space when the right side is blank, and a blank left side gives no text at all.
  EXPECT_EQ(constraint_text("B5", "<=", "10"), "B5 <= 10");
  EXPECT_EQ(constraint_text("B2", "int", "7"), "B2 int");
  EXPECT_EQ(constraint_text("B2", "bin", ""), "B2 bin");
  EXPECT_EQ(constraint_text("B2", ">=", ""), "B2 >= ");
  EXPECT_EQ(constraint_text("", "<=", "3"), std::nullopt);
}

TEST_F(ChartAnalysisDialogsTest, SolverEditsConstraintsWithAddAndDelete) {
  DialogState& d = open("solver");
  d.fields["newOp"] = "int";
  d.fields["newLhs"] = "A1";
  // A leftover right side: with "int" its field is not drawn, and Add must not carry the value
  // into the constraint.
  d.fields["newRhs"] = "old";
  frames(1);
  EXPECT_FALSE(control("text field", "newRhs"));
  click("button", "Add");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 int"}));
  app_.dialog->fields["newOp"] = "<=";
  // Add trims both sides, so "  A1 " and " 5  " become "A1 <= 5". It then clears them for the next
  // entry.
  app_.dialog->fields["newLhs"] = "  A1 ";
  app_.dialog->fields["newRhs"] = " 5  ";
  frames(1);
  EXPECT_TRUE(control("text field", "newRhs"));
  click("button", "Add");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 int", "A1 <= 5"}));
  EXPECT_EQ(app_.dialog->fields["newLhs"], "");
  EXPECT_EQ(app_.dialog->fields["newRhs"], "");
  // A blank left side adds nothing.
  app_.dialog->fields["newLhs"] = "   ";
  click("button", "Add");
  EXPECT_EQ(app_.dialog->fields["constraints"].size(), 2u);
  // Deleting the second of three selects the former third.
  app_.dialog->fields["constraints"] = JsonValue({"A1 >= 1", "A2 >= 2", "A3 >= 3"});
  frames(1);
  click("list item", "A2 >= 2");
  EXPECT_EQ(app_.dialog->selected, 1u);
  // Delete keeps the position, not the row: with position 1 removed from three, A3 moves up into
  // it and becomes the selected one.
  click("button", "Delete");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 >= 1", "A3 >= 3"}));
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"A3 >= 3"});
  // This removes the last row, so no row is left at the selected position. Delete is then disabled
  // even though one constraint remains.
  click("button", "Delete");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 >= 1"}));
  ASSERT_TRUE(control("button", "Delete"));
  EXPECT_FALSE(control("button", "Delete")->enabled);
}

TEST_F(ChartAnalysisDialogsTest, SolverShowsOddFieldsAsDefaultsAndSendsThemUnchanged) {
  DialogState& d = open("solver");
  d.fields["goal"] = "most";
  d.fields["method"] = "Simplex";
  d.fields.erase("nonNegative");
  frames(1);
  EXPECT_TRUE(labels("radio button", true).empty());
  EXPECT_EQ(labels("checkbox", true), std::vector<std::string>{"Make Unconstrained Variables Non-Negative"});
  EXPECT_TRUE(control("combo box", "GRG Nonlinear"));
  EXPECT_TRUE(control("text", "GRG Nonlinear: a local optimum of a smooth model, from the current values."));
  // Controls are found by their exact label, and the spaces around Solve are part of it.
  click("button", "  Solve  ");
  const auto solves = ran("data.solver");
  ASSERT_EQ(solves.size(), 1u);
  EXPECT_EQ(solves[0].second["goal"], "most");
  EXPECT_EQ(solves[0].second["method"], "Simplex");
}

TEST_F(ChartAnalysisDialogsTest, SolvingFromTheDialogSendsOnlyTheModelAndOpensTheResults) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "B1"}, {"input", "=A1*3"}});
  run("selection.set", {{"range", "B1"}});
  DialogState& d = open("solver");
  d.fields["variables"] = "A1";
  d.fields["newLhs"] = "A1";
  // B1 is A1*3 and grows with A1, so the best value lies on the bound: A1 ends at 4, which makes
  // B1 12.
  d.fields["newRhs"] = "4";
  frames(1);
  click("button", "Add");
  app_.dialog->fields["method"] = "simplex";
  // A constraint begun but never added must neither reach the command nor stop the solve.
  app_.dialog->fields["newLhs"] = "half typed";
  click("button", "  Solve  ");
  const auto solves = ran("data.solver");
  ASSERT_EQ(solves.size(), 1u);
  for (const char* scratch : {"newLhs", "newOp", "newRhs"}) EXPECT_FALSE(solves[0].second.contains(scratch)) << scratch;
  // The text is read only when the expectation fails, which is just when a message box exists.
  EXPECT_FALSE(app_.widgets.message_box) << app_.widgets.message_box->text;
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "solverResults");
  EXPECT_DOUBLE_EQ(run("cell.get", {{"cell", "A1"}})["value"].get<double>(), 4.0);
}

// ---------------------------------------------------------------------------------------
// Solver Results

TEST(SolverResultsCommands, UndoFirstThenTheChosenReportsInOrder) {
  // A finished result as the dialog holds it; the cases below add the report choices to copies of
  // it.
  const JsonValue solved{{"changed", true},   {"values", {{"A1", 4}}}, {"original", {{"A1", 1}}},
                         {"model", {{"objective", "B1"}}}, {"message", "Solver found a solution."}};
  JsonValue both = solved;
  both["answerReport"] = true;
  both["limitsReport"] = true;
  // The second argument puts edit.undo in front. Undo acts on the latest change, so it has to come
  // before the report is written, or it would no longer be aimed at the solution.
  const std::vector<SentCommand> sent = solver_results_commands(both, true, true);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, "edit.undo");
  EXPECT_EQ(sent[0].params, JsonValue::object());
  EXPECT_EQ(sent[1].id, "data.solverReport");
  // The report gets the model, values and original from the stored result, not from the sheet,
  // whose cells no longer hold the solution after the undo.
  EXPECT_EQ(sent[1].params, (JsonValue{{"reports", {"answer", "limits"}}, {"model", solved["model"]},
                                       {"values", solved["values"]}, {"original", solved["original"]},
                                       {"message", "Solver found a solution."}}));
  JsonValue limits = solved;
  limits["limitsReport"] = true;
  const std::vector<SentCommand> only = solver_results_commands(limits, false, true);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].params["reports"], JsonValue({"limits"}));
  EXPECT_TRUE(solver_results_commands(solved, false, true).empty());
  // With the third argument false nothing is sent, even though a report is chosen.
  EXPECT_TRUE(solver_results_commands(limits, false, false).empty());
}

TEST_F(ChartAnalysisDialogsTest, SolverResultsOffersOnlyWhatTheResultHolds) {
  // With "changed" false there is no solution to keep or restore and nothing to report on, so only
  // the message is shown, and Enter just closes the dialog.
  open("solverResults", {{"message", "Solver found a solution."}, {"changed", false}});
  EXPECT_TRUE(control("text", "Solver found a solution."));
  EXPECT_TRUE(labels("radio button").empty());
  EXPECT_TRUE(labels("checkbox").empty());
  key(Key::Enter);
  EXPECT_FALSE(app_.dialog);
  // Checks the whole record and not one id, so any command at all would fail here.
  EXPECT_TRUE(ran_.empty());
  open("solverResults", {{"changed", true}, {"values", {{"A1", 4}}}});
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Keep Solver Solution"});
  EXPECT_EQ(labels("checkbox"), (std::vector<std::string>{"Answer", "Limits"}));
  // The default choice with no report: OK dispatches nothing.
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran_.empty());
}

// No solve runs: the result is handed in through open. The test therefore covers which commands go
// out and in what order, not what ends up in the cells.
TEST_F(ChartAnalysisDialogsTest, RestoringWithBothReportsUndoesFirstThenWritesAnswerThenLimits) {
  open("solverResults", {{"message", "Solver found a solution."},
                         {"changed", true},
                         {"values", {{"A1", 4}}},
                         {"original", {{"A1", 1}}},
                         {"model", {{"objective", "B1"}}}});
  click("radio button", "Restore Original Values");
  click("checkbox", "Answer");
  click("checkbox", "Limits");
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Restore Original Values"});
  // Cleared right before OK, so the count of two covers only what the button dispatches.
  ran_.clear();
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  ASSERT_EQ(ran_.size(), 2u);
  EXPECT_EQ(ran_[0].first, "edit.undo");
  EXPECT_EQ(ran_[1].first, "data.solverReport");
  EXPECT_EQ(ran_[1].second["reports"], JsonValue({"answer", "limits"}));
  EXPECT_EQ(ran_[1].second["original"], (JsonValue{{"A1", 1}}));
}

}  // namespace
}  // namespace tabulon::ui
