// The Format Chart Area pane drawn headless in the task pane: its sections opened and used as
// a person does, and the chart commands they send.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "home_tab_fixture.hpp"
#include "panes/task_panes.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Each test starts with a column chart over A1:B2, selected in the grid and shown in the format
// pane. Tests find controls by role and label in app_.widgets.controls, act on them through the
// inherited input helpers, then check both the command in sent_ and the chart in the workbook.
class FormatChartPaneTest : public HomeTabTest {
 protected:
  FormatChartPaneTest() {
    run("cell.set", {{"cell", "A1"}, {"input", "North"}});
    run("cell.set", {{"cell", "B1"}, {"input", "South"}});
    run("cell.set", {{"cell", "A2"}, {"input", "4"}});
    run("cell.set", {{"cell", "B2"}, {"input", "6"}});
    run("insert.chart", {{"type", "column"}, {"range", "A1:B2"}});
    id_ = chart().id;
    app_.grid_panel.selected_chart = id_;
    app_.panes.task_pane = "formatChart";
    frames(2);
  }
  // Looked up afresh on each call, so it reflects the latest command. Once the chart is deleted,
  // at(0) throws, so use id_ from then on.
  const model::Chart& chart() const { return (*app_.engine.active_document())->workbook->sheets[0]->charts.at(0); }
  // Clicks only when the section is closed, since a click on an open one would toggle it. A failed
  // ASSERT leaves this helper alone; the calling test carries on.
  void open_section(std::string_view title) {
    const ControlDescription* c = control("section", title);
    ASSERT_NE(c, nullptr) << title;
    if (!c->checked.value_or(false)) click("section", title);
  }
  // A number field's label holds its name and current value, as in "Width 40", so it is matched by
  // prefix. The trailing space in "Width " keeps a longer word from matching.
  const ControlDescription* field_showing(std::string_view prefix) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "number field" && c.label.starts_with(prefix)) return &c;
    return nullptr;
  }
  std::string shown(std::string_view prefix) const {
    const ControlDescription* c = field_showing(prefix);
    return c ? c->label : "<none>";
  }
  // Types into a text field after clearing it, then leaves it with Enter.
  void retype(std::string_view field, std::string_view text) {
    click("text field", field);
    key(Key::End);
    // Sixteen presses are enough for the titles used here; a longer text would keep its first
    // characters.
    for (int i = 0; i < 16; ++i) key(Key::Backspace);
    if (!text.empty()) type(std::string(text));
    key(Key::Enter);
    frames(2);
  }
  void drag_width_by(float dx) {
    const ControlDescription* c = field_showing("Width ");
    ASSERT_NE(c, nullptr);
    // The centre is copied out before any frame runs, so c is not needed once the controls are
    // described again.
    const float x = c->rect.x + c->rect.width / 2.0f, y = c->rect.y + c->rect.height / 2.0f;
    platform_.inject(PointerMoved{x, y});
    // ImGui counts two presses within 0.3 s by default as a double click, which would start typing
    // in the field instead of dragging it.
    platform_.frame_step_ms = 400.0;  // no double click with the press before
    frames(1);
    platform_.frame_step_ms = 16.0;
    platform_.inject(PointerButton{0, true, {}});
    frames(1);
    // The move is spread over ten frames: a dx of -3000 goes 300 pixels left per frame.
    for (int step = 1; step <= 10; ++step) {
      platform_.inject(PointerMoved{x + dx * static_cast<float>(step) / 10.0f, y});
      frames(1);
    }
    // Emptied while the button is still down, so whatever sent() finds afterwards came from the
    // release.
    sent_.clear();
    platform_.inject(PointerButton{0, false, {}});
    frames(2);
  }
  // Returns the first match, not the latest, so an older command with the same id must be gone
  // from sent_ before a newer one can be read. The pointer refers into sent_; read it before
  // further input.
  const HomeSent* sent(std::string_view id) const {
    for (const HomeSent& s : sent_)
      if (s.id == id) return &s;
    return nullptr;
  }
  std::uint32_t id_ = 0;
};

TEST_F(FormatChartPaneTest, TheSevenSectionsShowClosedAndAGoneChartSaysSo) {
  std::vector<std::string> sections;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "section") {
      sections.push_back(c.label);
      // An unset checked state also fails here, because an empty optional does not equal false.
      EXPECT_EQ(c.checked, false) << c.label;
    }
  EXPECT_EQ(sections, (std::vector<std::string>{"Chart Title", "Chart Type", "Legend", "Elements", "Series",
                                                "Colors & Layout", "Size"}));
  // The selection still holds the deleted id, which gives a different message from having no
  // selection at all, tested below.
  run("chart.delete", {{"chart", id_}});
  frames(1);
  EXPECT_NE(control("text", "The chart no longer exists."), nullptr);
  EXPECT_EQ(control("section", "Legend"), nullptr);
  app_.grid_panel.selected_chart.reset();
  frames(1);
  EXPECT_NE(control("text", "Select a chart to format it."), nullptr);
}

TEST_F(FormatChartPaneTest, TitlesAreSentEvenUnchangedAndAnEmptyAxisTitleIsRemoved) {
  open_section("Chart Title");
  retype("Chart Title", "Regions");
  ASSERT_NE(sent("chart.set"), nullptr);
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"title", "Regions"}}));
  EXPECT_EQ(chart().title, "Regions");
  // Left again without a change, the title is still sent.
  click("text field", "Chart Title");
  key(Key::Enter);
  ASSERT_NE(sent("chart.set"), nullptr);
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"title", "Regions"}}));
  retype("Chart Title", "");
  // A cleared chart title is stored as an empty string, not as an absent value, unlike the axis
  // title below, which is sent as null and becomes unset.
  EXPECT_EQ(chart().title, std::optional<std::string>(""));

  // Gives the axis a title first, so that clearing the field has something to remove.
  run("chart.set", {{"chart", id_}, {"xTitle", "Region"}});
  open_section("Elements");
  retype("Horizontal axis title:", "");
  ASSERT_NE(sent("chart.set"), nullptr);
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"xTitle", nullptr}}));
  EXPECT_FALSE(chart().x_title);
}

