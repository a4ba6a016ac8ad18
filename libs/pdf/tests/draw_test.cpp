/*
 * Checks the drawing calls by the exact content text they append to a page, without rendering
 * anything. Coordinates go in with y growing downwards from the top and come out in PDF's upward
 * y, so most expected lines show the height of 792 less the given y. The tests also fix which
 * input is dropped, which is clamped, and what page state beside the content (fonts, images, open
 * states) may change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "font_root.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

constexpr std::uint32_t kRed = 0x0000FF;

TEST(PdfDraw, ArcPointsTurnClockwiseFromTheTop) {
  std::vector<Point> points;
  // Two steps over a quarter turn give angles of 0, 45 and 90 degrees, each point lying at 10 + 2
  // sin a, 10 - 2 cos a. The middle one is therefore about 11.414, 8.586.
  arc_points(10, 10, 2, 0, std::numbers::pi_v<float> / 2, 2, 0, 2, points);
  ASSERT_EQ(points.size(), 3u);
  const float h = 2 * std::sin(std::numbers::pi_v<float> / 4);
  const Point want[] = {{10, 8}, {10 + h, 10 - h}, {12, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i].x, want[i].x, 1e-5f) << i;
    EXPECT_NEAR(points[i].y, want[i].y, 1e-5f) << i;
  }
  // A range from 3 to 2 is empty. The vector still holds the three earlier points, so the call
  // neither adds to it nor clears it.
  arc_points(0, 0, 1, 0, 1, 4, 3, 2, points);
  EXPECT_EQ(points.size(), 3u);
}

TEST(PdfDraw, PageSizesAreClamped) {
  // Each side is limited on its own, 2 up to 3 and 20,000 down to 14,400, while a side that is not
  // finite falls back to Letter's.
  PdfDocument doc;
  const PdfPage& small = add_page(doc, 2, 20'000);
  EXPECT_EQ(small.width, 3);
  EXPECT_EQ(small.height, 14'400);
  const PdfPage& fallback = add_page(doc, NAN, INFINITY);
  EXPECT_EQ(fallback.width, 612);
  EXPECT_EQ(fallback.height, 792);
}

// Each operation's line on a fresh Letter page; an empty line means nothing is appended.
TEST(PdfDraw, OperationLines) {
  // Keeps the text cases on the standard fonts, whatever faces the machine has.
  const NoInstalledFaces standard_only;
  const float dash_nan[] = {3, NAN}, dash_zero[] = {0, 0}, dash_negative[] = {-2, 3};
  const float dash_ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Point two[] = {{10, 10}, {200, 10}}, one[] = {{1, 1}}, bad[] = {{1, 1}, {NAN, 2}};
  struct Case {
    std::string_view name;
    std::function<void(PdfPage&)> draw;
    std::string_view line;
  };
  // The first case shows the conversions: red sits in the low byte of a colour, and y becomes 792
  // - 5 - 20 = 767. Unusable fills vanish, but a clip is still written, with its NaN and negative
  // width as 0. A dash pattern with NaN or nothing but zeros draws solid, a negative dash counts
  // as 0, and entries past the eighth are cut. A circle's control points lie 5.523 from the axis
  // points for a radius of 10. Text size is capped at 10,000, and a NaN angle draws level text.
  const Case kCases[] = {
      {"red rectangle", [](PdfPage& p) { fill_rect(p, 5, 5, 10, 20, kRed); }, "1 0 0 rg\n5 767 10 20 re f\n"},
      {"zero height", [](PdfPage& p) { fill_rect(p, 5, 5, 10, 0, kRed); }, ""},
      {"negative width", [](PdfPage& p) { fill_rect(p, 5, 5, -10, 20, kRed); }, ""},
      {"stroke negative width", [](PdfPage& p) { stroke_rect(p, 5, 5, -10, 20, -1, 0x808080); },
       "0.502 0.502 0.502 RG\n0 w [] 0 d\n5 767 -10 20 re S\n"},
      {"clip unchecked", [](PdfPage& p) { clip_rect(p, NAN, 0, -5, 10); }, "0 782 0 10 re W n\n"},
      {"solid line", [](PdfPage& p) { line(p, 0, 0, 10, 10, 2, 0xFFFFFF); },
       "1 1 1 RG\n2 w [] 0 d\n0 792 m 10 782 l S\n"},
      {"dash with NaN", [&](PdfPage& p) { dashed_line(p, 0, 0, 1, 1, 1, 0, dash_nan); },
       "0 0 0 RG\n1 w [] 0 d\n0 792 m 1 791 l S\n"},
      {"dash all zero", [&](PdfPage& p) { dashed_line(p, 0, 0, 1, 1, 1, 0, dash_zero); },
       "0 0 0 RG\n1 w [] 0 d\n0 792 m 1 791 l S\n"},
      {"dash negative", [&](PdfPage& p) { dashed_line(p, 0, 0, 1, 1, 1, 0, dash_negative); },
       "0 0 0 RG\n1 w [0 3] 0 d\n0 792 m 1 791 l S\n"},
      {"dash of ten", [&](PdfPage& p) { dashed_line(p, 0, 0, 1, 1, 1, 0, dash_ten); },
       "0 0 0 RG\n1 w [1 2 3 4 5 6 7 8] 0 d\n0 792 m 1 791 l S\n"},
      {"line not finite", [](PdfPage& p) { line(p, 0, INFINITY, 1, 1, 1, 0); }, ""},
      {"polyline", [&](PdfPage& p) { dashed_polyline(p, two, 1, 0, {}); },
       "0 0 0 RG\n1 w [] 0 d 1 j\n10 782 m 200 782 l  S\n"},
      {"polygon both", [&](PdfPage& p) { polygon(p, two, kRed, Stroke{0, 1}); },
       "1 0 0 rg\n0 0 0 RG\n1 w [] 0 d 1 j\n10 782 m 200 782 l h B\n"},
      {"polygon one point", [&](PdfPage& p) { polygon(p, one, kRed, std::nullopt); }, ""},
      {"polygon no paint", [&](PdfPage& p) { polygon(p, two, std::nullopt, std::nullopt); }, ""},
      {"polygon not finite", [&](PdfPage& p) { polygon(p, bad, kRed, std::nullopt); }, ""},
      {"circle", [](PdfPage& p) { circle(p, 100, 100, 10, std::nullopt, Stroke{0, 1}); },
       "0 0 0 RG\n1 w [] 0 d\n110 692 m 110 697.523 105.523 702 100 702 c 94.477 702 90 697.523 90 692 c "
       "90 686.477 94.477 682 100 682 c 105.523 682 110 686.477 110 692 c h S\n"},
      {"circle zero radius", [](PdfPage& p) { circle(p, 100, 100, 0, kRed, std::nullopt); }, ""},
      {"level text", [](PdfPage& p) { draw_text(p, 10, 20, 12, 0, 0, "Hi"); },
       "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 10 772 Tm\n(Hi) Tj\nET\n"},
      {"upright text", [](PdfPage& p) { draw_text(p, 10, 20, 50'000, 5, 0, "a", std::numbers::pi_v<float> / 2); },
       "BT\n0 0 0 rg\n/F6 10000 Tf\n0 -1 1 0 10 772 Tm\n(a) Tj\nET\n"},
      {"text angle NaN", [](PdfPage& p) { draw_text(p, 10, 20, 12, 0, 0, "a", NAN); },
       "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 10 772 Tm\n(a) Tj\nET\n"},
      {"empty text", [](PdfPage& p) { draw_text(p, 10, 20, 12, 0, 0, ""); }, ""},
      {"size zero", [](PdfPage& p) { draw_text(p, 10, 20, 0, 0, 0, "a"); }, ""},
      {"NaN x", [](PdfPage& p) { draw_text(p, NAN, 20, 12, 0, 0, "a"); }, ""},
      {"restore without save", [](PdfPage& p) { restore_state(p); }, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PdfDocument doc;
    PdfPage& page = add_page(doc, 612, 792);
    c.draw(page);
    EXPECT_EQ(page.content, c.line);
    // A font marked by a call that drew nothing would still cost the file a font object, as the
    // writer goes by these flags.
    if (c.line.empty()) {
      EXPECT_EQ(page.fonts_used, (std::array<bool, 12>{}));
    }
  }
}

TEST(PdfDraw, ImagesKeepAMaskOnlyWhenSomePixelIsNotOpaque) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  std::vector<std::uint8_t> rgba(4 * 4, 255);
  draw_image(page, 0, 0, 10, 10, rgba, 2, 2);
  // Byte 7 is the alpha of the second pixel, which is why the mask's entry 1 is checked below.
  rgba[7] = 254;
  draw_image(page, 0, 0, 10, 10, rgba, 2, 2);
  // Three by two pixels need 24 bytes and the buffer has 16.
  draw_image(page, 0, 0, 10, 10, rgba, 3, 2);   // too few bytes
  draw_image(page, 0, 0, 10, 10, rgba, 0, 2);   // no pixels
  draw_image(page, 0, 0, NAN, 10, rgba, 2, 2);  // no size
  ASSERT_EQ(page.images.size(), 2u);
  EXPECT_FALSE(page.images[0].alpha);
  ASSERT_TRUE(page.images[1].alpha);
  EXPECT_EQ((*page.images[1].alpha)[1], 254);
  EXPECT_EQ(page.images[1].rgb.size(), 12u);
  // The rejected calls leave no trace here either, and the names run in step with the order of
  // page.images, from which the writer numbers them.
  EXPECT_EQ(page.content, "q 10 0 0 10 0 782 cm /Im1 Do Q\nq 10 0 0 10 0 782 cm /Im2 Do Q\n");
}

TEST(PdfDraw, ContentCapStopsDrawingButNotStates) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  page.content.assign(67'108'864, ' ');
  fill_rect(page, 5, 5, 10, 20, kRed);  // at the cap exactly: still appended
  const std::size_t past_cap = page.content.size();
  EXPECT_GT(past_cap, 67'108'864u);
  fill_rect(page, 5, 5, 10, 20, kRed);
  draw_text(page, 5, 5, 10, 0, 0, "x");
  EXPECT_EQ(page.content.size(), past_cap);
  EXPECT_FALSE(page.fonts_used[0]);
  // Saves and restores must go on past the cap, or a state opened before it could never be closed.
  // Two saves and a restore add two bytes each, six in all, and leave one state open.
  save_state(page);
  save_state(page);
  restore_state(page);
  EXPECT_EQ(page.content.size(), past_cap + 6);
  EXPECT_EQ(page.open_states, 1u);
}

}  // namespace
}  // namespace tabulon::pdf
