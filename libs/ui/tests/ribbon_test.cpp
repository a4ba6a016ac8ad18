// The ribbon's frame and tab strip, its widgets, the icon painter and the small entries,
// drawn headless: controls are found in the frame's descriptions, as a control client finds them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "blank_book.hpp"
#include "icons/icons.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The order counts: the strip's labels are compared with this list from left to right, and tabs
// that depend on the selection come after it.
const std::vector<std::string> kFixedTabs = {"Home", "Insert", "Draw", "Page Layout", "Formulas",
                                             "Data", "Review", "View", "Automate"};

// Owns a whole app on a headless platform. Tests change it through commands or queued pointer
// input, run frames, and then read the controls that the last frame described.
class RibbonTest : public ::testing::Test {
 protected:
  // The frames run in the constructor, so each test starts with a drawn ribbon whose controls and
  // window can already be looked up.
  RibbonTest() : app_(engine_with_blank_book(), HostCallbacks{}) { frames(2); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.run_command(id, std::move(params))) << id; }

  // Returns copies, so a test may keep them over later frames, which describe the controls anew.
  std::vector<ControlDescription> with_role(std::string_view role) const {
    std::vector<ControlDescription> out;
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role) out.push_back(c);
    return out;
  }
  std::vector<std::string> tab_labels() const {
    std::vector<std::string> out;
    for (const ControlDescription& c : with_role("tab")) out.push_back(c.label);
    return out;
  }
  std::vector<std::string> checked_tabs() const {
    std::vector<std::string> out;
    for (const ControlDescription& c : with_role("tab"))
      if (c.checked.value_or(false)) out.push_back(c.label);
    return out;
  }
  // The reference is into the current frame's list and must not be kept over another frame. With
  // no match the test is marked as failed and gets a blank description, which is static so that
  // the reference stays valid.
  const ControlDescription& tab(std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == "tab" && c.label == label) return c;
    static const ControlDescription none;
    ADD_FAILURE() << "no tab " << label;
    return none;
  }
  // A click (or double click) at the centre of a tab, then time for it to be seen.
  void click_tab(std::string_view label, std::uint32_t count = 1) {
    // The rectangle is copied, since the frames below renew the list it comes from.
    const Rect r = tab(label).rect;
    app_.queue_click(r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0, count, Modifiers{});
    // Press and release of one button need separate frames, and a double click needs still more,
    // so several are run.
    frames(8);
    // Eight frames of 16 ms are only 128 ms, within the toolkit's default double click time of 300
    // ms. One frame of 400 ms gets past it; the usual step is then restored.
    platform_.frame_step_ms = 400.0;  // the next click is no double click
    frames(1);
    platform_.frame_step_ms = 16.0;
    frames(1);
  }
  // A collapsed ribbon draws no groups, so the presence of one tells whether the card is shown.
  bool has_card() const { return !with_role("group").empty(); }
  // The lookup gives null for a window that was never drawn; the frames run by the constructor
  // make sure that this one exists.
  float ribbon_height() const { return ImGui::FindWindowByName("ribbon")->Size.y; }

  // Declared before the app, so the platform is built first and destroyed last.
  HeadlessPlatform platform_;
  App app_;
};

TEST_F(RibbonTest, TheStripShowsTheNineTabsAndAddsTableDesignInATable) {
  EXPECT_EQ(tab_labels(), kFixedTabs);
  EXPECT_EQ(checked_tabs(), std::vector<std::string>{"Home"});
  EXPECT_TRUE(has_card());
  // With the card shown the ribbon is 126 high; collapsed it is 34, so the card accounts for 92.
  EXPECT_FLOAT_EQ(ribbon_height(), 126.0f);

  run("cell.set", {{"cell", "B2"}, {"input", "Name"}});
  run("cell.set", {{"cell", "B3"}, {"input", "x"}});
  run("insert.table", {{"range", "B2:B3"}});
  // The table covers B2:B3, and its extra tab depends on the selected cell being inside it. E9,
  // selected later, lies outside.
  run("selection.set", {{"cell", "B3"}});
  frames(2);
  std::vector<std::string> with_table = kFixedTabs;
  with_table.push_back("Table Design");
  EXPECT_EQ(tab_labels(), with_table);

  // When the selection leaves the table, the ribbon goes back to the tab shown before, marked.
  click_tab("Data");
  // Data was shown just before this on purpose. Had it been Home, going back to the previous tab
  // would look the same as falling back to the first one.
  click_tab("Table Design");
  EXPECT_EQ(app_.ui.ribbon_tab, "Table Design");
  run("selection.set", {{"cell", "E9"}});
  frames(2);
  EXPECT_EQ(tab_labels(), kFixedTabs);
  EXPECT_EQ(app_.ui.ribbon_tab, "Data");
  EXPECT_EQ(checked_tabs(), std::vector<std::string>{"Data"});
}

