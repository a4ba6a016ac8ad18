/*
 * Checks how sheets and paper names are sized and matched, and how a page box is read from PDF
 * bytes. Sheet sizes are given in 1/96 inch, papers in hundredths of an inch, so 816 by 1056
 * stands for 850 by 1100. Most tests walk a table of cases and name the case in a trace, so a
 * failure tells which row broke.
 */
#include "tabulon/print/paper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tabulon::print {
namespace {

// The name differs from the built-in "Letter", so a match shows that the choice came from this
// list.
const std::vector<Paper> kDriverLetter = {{"Driver Letter", 850, 1100}};

TEST(Paper, SheetsChooseTheirMedia) {
  struct Case {
    const char* name;
    double width, height;
    Scaling scaling;
    std::string media;  // empty: fit to the default paper
    bool landscape;
  };
  // 816 × 100 / 96 = 850 and 1344 × 100 / 96 = 1400. The A4 sheet misses the only paper, so the
  // scaling decides: fit to page, or a custom size.
  const Case kCases[] = {
      {"letter", 816, 1056, Scaling::ShrinkToFit, "Driver Letter", false},
      {"letter turned", 1056, 816, Scaling::ShrinkToFit, "Driver Letter", true},
      {"a4 fits", 793.92, 1122.24, Scaling::ShrinkToFit, "", false},
      {"a4 exact", 793.92, 1122.24, Scaling::Exact, "Custom.8.27x11.69in", false},
      {"tall exact", 816, 1344, Scaling::Exact, "Custom.8.50x14.00in", false},
      {"largest", 12288, 12288, Scaling::ShrinkToFit, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto choice = choose_media(c.width, c.height, kDriverLetter, c.scaling);
    ASSERT_TRUE(choice) << choice.error();
    EXPECT_EQ(choice->media, c.media);
    EXPECT_EQ(choice->fit_to_page(), c.media.empty());
    EXPECT_EQ(choice->landscape, c.landscape);
  }
}

TEST(Paper, SheetsOutsideTheLimitsAreRefused) {
  // 12288 is 128 × 96, so 12288.01 is just over the limit; each side is tried, since both are
  // checked.
  const double kBad[][2] = {{12288.01, 100}, {100, 12288.01}, {0, 100}, {-5, 100}, {NAN, 100}, {100, INFINITY}};
  for (const auto& size : kBad) {
    SCOPED_TRACE(size[0]);
    const auto choice = choose_media(size[0], size[1], kDriverLetter, Scaling::ShrinkToFit);
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error(), "the PDF sheet dimensions are invalid or exceed 128 inches");
  }
}

TEST(Paper, GeometryRoundsItsPaperTiesToEven) {
  const auto a4 = sheet_geometry(793.92, 1122.24);
  ASSERT_TRUE(a4);
  EXPECT_DOUBLE_EQ(a4->width, 827.0);
  EXPECT_EQ(a4->paper_width, 827u);
  EXPECT_EQ(a4->paper_height, 1169u);
  // 0.48 DIPs is half a hundredth of an inch: rounds to 0, kept at 1.
  const auto tiny = sheet_geometry(0.48, 1.44);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->paper_width, 1u);
  // 1.44 × 100 / 96 = 1.5, a tie that goes to the even 2.
  EXPECT_EQ(tiny->paper_height, 2u);
}

TEST(Paper, SpoolerNamesDescribeTheirPapers) {
  struct Case {
    const char* name;
    double width, height;
  };
  const Case kCases[] = {
      {"Letter", 850, 1100}, {"A4", 826.77, 1169.29}, {"w792h612", 850, 1100},
      {"na_legal_8.5x14in", 850, 1400}, {"iso_a5_148x210mm", 582.68, 826.77},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto paper = paper_named(c.name);
    ASSERT_TRUE(paper);
    // The expected sizes are rounded to two decimals, hence the tolerance.
    EXPECT_NEAR(paper->width, c.width, 0.01);
    EXPECT_NEAR(paper->height, c.height, 0.01);
  }
  // In turn: in no form, a zero side, too short, no size after the last "_", and empty.
  for (const char* unknown : {"Postcard", "w0h792", "wxh", "custom_8x_in", ""}) EXPECT_FALSE(paper_named(unknown)) << unknown;
  const std::vector<std::string> names = {"Env10", "A4", "Letter"};
  const auto papers = papers_named(names);
  ASSERT_EQ(papers.size(), 2u);
  // "Env10" is dropped as unknown, and A4 matches although its sides are not whole hundredths.
  EXPECT_EQ(choose_media(793.92, 1122.24, papers, Scaling::ShrinkToFit)->media, "A4");
}

TEST(Paper, FirstPageSizeOfAPdf) {
  const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  EXPECT_EQ(pdf_first_page_points(bytes("%PDF-1.7\n<< /Type /Page /MediaBox [0 0 792 612] >>")),
            (std::pair<double, double>{792, 612}));
  // The box need not start at zero: 622 - 10 = 612 and 812 - 20 = 792. The second box is ignored.
  EXPECT_EQ(pdf_first_page_points(bytes("<< /MediaBox [ 10 20 622 812 ] >> << /MediaBox [0 0 1 1] >>")),
            (std::pair<double, double>{612, 792}));
  // No key, no closing bracket, a word in place of a number, and a width of zero.
  for (std::string_view broken : {"no box", "/MediaBox [0 0 612", "/MediaBox [0 0 x 792]", "/MediaBox [0 0 0 792]"})
    EXPECT_FALSE(pdf_first_page_points(bytes(broken))) << broken;
}

}  // namespace
}  // namespace tabulon::print
