// The small pop-up bodies drawn headless inside a window of their own.
#include <gtest/gtest.h>
#include <imgui.h>

#include "blank_book.hpp"
#include "panes/popup_lists.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

TEST(VisibleNames, HiddenNamesAreLeftOut) {
  model::Workbook book;
  book.names.push_back({.name = "_secret", .formula = "=1", .hidden = true});
  EXPECT_TRUE(visible_names(book).empty());
  book.names.push_back({.name = "Rate", .formula = "=0.1"});
  EXPECT_EQ(visible_names(book), std::vector<std::string>{"Rate"});
}

TEST(CategoryFunctions, SpanishShowsItsWordUnlessTheWorkbookNamesIt) {
  App app(engine_with_blank_book(), HostCallbacks{});
  const auto shown = [&](std::string_view english) {
    for (const CategoryFunction& f : category_functions(app, "MathTrig"))
      if (f.name == english) return f.shown;
    return std::string("<absent>");
  };
  EXPECT_EQ(shown("SUM"), "SUM");
  app.ui.language = Language::Spanish;
  EXPECT_EQ(shown("SUM"), "SUMA");
  ASSERT_TRUE(app.engine.run("formulas.defineName", JsonValue{{"name", "SUMA"}, {"refersTo", "=1"}}));
  EXPECT_EQ(shown("SUM"), "SUM");
  for (const CategoryFunction& f : category_functions(app, "MathTrig")) EXPECT_NE(f.name, "IF");
}

TEST(ComboListRows, HoveringHighlightsAndASecondClickReplacesTheChoice) {
  HeadlessPlatform platform;  // a toolkit context
  const std::vector<ComboOption> options = {{"Arial", "arial"}, {"Calibri", "calibri"}, {"Georgia", "georgia"}};
  const std::vector<std::size_t> filtered = {0, 2};
  std::size_t highlighted = 0;
  std::optional<std::string> chosen;
  ImGuiIO& io = ImGui::GetIO();
  const auto frame = [&](ImVec2 mouse, bool down) {
    io.DisplaySize = ImVec2(400, 300);
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(200, 200));
    ImGui::Begin("list");
    combo_list_rows(options, filtered, highlighted, chosen);
    const ImVec2 second = ImGui::GetItemRectMin();
    ImGui::End();
    ImGui::EndFrame();
    return second;
  };
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  const ImVec2 georgia = frame(ImVec2(-1, -1), false);
  const ImVec2 at(georgia.x + 5, georgia.y + 3);
  frame(at, false);
  EXPECT_EQ(highlighted, 2u);
  frame(at, true);
  frame(at, false);
  EXPECT_EQ(chosen, "georgia");
  const ImVec2 arial(at.x, at.y - ImGui::GetTextLineHeightWithSpacing());
  frame(arial, false);
  frame(arial, true);
  frame(arial, false);
  EXPECT_EQ(chosen, "arial");
  EXPECT_EQ(highlighted, 0u);
}

}  // namespace
}  // namespace tabulon::ui