TEST_F(RibbonTest, ASelectedChartAddsChartDesign) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "A2"}, {"input", "2"}});
  const auto made = app_.run_command("insert.chart", {{"type", "column"}, {"range", "A1:A2"}});
  ASSERT_TRUE(made) << made.error();
  const auto& charts = (*app_.engine.active_document())->workbook->sheets[0]->charts;
  ASSERT_FALSE(charts.empty());
  // The selection holds a chart's id, not its position in the list.
  app_.grid_panel.selected_chart = charts.front().id;
  frames(2);
  EXPECT_EQ(tab_labels().back(), "Chart Design");
  // An id that matches nothing must count as no selection, so the extra tab needs a chart found on
  // the sheet and not merely a value that is set.
  app_.grid_panel.selected_chart = charts.front().id + 1000;  // no such chart on the sheet
  frames(2);
  EXPECT_EQ(tab_labels(), kFixedTabs);
}

TEST_F(RibbonTest, ClicksOnTheActiveTabCollapseAndExpandAndADoubleClickCollapses) {
  click_tab("Insert");
  EXPECT_EQ(app_.ui.ribbon_tab, "Insert");
  EXPECT_FALSE(app_.ui.ribbon_collapsed);
  click_tab("Insert");
  EXPECT_TRUE(app_.ui.ribbon_collapsed);
  EXPECT_FALSE(has_card());
  EXPECT_FLOAT_EQ(ribbon_height(), 34.0f);
  click_tab("Insert");
  EXPECT_FALSE(app_.ui.ribbon_collapsed);
  EXPECT_TRUE(has_card());

  // Two separate clicks on the active tab would collapse the ribbon and expand it again. As one
  // double click they must end collapsed, so the second press may not simply toggle.
  click_tab("Insert", 2);
  EXPECT_TRUE(app_.ui.ribbon_collapsed);
  EXPECT_EQ(app_.ui.ribbon_tab, "Insert");
  // On another tab of an expanded ribbon: that tab, collapsed.
  click_tab("Insert");
  // The state before the click decides what a double click does, so the test stops here if the
  // ribbon is not expanded.
  ASSERT_FALSE(app_.ui.ribbon_collapsed);
  click_tab("Data", 2);
  EXPECT_EQ(app_.ui.ribbon_tab, "Data");
  EXPECT_TRUE(app_.ui.ribbon_collapsed);
  // A double click on a collapsed ribbon expands it.
  click_tab("Data", 2);
  EXPECT_FALSE(app_.ui.ribbon_collapsed);
}

TEST_F(RibbonTest, AnUnknownTabNameShowsHomeWithNoTabMarked) {
  // The name differs from "Home" only in case. It is stored as given and matches no tab, so none
  // is marked, yet the ribbon still has content to draw.
  run("ui.ribbonTab", {{"tab", "home"}});
  frames(2);
  EXPECT_EQ(app_.ui.ribbon_tab, "home");
  EXPECT_TRUE(checked_tabs().empty());
  EXPECT_TRUE(has_card());
}

TEST_F(RibbonTest, AControlMethodListsTheControlsWithTheirRectangles) {
  const auto& methods = control_methods();
  // The method is looked up by name in the table and its function called directly, so no control
  // client or connection is needed.
  const auto row = std::ranges::find(methods, std::string_view("ui.controls"), &ControlMethod::name);
  ASSERT_NE(row, methods.end());
  const ControlOutcome outcome = row->run(app_, platform_, "ui.controls", JsonValue::object());
  // std::get throws when the outcome holds anything but a JSON value, which fails the test.
  const JsonValue& list = std::get<JsonValue>(outcome);
  ASSERT_TRUE(list.is_array());
  bool found = false;
  for (const JsonValue& c : list) {
    if (c.at("role") != "tab" || c.at("label") != "Home") continue;
    found = true;
    EXPECT_EQ(c.at("checked"), true);
    EXPECT_EQ(c.at("enabled"), true);
    // The rectangle is written as x, y, width and height, so index 2 is the width and 3 the
    // height. The size is asserted first because at() throws past the end.
    ASSERT_EQ(c.at("rect").size(), 4u);
    EXPECT_GT(c.at("rect").at(2).get<double>(), 22.0);
    EXPECT_DOUBLE_EQ(c.at("rect").at(3).get<double>(), 30.0);
  }
  EXPECT_TRUE(found);
}

