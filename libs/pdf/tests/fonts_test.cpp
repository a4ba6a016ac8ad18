#include <gtest/gtest.h>

#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

TEST(PdfFonts, FamilyNames) {
  struct Case {
    std::string_view name;
    FontFamily family;
  };
  constexpr Case kCases[] = {
      {"Consolas", FontFamily::Courier},        {"Source Code Pro", FontFamily::Courier},
      {"MONOSPACE", FontFamily::Courier},       {"Segoe UI Mono", FontFamily::Courier},
      {"Times New Roman", FontFamily::Times},   {"Georgia", FontFamily::Times},
      {"Book Antiqua", FontFamily::Times},      {"Calibri", FontFamily::Helvetica},
      {"PT Sans Serif", FontFamily::Helvetica}, {"Noto Sans Serif", FontFamily::Helvetica},
      {"Sans", FontFamily::Helvetica},          {"", FontFamily::Helvetica},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map_font_family(c.name), c.family);
  }
  EXPECT_EQ(font_index(FontFamily::Times, true, true), 7);
}

// Widths of texts the standard fonts show: the built-in metrics, whatever faces are installed.
TEST(PdfFonts, StandardWidths) {
  struct Case {
    int font;
    std::string_view text;
    float width;  // at 10 points
  };
  constexpr Case kCases[] = {
      {0, "Hello", 22.78f},      {2, "Hello", 22.78f},      {8, "Hello", 30.0f},
      {0, "\xC3\xA9", 5.56f},    {4, "\xC3\xA9", 4.44f},    {0, "\xE2\x82\xAC", 5.56f},
      {4, "\xE2\x82\xAC", 5.0f}, {0, "\xE2\x80\x94", 10.0f}, {5, "\xE2\x84\xA2", 10.0f},
      {0, "\t", 5.56f},          {4, "\t", 5.0f},           {1, "'", 2.38f},
      {0, "@", 10.15f},          {7, "W", 10.0f},           {3, "|", 2.8f},
      {4, "\xC5\x92", 9.44f},    {0, "", 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.font));
    EXPECT_FLOAT_EQ(text_width(c.font, 10, c.text), c.width);
  }
  EXPECT_EQ(width_proxy(U'\u00DF'), 'b');
  EXPECT_EQ(width_proxy(U'\u0100'), std::nullopt);
}

}  // namespace
}  // namespace tabulon::pdf
