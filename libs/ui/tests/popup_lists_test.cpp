// The small pop-up bodies drawn headless inside a window of their own.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "blank_book.hpp"
#include "panes/popup_lists.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The hidden name is tried alone first, so the empty result cannot come from some other name being
// picked.
TEST(VisibleNames, HiddenNamesAreLeftOut) {
  model::Workbook book;
  book.names.push_back({.name = "_secret", .formula = "=1", .hidden = true});
  EXPECT_TRUE(visible_names(book).empty());
  book.names.push_back({.name = "Rate", .formula = "=0.1"});
  EXPECT_EQ(visible_names(book), std::vector<std::string>{"Rate"});
}

TEST(CategoryFunctions, SpanishShowsItsWordUnlessTheWorkbookNamesIt) {
  App app(engine_with_blank_book(), HostCallbacks{});
  // Builds the category list anew on each call, so a changed language or a newly defined name
  // takes effect. The "<absent>" text tells a missing function from one with an unexpected word.
  const auto shown = [&](std::string_view english) {
    for (const CategoryFunction& f : category_functions(app, "MathTrig"))
      if (f.name == english) return f.shown;
    return std::string("<absent>");
  };
  EXPECT_EQ(shown("SUM"), "SUM");
  app.ui.language = Language::Spanish;
  EXPECT_EQ(shown("SUM"), "SUMA");
  // Once SUMA is a name in the workbook, showing it for the function would be ambiguous, so the
  // list goes back to the English SUM.
  ASSERT_TRUE(app.engine.run("formulas.defineName", JsonValue{{"name", "SUMA"}, {"refersTo", "=1"}}));
  EXPECT_EQ(shown("SUM"), "SUM");
  for (const CategoryFunction& f : category_functions(app, "MathTrig")) EXPECT_NE(f.name, "IF");
}

// The bodies drawn in a window of their own, frame by frame, with the pointer where a test
// puts it; each frame's described controls are kept.
class PopupListTest : public ::testing::Test {
 protected:
  PopupListTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.command_observer = [this](std::string_view id, const JsonValue& p) { sent_.emplace_back(std::string(id), p); };
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // ImGui wants its font atlas built before NewFrame. Nothing is rendered here, so the pixels
    // are fetched for that effect and ignored.
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  }
  // Runs one ImGui frame by hand, without platform_. Input is set before NewFrame, which reads it,
  // and the body's controls are collected between begin_control_descriptions() and
  // take_frame_controls(). The default pointer position lies outside the window, so nothing is
  // hovered unless a test asks for it.
  template <class Body>
  void frame(Body body, ImVec2 mouse = ImVec2(-1, -1), bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 4000);
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    begin_control_descriptions();
    // A fixed place and size keep each row where it was, so a position read in one frame still
    // hits in the next. The height of 4000 leaves room for long lists without scrolling.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 4000));
    ImGui::Begin("popup");
    body();
    ImGui::End();
    controls_ = take_frame_controls();
    ImGui::EndFrame();
  }
  // Draws the body four times: to lay it out, to hover, to press and to release. The centre is
  // worked out before the second frame, because frame() replaces the list that c points into.
  template <class Body>
  void click(Body body, std::string_view label) {
    frame(body);
    const ControlDescription* c = control(label);
    ASSERT_TRUE(c) << label;
    const ImVec2 at(c->rect.x + c->rect.width / 2, c->rect.y + c->rect.height / 2);
    frame(body, at);
    frame(body, at, true);
    frame(body, at);
  }
  const ControlDescription* control(std::string_view label) const {
    for (const ControlDescription& c : controls_)
      if (c.label == label) return &c;
    return nullptr;
  }

  // Has to stay the first member, since the constructor already uses the ImGui context.
  HeadlessPlatform platform_;  // the toolkit's context
  App app_;
  std::vector<std::pair<std::string, JsonValue>> sent_;
  std::vector<ControlDescription> controls_;
};