TEST_F(RibbonTest, TheMessageBoxIs380WideAndClosesOnOkEnterAndEscape) {
  for (const std::string way : {"ok", "enter", "escape"}) {
    SCOPED_TRACE(way);
    // The text is 300 letters without a space to break at, so a box that grew with its content
    // would end up wider than 380.
    app_.widgets.message_box = MessageBox{"Merrow Tessel", std::string(300, 'x')};
    frames(3);
    // The toolkit takes a window's identity from the part after "###" alone, so the title in front
    // may change without making another window.
    ImGuiWindow* box = ImGui::FindWindowByName("Merrow Tessel###message_box");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->Size.x, 380.0f);
    if (way == "ok") {
      const auto ok = std::ranges::find(app_.widgets.controls, std::string("OK"), &ControlDescription::label);
      ASSERT_NE(ok, app_.widgets.controls.end());
      app_.queue_click(ok->rect.x + ok->rect.width / 2.0f, ok->rect.y + ok->rect.height / 2.0f, 0, 1, Modifiers{});
    } else {
      const Key key = way == "enter" ? Key::Enter : Key::Escape;
      platform_.inject(KeyEvent{key, 0, true, Modifiers{}, false, key});
      // Press and release are injected together; the frames run below give both time to be handed
      // on.
      platform_.inject(KeyEvent{key, 0, false, Modifiers{}, false, key});
    }
    frames(6);
    EXPECT_FALSE(app_.widgets.message_box.has_value());
  }
}

TEST_F(RibbonTest, ARefusedCommandShowsItsReasonTitledWithTheProgramName) {
  // The size is above the limit of 409, so the command is refused. This way of sending it has to
  // show the reason itself, as the test reads no returned error.
  app_.dispatch_passed_on("home.fontSize", {{"size", 500}});
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
}

TEST_F(RibbonTest, TypedFontSizesRunTheCommandOnlyWhenTheyAreNumbers) {
  std::vector<JsonValue> sent;
  // Records the parameters before any result is known, so a size that the command then refuses is
  // recorded too.
  app_.command_observer = [&](std::string_view id, const JsonValue& params) {
    if (id == "home.fontSize") sent.push_back(params);
  };
  struct Case {
    const char* text;
    std::optional<JsonValue> size;  // none: nothing is sent
  };
  // An empty optional means that nothing is sent, while an optional holding JSON null means that
  // null is sent. "NaN" and "inf" are read as numbers, but JSON has no form for them, so they
  // arrive as null. Spaces, commas and half-written exponents are no numbers, and "1e1" is 10.
  const Case cases[] = {
      {"11", JsonValue(11.0)}, {"10.5", JsonValue(10.5)}, {"+9", JsonValue(9.0)}, {"1e1", JsonValue(10.0)},
      {"NaN", JsonValue()},    {"inf", JsonValue()},      {"10,5", {}},           {" 11", {}},
      {"11 ", {}},             {"", {}},                  {".", {}},              {"1e", {}},
      {"1,000", {}},           {"eleven", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sent.clear();
    // Some of these values may be refused and leave a message, which must not carry over into the
    // next case.
    app_.widgets.message_box.reset();
    apply_font_size_text(app_, c.text);
    if (!c.size) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (JsonValue{{"size", *c.size}}));
  }
  app_.widgets.message_box.reset();
  // 500 is a number, so it is sent; the range is checked by the command, whose reason reaches the
  // user in the message box.
  apply_font_size_text(app_, "500");
  ASSERT_TRUE(app_.widgets.message_box.has_value());
  EXPECT_EQ(app_.widgets.message_box->text, "The number must be between 1 and 409.");
}

