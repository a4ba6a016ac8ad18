#include "tabulon/ui/fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

TEST(FontFamilyFor, NameRulesPickAFixedFamily) {
  publish_registered_families({});
  struct Case {
    std::string_view name;
    bool bold, italic;
    std::string_view family;
  };
  constexpr Case kCases[] = {
      {"Liberation Mono", true, false, "mono"},     {"Courier New", true, false, "mono"},
      {"Monotype Corsiva", false, true, "mono"},    {"DejaVu Serif", true, true, "serif"},
      {"Georgia", true, true, "serif"},             {"Liberation Serif", false, false, "serif"},
      {"Cambria Math", false, false, "serif"},      {"Garamond", false, false, "serif"},
      {"Liberation Sans", true, false, "cell-bold"}, {"Generic Sans Serif", false, false, "cell"},
      {"Calibri", false, true, "cell-italic"},      {"Calibri", true, true, "cell-bold-italic"},
      {"", false, false, "cell"},                   {"CONSOLAS", false, false, "mono"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    EXPECT_EQ(font_family_for(c.name, c.bold, c.italic), c.family);
  }
}

TEST(FontFamilyFor, ARegisteredWorkbookFamilyWins) {
  publish_registered_families({"fnt:Garamond:bn"});
  EXPECT_EQ(font_family_for("Garamond", true, false), "fnt:Garamond:bn");
  EXPECT_EQ(font_family_for("Garamond", false, false), "serif");
  EXPECT_EQ(font_family_for("garamond", true, false), "serif");  // the name is taken as written
  publish_registered_families({});
  EXPECT_EQ(font_family_for("Garamond", true, false), "serif");
}

TEST(TextWidth, GrowsWithTextAndSize) {
  HeadlessPlatform platform;
  set_fonts(install_fonts(Language::English, {}));
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  const float narrow = text_width("cell", 11.0f, "ab");
  EXPECT_GT(narrow, 0.0f);
  EXPECT_GT(text_width("cell", 11.0f, "abcd"), narrow);
  EXPECT_GT(text_width("cell", 22.0f, "ab"), narrow);
  EXPECT_EQ(text_width("cell", 11.0f, ""), 0.0f);
}

}  // namespace
}  // namespace tabulon::ui
