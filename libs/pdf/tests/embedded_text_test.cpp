/*
 * Follows text from the drawing calls through write_document to what outside PDF tools make of the
 * file: its fonts, its extracted text and its pixels. Text beyond the standard encoding should be
 * embedded from installed faces, and plain text should embed nothing. The tests rely on the
 * poppler and qpdf command line tools, and those that embed need faces for the scripts they draw.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "font_root.hpp"
#include "pdf_tools.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

using testing::expect_qpdf_clean;
using testing::run_on_pdf;

// A page rendered at 72 dots an inch: one pixel a point.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  // The caller keeps x and y inside the picture. The casts matter where char is signed: a full
  // channel would otherwise read as -1 rather than 255.
  std::array<int, 3> at(int x, int y) const {
    const auto i = static_cast<std::size_t>(3 * (y * width + x));
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
  // The right and bottom edges are excluded. Testing red alone is enough for black text on white.
  int dark_pixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y)[0] < 128 ? 1 : 0;
    return n;
  }
};

Raster render(const std::string& file) {
  const auto run = run_on_pdf(file, "pdftoppm -r 72 -singlefile", "", "page");
  Raster r;
  int max = 0;
  int consumed = 0;
  // The %n count is not part of the return value, so three means width, height and maximum were
  // read. A single whitespace byte then separates the header from the pixels, hence consumed + 1
  // below.
  if (run.status != 0 || std::sscanf(run.output.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &max, &consumed) != 3)
  {
    ADD_FAILURE() << "pdftoppm: " << run.status << " " << run.output.substr(0, 200);
    return r;
  }
  r.rgb = run.output.substr(static_cast<std::size_t>(consumed) + 1);
  // Too little pixel data, under 1,454,112 bytes for a Letter page, is reported as a size of 0, so
  // that callers stop at their width check before reading pixels.
  if (r.rgb.size() < static_cast<std::size_t>(3 * r.width * r.height)) r.width = r.height = 0;
  return r;
}

class PdfEmbeddedText : public ::testing::Test {
 protected:
  // The font root outlives a test, so one that changes it must not leave later tests without
  // faces; this runs even when an assertion fails.
  void TearDown() override { set_font_root("/"); }
};

const char* const kWords[] = {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Cyrillic
                              "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1",  // Greek
                              "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};             // CJK

TEST_F(PdfEmbeddedText, OtherScriptsAreEmbeddedSearchableAndDrawn) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  float y = 100;
  for (const char* word : kWords) {
    draw_text(page, 72, y, 36, 0, 0, word);
    y += 100;
  }
  draw_text(page, 72, y, 12, 5, 0, "plain");
  EXPECT_EQ(page.missing_characters, 0u);
  EXPECT_TRUE(page.fonts_used[5]);
  EXPECT_FALSE(page.fonts_used[0]);  // the other runs were all embedded
  const std::string file = write_document(std::move(doc));
  expect_qpdf_clean(file);

  const auto fonts = run_on_pdf(file, "pdffonts");
  ASSERT_EQ(fonts.status, 0) << fonts.output;
  // The plus sign ends the tag that marks a subset, and the trailing space keeps a longer name
  // such as DejaVuSans-Bold from matching.
  EXPECT_NE(fonts.output.find("+DejaVuSans "), std::string::npos) << fonts.output;
  EXPECT_NE(fonts.output.find("+WenQuanYiMicroHei"), std::string::npos) << fonts.output;
  // The three yes columns say embedded, subset and mapped to Unicode; the last is what makes the
  // text searchable.
  EXPECT_NE(fonts.output.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts.output;
  EXPECT_NE(fonts.output.find("Times-Bold"), std::string::npos);

  const auto text = run_on_pdf(file, "pdftotext", "-");
  for (const char* word : kWords) EXPECT_NE(text.output.find(word), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("plain"), std::string::npos);

  const Raster raster = render(file);
  ASSERT_GT(raster.width, 0);
  // The words sit on these baselines, so the 30 rows above each must hold ink; a glyph that is
  // embedded but blank would pass the text checks and fail here.
  for (int baseline : {100, 200, 300}) EXPECT_GT(raster.dark_pixels(72, baseline - 30, 250, baseline), 100) << baseline;
}

TEST_F(PdfEmbeddedText, StandardTextEmbedsNothing) {
  const NoInstalledFaces standard_only;
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_text(page, 10, 20, 12, 0, 0, "Caf\xC3\xA9 \xE2\x82\xAC 5 \x01");
  fill_rect(page, 100, 100, 50, 40, 0x0000FF);
  // The accented letter is byte 0xE9 and the euro sign 0x80 in WinAnsi, both written in octal,
  // while the control character turns into a question mark.
  EXPECT_EQ(page.content, "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 10 772 Tm\n(Caf\\351 \\200 5 ?) Tj\nET\n"
                          "1 0 0 rg\n100 652 50 40 re f\n");
  EXPECT_TRUE(page.embedded_glyphs.empty());
  const std::string file = write_document(std::move(doc));
  EXPECT_EQ(file.find("FontFile2"), std::string::npos);
  expect_qpdf_clean(file);
  const Raster raster = render(file);
  ASSERT_EQ(raster.width, 612);
  // The rectangle covers y from 100 to 140, so the first pixel lies inside it and the second 20
  // points below its edge.
  EXPECT_EQ(raster.at(125, 120), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(raster.at(125, 160), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PdfEmbeddedText, OneSubsetPerFaceAcrossPages) {
  PdfDocument doc;
  // The same word on each page gives the writer the same glyphs to merge three times.
  for (int i = 0; i < 3; ++i) draw_text(add_page(doc, 612, 792), 72, 72, 12, 0, 0, kWords[0]);
  const std::string file = write_document(std::move(doc));
  std::size_t count = 0;
  for (auto at = file.find("/FontFile2"); at != std::string::npos; at = file.find("/FontFile2", at + 1)) ++count;
  EXPECT_EQ(count, 1u);
  expect_qpdf_clean(file);
}

TEST_F(PdfEmbeddedText, CharactersNoFaceHoldsAreCountedAndShownAsQuestionMarks) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_text(page, 72, 72, 12, 0, 0, "\xD0\x96\xF0\x90\x80\x80");  // Cyrillic, then Linear B
  // Only the second character counts as missing: the first has a face, and its neighbour's failure
  // must not turn it into a question mark too.
  EXPECT_EQ(page.missing_characters, 1u);
  const std::string file = write_document(std::move(doc));
  expect_qpdf_clean(file);
  EXPECT_NE(run_on_pdf(file, "pdftotext", "-").output.find("\xD0\x96?"), std::string::npos);
}

TEST_F(PdfEmbeddedText, WidthsFollowTheFaceDrawn) {
  const std::string_view macron = "\xC4\x80";
  const float embedded = text_width(0, 10, macron);
  EXPECT_GT(embedded, 0);
  // 5.56 is the width of the "?" that stands in when no face has the letter, so a different width
  // shows the embedded face was measured.
  EXPECT_NE(embedded, 5.56f);

  // With no face installed the standard fonts measure and print it, as "?".
  const auto empty = std::filesystem::temp_directory_path() / "tabulon-pdf-no-fonts";
  std::filesystem::create_directories(empty);
  set_font_root(empty);
  EXPECT_FLOAT_EQ(text_width(0, 10, macron), 5.56f);
  EXPECT_FLOAT_EQ(text_width(4, 10, macron), 5.0f);
  // The Helvetica advances 722, 556, 222, 222 and 556 add up to 2278 thousandths, times 10.
  EXPECT_FLOAT_EQ(text_width(0, 10, "Hello"), 22.78f);
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  draw_text(page, 10, 20, 12, 0, 0, macron);
  EXPECT_EQ(page.content, "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 10 772 Tm\n(?) Tj\nET\n");
  EXPECT_EQ(page.missing_characters, 1u);
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace tabulon::pdf