TEST_F(RibbonTest, ADoubleClickOnTheEmptyTitleBarMaximisesAndRestores) {
  const float y = 19.0f;  // the middle of the 38-point bar
  const float empty_x = 400.0f;
  app_.queue_click(empty_x, y, 0, 2, Modifiers{});
  frames(8);
  EXPECT_TRUE(platform_.maximized());
  // As in click_tab, one long frame separates this double click from the next, so the four presses
  // are not taken as one series.
  platform_.frame_step_ms = 400.0;
  frames(1);
  platform_.frame_step_ms = 16.0;
  app_.queue_click(empty_x, y, 0, 2, Modifiers{});
  frames(8);
  EXPECT_FALSE(platform_.maximized());
  // The AutoSave switch at the left is a control of the bar: a double click there toggles it
  // twice and leaves the window as it was.
  platform_.frame_step_ms = 400.0;
  frames(1);
  platform_.frame_step_ms = 16.0;
  const std::vector<ControlDescription> switches = with_role("switch");
  // The test reads element 0 and relies on the bar having a single switch, so a second one must
  // stop it here.
  ASSERT_EQ(switches.size(), 1u);
  const float switch_x = switches[0].rect.x + switches[0].rect.width / 2.0f;
  app_.queue_click(switch_x, y, 0, 2, Modifiers{});
  frames(8);
  EXPECT_FALSE(platform_.maximized());
  // A drag on the empty bar moves the window the pointer's way. (A real window then sees the
  // pointer back where it pressed; this one does not, so only the direction is checked.)
  app_.queue_drag(empty_x, y, empty_x + 30.0f, y + 10.0f, 4, Modifiers{});
  frames(12);
  EXPECT_GT(platform_.window_x, 0.0f);
  EXPECT_GT(platform_.window_y, 0.0f);
  // Kept for comparison: a drag that starts on the switch must leave the window exactly where the
  // first drag put it.
  const float moved_x = platform_.window_x;
  app_.queue_drag(switch_x, y, switch_x + 30.0f, y, 4, Modifiers{});  // from the AutoSave switch: no move
  frames(12);
  EXPECT_FLOAT_EQ(platform_.window_x, moved_x);
}

// Widgets drawn in a frame of their own after the App's, with pointer state set by hand.
class WidgetFrameTest : public RibbonTest {
 protected:
  // Draws one frame by hand inside a plain window. The pointer state has to be set before
  // NewFrame, where the toolkit works out hovering, presses and releases from the change since the
  // frame before. A click therefore takes several calls: over the widget, button down, button up.
  // The default position lies outside the screen, so nothing is hovered.
  template <class Draw>
  void widget_frame(Draw draw, ImVec2 mouse = ImVec2(-1.0f, -1.0f), bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(100.0f, 100.0f));
    ImGui::SetNextWindowSize(ImVec2(800.0f, 400.0f));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // Starts a new list, so that only what draw() describes ends up in controls_ and not the app's
    // own controls.
    begin_control_descriptions();
    draw();
    controls_ = take_frame_controls();
    ImGui::End();
    ImGui::Render();
  }
  std::vector<ControlDescription> controls_;
};

// Measures one line with the font and size that the expected button widths are based on. The last
// 0 turns wrapping off, and the huge limit keeps the text from being cut.
float line_width(const char* text) {
  ImFont* font = font_for_text("ui", 11.5f, text);
  return font->CalcTextSizeA(11.5f, 1e9f, 0.0f, text).x;
}

TEST_F(WidgetFrameTest, ButtonSizesFollowTheirLabels) {
  ImVec2 two_line, narrow, empty;
  // The sizes are asked for inside a frame because measuring text needs the toolkit's font set up.
  widget_frame([&] {
    two_line = large_button_size("Conditional\nFormatting", true);
    narrow = large_button_size("Cut", false);
    empty = small_button_size("", false);
  });
  // The wider line sets the width. The drop-down arrow sits beside the last line and adds 14 to
  // that line alone; 12 more is the margin for both sides together.
  EXPECT_FLOAT_EQ(two_line.x, std::max(line_width("Conditional"), line_width("Formatting") + 14.0f) + 12.0f);
  EXPECT_FLOAT_EQ(two_line.y, 72.0f);
  // "Cut" is narrower than the least width of a large button, so that minimum of 44 shows.
  EXPECT_FLOAT_EQ(narrow.x, 44.0f);
  EXPECT_FLOAT_EQ(empty.x, 24.0f);
  EXPECT_FLOAT_EQ(empty.y, 23.0f);
  ImVec2 drawn;
  widget_frame([&] {
    const Response r = ribbon_large_button(IconKind::ConditionalFormatting, "Conditional\nFormatting", "", true);
    drawn = ImVec2(r.max.x - r.min.x, r.max.y - r.min.y);
  });
  // The size that was computed and the one that is drawn must agree, or a layout planned with the
  // first would not fit.
  EXPECT_FLOAT_EQ(drawn.x, two_line.x);
  ASSERT_EQ(controls_.size(), 1u);
  EXPECT_EQ(controls_[0].label, "Conditional Formatting");
}