TEST_F(FormatChartPaneTest, TypeLegendAndElementsSetTheChart) {
  open_section("Chart Type");
  click("button", "Line");
  ASSERT_NE(sent("chart.set"), nullptr);
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"type", "line"}, {"subtype", "markers"}}));
  click("button", "Pie");
  // The whole params object is compared, so the "markers" subtype of the line chart must be
  // replaced by an empty one when the type changes.
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"type", "pie"}, {"subtype", ""}}));
  EXPECT_EQ(chart().kind, model::ChartKind::Pie);

  open_section("Legend");
  click("option", "Left");
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"legend", "left"}}));
  EXPECT_EQ(control("option", "Left")->checked, true);
  EXPECT_EQ(control("option", "Right")->checked, false);

  open_section("Elements");
  click("check box", "Gridlines");
  EXPECT_EQ(sent("chart.set")->params, (JsonValue{{"chart", id_}, {"gridlines", false}}));
  EXPECT_FALSE(chart().gridlines);

  open_section("Colors & Layout");
  click("button", "Monochrome");
  ASSERT_NE(sent("chart.changeColors"), nullptr);
  EXPECT_EQ(sent("chart.changeColors")->params, (JsonValue{{"chart", id_}, {"palette", "monochrome"}}));
  click("button", "Layout 3");
  ASSERT_NE(sent("chart.quickLayout"), nullptr);
  EXPECT_EQ(sent("chart.quickLayout")->params, (JsonValue{{"chart", id_}, {"layout", 3}}));
}

TEST_F(FormatChartPaneTest, EscapeInASizeFieldDropsTheEditAndDraggingStopsAtTheLimits) {
  open_section("Size");
  const std::string stored = shown("Width ");
  const ControlDescription* width = field_showing("Width ");
  ASSERT_NE(width, nullptr);
  click("number field", width->label, 2);  // a double click types into the field
  sent_.clear();
  key(Key::End);
  for (int i = 0; i < 6; ++i) key(Key::Backspace);
  type("777");
  EXPECT_EQ(shown("Width "), "Width 777") << "the typed width shows while typed";
  key(Key::Escape);
  // The message after << is evaluated only when the check fails, and then the pointer is not null.
  EXPECT_EQ(sent("chart.set"), nullptr) << sent("chart.set")->params.dump();
  EXPECT_EQ(shown("Width "), stored);

  drag_width_by(-3000.0f);
  EXPECT_EQ(shown("Width "), "Width 40");
  ASSERT_NE(sent("chart.set"), nullptr);
  EXPECT_EQ(sent("chart.set")->params.at("width"), JsonValue(40.0f));
  EXPECT_FLOAT_EQ(chart().anchor.width, 40.0f);
  // Starts from the 40 left by the first drag. Reaching 4000 within 3000 pixels means the field
  // gains at least 1.32 per pixel.
  drag_width_by(3000.0f);
  EXPECT_EQ(shown("Width "), "Width 4000");
  EXPECT_FLOAT_EQ(chart().anchor.width, 4000.0f);
}

TEST_F(FormatChartPaneTest, SeriesRowsNameEachSeriesAndOpenItsFill) {
  open_section("Series");
  EXPECT_NE(control("swatch", "North"), nullptr);
  EXPECT_NE(control("swatch", "South"), nullptr);
  const std::vector<std::string> fills = labels("button");
  // One Fill button for each of the two series, North and South.
  EXPECT_EQ(std::count(fills.begin(), fills.end(), "Fill\u2026"), 2);
}

// Without data to build from, every series is named by its position, in grey.
TEST(FormatChartSeries, UnbuiltSeriesAreNamedByPositionInGrey) {
  HeadlessPlatform platform;  // the toolkit's context
  App app(engine_with_blank_book(), HostCallbacks{});
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // ImGui needs its font atlas built before NewFrame, and with no renderer here, asking for the
  // pixels builds it. The outputs themselves are not used.
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  model::Chart record;
  record.series = {model::Series{.values = "Sheet1!$A$1:$A$2"}, model::Series{.values = "Sheet1!$B$1:$B$2"}};
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(400, 400);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  begin_control_descriptions();
  ImGui::SetNextWindowSize(ImVec2(400, 400));  // a window sized by the caller is drawn on its first frame
  ImGui::Begin("series");
  chart_series_section(app, 1, record, nullptr, 0);
  // GetWindowDrawList returns the current window's list, so the vertex colours are copied before
  // End.
  const ImDrawList& draw = *ImGui::GetWindowDrawList();
  std::vector<ImU32> fills;
  for (const ImDrawVert& v : draw.VtxBuffer) fills.push_back(v.col);
  ImGui::End();
  const std::vector<ControlDescription> controls = take_frame_controls();
  ImGui::EndFrame();
  std::vector<std::string> names;
  for (const ControlDescription& c : controls)
    if (c.role == "swatch") names.push_back(c.label);
  EXPECT_EQ(names, (std::vector<std::string>{"Series 1", "Series 2"}));
  // A single vertex of this exact opaque grey is enough to pass.
  EXPECT_NE(std::ranges::find(fills, IM_COL32(0xA0, 0xA0, 0xA0, 0xFF)), fills.end()) << "a grey swatch";
}

}  // namespace
}  // namespace tabulon::ui