TEST_F(PopupListTest, TheNameBoxListSaysWhenThereAreNoNamesAndGoesToAPickedOne) {
  ASSERT_TRUE(app_.engine.run("formulas.defineName", JsonValue{{"name", "Rate"}, {"refersTo", "=Sheet1!$C$4"}}));
  const std::vector<std::string> none;
  frame([&] { name_box_list(app_, none); });
  EXPECT_TRUE(control("No names defined"));
  const std::vector<std::string> names = visible_names(*(*app_.engine.active_document())->workbook);
  bool picked = false;
  // The body runs in four frames and reports the pick in the one where it happens, so the flag is
  // or-ed. The call stands on the left of || so that the list is drawn even after a pick.
  click([&] { picked = name_box_list(app_, names) || picked; }, "Rate");
  EXPECT_TRUE(picked);
  // $C$4 is row 3, column 2 when counted from zero.
  EXPECT_EQ((*app_.engine.active_document())->selection.active, (core::CellRef{3, 2}));
  EXPECT_EQ(app_.grid_panel.reveal_request, 0);
  // A name that goes nowhere is not reported, and the grid still looks.
  app_.grid_panel.reveal_request.reset();
  // The list shows whatever names the caller passes, so it can hold one the workbook does not
  // know. The request was cleared above, so the check below sees one set by this pick.
  const std::vector<std::string> stale = {"Gone"};
  click([&] { name_box_list(app_, stale); }, "Gone");
  EXPECT_FALSE(app_.widgets.message_box);
  EXPECT_EQ(app_.grid_panel.reveal_request, 0);
}

// SUMA is just the label in the Spanish menu; the command carries SUM, so it does not depend on
// the interface language.
TEST_F(PopupListTest, APickedFunctionIsInsertedByItsEnglishNameAndAThemeIsApplied) {
  app_.ui.language = Language::Spanish;
  click([&] { function_category_menu(app_, "MathTrig"); }, "SUMA");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back(), (std::pair<std::string, JsonValue>{"formulas.insertFunction", {{"name", "SUM"}}}));
  click([&] { theme_list(app_); }, "Ocean");
  EXPECT_EQ(sent_.back(), (std::pair<std::string, JsonValue>{"pageLayout.theme", {{"name", "Ocean"}}}));
  EXPECT_EQ((*app_.engine.active_document())->workbook->theme.name, "Ocean");
}

TEST_F(PopupListTest, HoveringAComboRowHighlightsItAndASecondClickReplacesTheChoice) {
  const std::vector<ComboOption> options = {{"Arial", "arial"}, {"Calibri", "calibri"}, {"Georgia", "georgia"}};
  // These are indexes into options, so the rows are Arial and Georgia. The highlight uses the same
  // numbering: hovering Georgia, the second row drawn, gives 2 and not 1.
  const std::vector<std::size_t> filtered = {0, 2};
  std::size_t highlighted = 0;
  std::optional<std::string> chosen;
  const auto body = [&] { combo_list_rows(options, filtered, highlighted, chosen); };
  frame(body);
  EXPECT_FALSE(control("Calibri"));  // filtered out
  const ControlDescription* georgia = control("Georgia");
  ASSERT_TRUE(georgia);
  frame(body, ImVec2(georgia->rect.x + 5, georgia->rect.y + 3));
  EXPECT_EQ(highlighted, 2u);
  click(body, "Georgia");
  EXPECT_EQ(chosen, "georgia");
  click(body, "Arial");
  EXPECT_EQ(chosen, "arial");
  EXPECT_EQ(highlighted, 0u);
}

// The body reads the flag and clears it. The first frame uses it up, and the box is checked for
// being active after the second.
TEST_F(PopupListTest, TheTextBoxEditorTakesTheKeyboardEachTimeItsFlagIsSet) {
  std::string text = "Quarterly notes";
  bool focus = true;
  const Rect rect{20, 30, 160, 60};
  const auto body = [&] { text_box_editor_body(text, focus, 1.25f, rect); };
  frame(body);
  EXPECT_FALSE(focus);
  frame(body);
  const ControlDescription* area = control("text box");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->rect.width, 160.0f);
  EXPECT_GE(area->rect.height, 60.0f);
  EXPECT_NE(ImGui::GetActiveID(), 0u);
  // The edit ends elsewhere; opening it again sets the flag anew and the box takes the keyboard.
  ImGui::ClearActiveID();
  // With the flag still false, drawing the box again must not take the keyboard back.
  frame(body);
  EXPECT_EQ(ImGui::GetActiveID(), 0u);
  focus = true;
  frame(body);
  frame(body);
  EXPECT_FALSE(focus);
  EXPECT_NE(ImGui::GetActiveID(), 0u);
}

}  // namespace
}  // namespace tabulon::ui