TEST_F(WidgetFrameTest, ADisabledPasteIsDescribedAsADisabledButton) {
  widget_frame([&] { (void)ribbon_large_button(IconKind::Paste, "Paste", "Paste", true, false); });
  ASSERT_EQ(controls_.size(), 1u);
  EXPECT_EQ(controls_[0].role, "button");
  EXPECT_EQ(controls_[0].label, "Paste");
  EXPECT_FALSE(controls_[0].enabled);
  // An empty state differs from false: this is a plain button, not a toggle that happens to be
  // off.
  EXPECT_FALSE(controls_[0].checked.has_value());
}

TEST_F(WidgetFrameTest, TheSplitButtonsArrowHalfReportsItself) {
  SplitResponse split;
  ImVec2 arrow;
  // The first frame only finds out where the arrow half lies. The next three hover, press and
  // release there, and the click is reported by the last, whose result is the one checked.
  widget_frame([&] { split = split_button(IconKind::Borders, std::nullopt, "Borders"); });
  arrow = ImVec2((split.arrow.min.x + split.arrow.max.x) / 2.0f, (split.arrow.min.y + split.arrow.max.y) / 2.0f);
  EXPECT_FLOAT_EQ(split.arrow.max.x - split.arrow.min.x, 13.0f);
  widget_frame([&] { split = split_button(IconKind::Borders, std::nullopt, "Borders"); }, arrow, false);
  widget_frame([&] { split = split_button(IconKind::Borders, std::nullopt, "Borders"); }, arrow, true);
  widget_frame([&] { split = split_button(IconKind::Borders, std::nullopt, "Borders"); }, arrow, false);
  EXPECT_FALSE(split.main_clicked);
  EXPECT_TRUE(split.arrow.clicked);
}

TEST_F(WidgetFrameTest, TheDraftFieldCommitsWhenLeftButNotOnEscape) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    std::optional<std::string> result;
    ImVec2 field;
    const auto draw = [&] {
      result = draft_text_field("title", "Old");
      field = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2.0f,
                     (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2.0f);
    };
    // The field's place is known only after it has been drawn once. The next two frames click it
    // to give it the focus for typing.
    widget_frame(draw);
    widget_frame(draw, field, true);
    widget_frame(draw, field, false);
    ImGui::GetIO().AddInputCharacter('!');
    widget_frame(draw, field, false);
    // The field hands back nothing while it is being edited; the text comes once, when the field
    // is left.
    EXPECT_FALSE(result);
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 away(field.x, field.y + 200.0f);
    if (escape) {
      // KeysDown is indexed by the platform's key number, so the toolkit's own key has to go
      // through KeyMap. The key is held for one frame only.
      io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
      widget_frame(draw, field, false);
      io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
    } else {
      widget_frame(draw, away, true);
    }
    // The text may come in the frame of leaving or in the one after, and each frame overwrites the
    // result, so the first answer is kept.
    std::optional<std::string> left = result;
    widget_frame(draw, away, false);
    if (!left) left = result;
    if (escape)
      EXPECT_FALSE(left);
    else
      EXPECT_EQ(left.value_or(""), "Old!");
  }
}

