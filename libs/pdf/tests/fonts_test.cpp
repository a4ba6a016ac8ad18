#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "font_root.hpp"
#include "tabulon/pdf/face_candidates.hpp"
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

// Widths of texts the standard fonts show: the built-in metrics, where no face is installed.
TEST(PdfFonts, StandardWidths) {
  const NoInstalledFaces standard_only;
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

// Sans text measures as the window's cell face draws it, and the page shows the standard sans
// face stretched run by run to that width, so what fits a column on screen fits it on paper.
TEST(PdfFonts, SansTextMeasuresInTheFaceTheWindowDraws) {
  const auto installed = [](std::string_view family) {
    return std::ranges::any_of(family_candidates(family), [](const FaceCandidate& c) {
      std::error_code ignored;
      return std::filesystem::is_regular_file(c.path, ignored);
    });
  };
  if (!installed("cell")) GTEST_SKIP() << "no face of the cell family is installed";
  float standard = 0;
  {
    const NoInstalledFaces standard_only;
    standard = text_width(0, 11, "$1,234.50");
  }
  const float measured = text_width(0, 11, "$1,234.50");
  if (std::filesystem::exists("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf")) {
    EXPECT_LT(measured, standard * 0.95f);  // the usual sheet font's twin is narrower
  }
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_text(page, 10, 20, 11, 0, 0, "$1,234.50");
  const std::size_t tf = page.content.find(" Tf ");
  if (measured == standard) {
    EXPECT_EQ(page.content.find(" Tz"), std::string::npos) << page.content;
  } else {
    ASSERT_NE(tf, std::string::npos) << page.content;
    const float stretch = std::stof(page.content.substr(tf + 4));
    EXPECT_NEAR(standard * stretch / 100.0f, measured, 0.01f) << page.content;
    EXPECT_NE(page.content.find("Tj\n100 Tz\nET"), std::string::npos) << page.content;  // state put back
  }
  // Serif and fixed-pitch text keeps the standard metrics.
  const NoInstalledFaces standard_only;
  const float times = text_width(4, 11, "$1,234.50");
  set_font_root("/");
  EXPECT_FLOAT_EQ(text_width(4, 11, "$1,234.50"), times);
}

}  // namespace
}  // namespace tabulon::pdf