TEST_F(WidgetFrameTest, EveryIconKindDrawsEvenIntoAnEmptyRectangle) {
  widget_frame([&] {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    for (std::size_t k = 0; k < kIconKindCount; ++k) {
      // The count is taken before both calls, so together they must add vertices. The first, with
      // no width or height, is there to show that an empty rectangle can be painted without
      // trouble.
      const auto before = draw.VtxBuffer.Size;
      paint_icon(draw, ImVec2(110.0f, 110.0f), ImVec2(110.0f, 110.0f), static_cast<IconKind>(k), IM_COL32(0, 0, 0, 255));
      paint_icon(draw, ImVec2(110.0f, 110.0f), ImVec2(140.0f, 140.0f), static_cast<IconKind>(k), IM_COL32(0, 0, 0, 255));
      EXPECT_GT(draw.VtxBuffer.Size, before) << k;
    }
  });
}

TEST(IconPainter, SquareUnitLineWidthsAndFaintColour) {
  // The square takes the shorter side, 20, and is centred along the longer: (30 - 20) / 2 = 5. A
  // unit is a sixteenth of the side, 20 / 16 = 1.25.
  const IconSquare square = icon_square(ImVec2(0.0f, 0.0f), ImVec2(30.0f, 20.0f));
  EXPECT_FLOAT_EQ(square.origin.x, 5.0f);
  EXPECT_FLOAT_EQ(square.origin.y, 0.0f);
  EXPECT_FLOAT_EQ(square.unit, 1.25f);
  // The scale is held between 1 and 2: 0.875 counts as 1 and leaves 1.15, 1.875 is used as it is,
  // and 3.0 counts as 2, giving 1.6 * 2 = 3.2.
  EXPECT_FLOAT_EQ(icon_line_width(1.15f, 0.875f), 1.15f);
  EXPECT_FLOAT_EQ(icon_line_width(1.15f, 1.875f), 1.875f * 1.15f);
  EXPECT_FLOAT_EQ(icon_line_width(1.15f, 2.0f), 2.3f);
  EXPECT_FLOAT_EQ(icon_line_width(1.6f, 3.0f), 3.2f);
  EXPECT_EQ(icon_faint(IM_COL32(0, 0, 0, 255)), IM_COL32(0, 0, 0, 115));
  // Colour and alpha are all reduced to 45 percent, 255 * 0.45 = 114.75, rounded to 115. Reducing
  // alpha alone would leave the white at 255.
  EXPECT_EQ(icon_faint(IM_COL32(255, 255, 255, 255)), IM_COL32(115, 115, 115, 115));
  EXPECT_EQ(icon_faint(IM_COL32(0, 0, 0, 0)), IM_COL32(0, 0, 0, 0));
}

TEST(IconPainter, NamedIconsFoldCaseAndTrimNothing) {
  EXPECT_EQ(icon_by_name("PIE CHART"), IconKind::PieChart);
  EXPECT_EQ(icon_by_name("Pie Chart"), IconKind::PieChart);
  EXPECT_EQ(icon_by_name("text"), IconKind::TextBox);
  // Part of a name finds nothing, nor does a name with a space behind it; apart from case the
  // whole text must match.
  EXPECT_EQ(icon_by_name("pie"), std::nullopt);
  EXPECT_EQ(icon_by_name("pie chart "), std::nullopt);
  EXPECT_EQ(icon_by_name(""), std::nullopt);
  // Both counts are fixed here, so adding or removing an icon means changing them as well.
  EXPECT_EQ(named_icons().size(), 30u);
  EXPECT_EQ(kIconKindCount, 116u);
}

TEST(Translation, EnglishShowsThePartAfterTheLastBar) {
  EXPECT_EQ(tr(Language::English, "Options|General"), "General");
  EXPECT_EQ(tr(Language::English, "a|b|c"), "c");
  // The key has no German text here, so it falls back to the part after the last bar, as in
  // English.
  EXPECT_EQ(tr(Language::German, "a|b|c"), "c");
  EXPECT_EQ(tr(Language::English, "x|"), "");
  EXPECT_EQ(tr(Language::English, "Bold (\u2318B)"), "Bold (\u2318B)");
  const std::string long_key(78, 'k');
  EXPECT_EQ(tr(Language::Japanese, long_key), long_key);
  // The view is of the given text, never a copy.
  const std::string key = "Sheet Options|Print";
  // "Sheet Options" is 13 characters and the bar is one more, so the view starts 14 into the key.
  // As it points into the caller's text, that text must live as long as the view is used.
  EXPECT_EQ(tr(Language::French, key).data(), key.data() + 14);
}

}  // namespace
}  // namespace tabulon::ui
