/*
 * Builds small documents in memory, writes them with `write_document` and compares the resulting
 * bytes with exact expected text. The document tests find objects by number through `object_text`
 * and `object_count`, so they pin the numbering: information at 3, then fonts, images, and a
 * content stream before each page. Four of them also hand the file to qpdf, which must be
 * installed or they fail. The remaining tests call the number, string and run-length helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <regex>

#include "pdf_tools.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

using testing::expect_qpdf_clean;

// The text of object `n`, between its header line and "endobj".
std::string object_text(const std::string& file, int n) {
  // The leading newline keeps a search for object 5 from matching inside "15 0 obj".
  const std::string header = "\n" + std::to_string(n) + " 0 obj\n";
  const auto start = file.find(header);
  if (start == std::string::npos) return {};
  const auto body = start + header.size();
  return file.substr(body, file.find("\nendobj\n", body) - body);
}

// /Size also counts the free entry 0, hence the minus 1; 17 is the length of the searched text.
// Without a trailer the result is -1.
int object_count(const std::string& file) {
  const auto at = file.find("trailer\n<< /Size ");
  return at == std::string::npos ? -1 : std::stoi(file.substr(at + 17)) - 1;
}

TEST(PdfWriter, EmptyDocumentIsOneLetterPage) {
  const std::string file = write_document(PdfDocument{});
  EXPECT_EQ(file.substr(0, 15), std::string("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));
  EXPECT_EQ(object_count(file), 5);
  EXPECT_NE(object_text(file, 5).find("/MediaBox [0 0 612 792]"), std::string::npos);
  EXPECT_NE(object_text(file, 5).find("/Font << >>"), std::string::npos);
  EXPECT_EQ(object_text(file, 4), "<< /Length 0 >>\nstream\nendstream");
  EXPECT_EQ(object_text(file, 3), "<< /Producer (Merrow Tessel PDF) /Creator (Merrow Tessel) >>");
  expect_qpdf_clean(file);
}

TEST(PdfWriter, CrossReferenceOffsetsPointAtObjects) {
  PdfDocument doc;
  doc.title = "Caf\xC3\xA9";
  // Fonts 0, 4 and 8 are three different fonts, so the count below is 3 fixed objects, 3 fonts and
  // a content and page object for each of 3 pages: 12.
  for (int i = 0; i < 3; ++i) draw_text(add_page(doc, 300, 400), 10, 20, 12, i * 4, 0, "page");
  const std::string file = write_document(std::move(doc));
  const auto xref = file.rfind("\nxref\n") + 1;
  EXPECT_EQ(std::stoul(file.substr(file.rfind("startxref\n") + 10)), xref);
  const int count = object_count(file);
  // This must stop the test on failure: the loop's header text "0 13" holds only for 12 objects
  // plus entry 0.
  ASSERT_EQ(count, 3 + 3 + 2 * 3);
  for (int n = 1; n <= count; ++n) {
    // Entries are exactly 20 bytes wide, and entry 0 comes first, so object n starts 20 * n bytes
    // after the header.
    const std::string entry = file.substr(xref + std::string("xref\n0 13\n").size() + 20 * n, 20);
    SCOPED_TRACE(entry);
    EXPECT_TRUE(entry.ends_with(" 00000 n \n"));
    EXPECT_EQ(file.substr(std::stoul(entry.substr(0, 10)), std::to_string(n).size() + 6), std::to_string(n) + " 0 obj");
  }
  expect_qpdf_clean(file);
}

TEST(PdfWriter, FontsAreNumberedFromFourAndSharedByEveryPage) {
  PdfDocument doc;
  draw_text(add_page(doc, 612, 792), 10, 20, 12, 1, 0, "bold");
  add_page(doc, 612, 792);
  const std::string file = write_document(std::move(doc));
  EXPECT_EQ(object_text(file, 4), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  EXPECT_EQ(object_count(file), 8);
  // The second page draws no text yet lists the font too. Font index 1 is named /F2, as names
  // count from 1.
  for (int page : {6, 8}) EXPECT_NE(object_text(file, page).find("/Font << /F2 4 0 R >>"), std::string::npos);
  expect_qpdf_clean(file);
}

TEST(PdfWriter, ImagesTakeNumbersColourBeforeMask) {
  PdfDocument doc;
  PdfPage& page = add_page(doc, 612, 792);
  std::vector<std::uint8_t> opaque = {255, 0, 0, 255, 0, 255, 0, 255};
  // The last alpha byte is 0, so this image needs a mask object; the opaque one must not get one.
  std::vector<std::uint8_t> clear = {255, 0, 0, 255, 0, 255, 0, 0};
  draw_image(page, 72, 72, 100, 50, opaque, 2, 1);
  draw_image(page, 72, 200, 100, 50, clear, 2, 1);
  save_state(page);
  save_state(page);  // left open: the writer closes both
  const std::string file = write_document(std::move(doc));
  // m = 4: no fonts were used.
  EXPECT_EQ(object_text(file, 4).find("/SMask"), std::string::npos);
  EXPECT_NE(object_text(file, 5).find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R /Filter"), std::string::npos);
  EXPECT_NE(object_text(file, 6).find("/ColorSpace /DeviceGray"), std::string::npos);
  // Pages are drawn from the top and PDF measures from the bottom: 792 - 200 - 50 = 542.
  EXPECT_TRUE(object_text(file, 7).ends_with("q 100 0 0 50 72 542 cm /Im2 Do Q\nq\nq\nQ\nQ\nendstream"));
  EXPECT_NE(object_text(file, 8).find("/XObject << /Im1 4 0 R /Im2 5 0 R >>"), std::string::npos);
  EXPECT_EQ(object_count(file), 8);
  expect_qpdf_clean(file);
}

TEST(PdfWriter, InformationEntries) {
  struct Case {
    std::string title, author, creator, expected;
  };
  // ASCII text stays a literal with parentheses and backslashes escaped; other text becomes
  // UTF-16BE hex after FEFF, with a surrogate pair for the emoji. Empty fields are left out,
  // except the creator, which has a default.
  const Case kCases[] = {
      {"Q1 (final)", "", "", "<< /Producer (Merrow Tessel PDF) /Creator (Merrow Tessel) /Title (Q1 \\(final\\)) >>"},
      {"Caf\xC3\xA9", "A\\B", "Tool", "<< /Producer (Merrow Tessel PDF) /Creator (Tool) /Title <FEFF00430061006600E9> /Author (A\\\\B) >>"},
      {"", "\xF0\x9F\x98\x80", "", "<< /Producer (Merrow Tessel PDF) /Creator (Merrow Tessel) /Author <FEFFD83DDE00> >>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    PdfDocument doc;
    doc.title = c.title;
    doc.author = c.author;
    doc.creator = c.creator;
    EXPECT_EQ(object_text(write_document(std::move(doc)), 3), c.expected);
  }
  EXPECT_EQ(info_string(std::string(2000, 'a')), "(" + std::string(1024, 'a') + ")");
}

TEST(PdfWriter, NumberText) {
  struct Case {
    float value;
    std::string_view text;
  };
  // Three decimals at most, trailing zeros dropped, values held within ±10000000, and non-finite
  // ones written as 0. A value that rounds to zero loses its sign, so -0.0004 gives "0".
  const Case kCases[] = {{612, "612"},        {0.3333f, "0.333"},  {1e9f, "10000000"}, {-1e9f, "-10000000"},
                         {NAN, "0"},          {INFINITY, "0"},     {-0.0f, "0"},       {-3, "-3"},
                         {0.5f, "0.5"},       {128.0f / 255, "0.502"}, {595.28f, "595.28"}, {0.0004f, "0"},
                         {0.0005f, "0.001"},  {-2.5f, "-2.5"},     {0.1f, "0.1"},      {1234.5678f, "1234.568"},
                         {-0.0004f, "0"},     {-0.0005f, "-0.001"}, {1234567.25f, "1234567.25"}, {604.05f, "604.05"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(PdfWriter, LiteralStringsUseWindows1252) {
  EXPECT_EQ(literal_string("a(b)c\\"), "(a\\(b\\)c\\\\)");
  // Bytes above ASCII become octal escapes (0xE9 is \351), a tab becomes a space and the delete
  // character a question mark.
  EXPECT_EQ(literal_string("caf\xC3\xA9 \xE2\x82\xAC\t\x7F"), "(caf\\351 \\200 ?)");
  EXPECT_EQ(literal_string("\xD0\x96"), "(?)");  // Cyrillic has no byte
  EXPECT_EQ(winansi_byte(U'\u0178'), 0x9F);
  EXPECT_EQ(winansi_byte(0x81), '?');
}

TEST(PdfWriter, RunLengthEncoding) {
  auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  struct Case {
    std::string input;
    std::vector<std::uint8_t> encoded;
  };
  // A length byte L above 128 repeats the next byte 257 - L times, and 0x80 ends the data. Thus
  // 300 splits into 128 + 128 + 44, and 257 - 44 is 0xD5.
  std::vector<std::uint8_t> three_hundred = {0x81, 'x', 0x81, 'x', 0xD5, 'x', 0x80};
  // A length byte below 128 announces that many plus one literal bytes, so 130 unrepeated bytes
  // need a full block of 128 and a second of 2.
  std::vector<std::uint8_t> long_literal = {127};
  for (int i = 0; i < 128; ++i) long_literal.push_back(static_cast<std::uint8_t>(i % 2 ? 'a' : 'b'));
  long_literal.insert(long_literal.end(), {1, 'b', 'a', 0x80});
  const Case kCases[] = {
      {"AAAB", {0xFE, 'A', 0x00, 'B', 0x80}},
      {"ABCC", {0x03, 'A', 'B', 'C', 'C', 0x80}},
      {"ABCCC", {0x01, 'A', 'B', 0xFE, 'C', 0x80}},
      {std::string(300, 'x'), three_hundred},
      {"", {0x80}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input.substr(0, 8));
    EXPECT_EQ(run_length_encode(bytes(c.input)), c.encoded);
  }
  std::string alternating;
  for (int i = 0; i < 130; ++i) alternating += i % 2 ? 'a' : 'b';
  EXPECT_EQ(run_length_encode(bytes(alternating)), long_literal);
}

}  // namespace
}  // namespace tabulon::pdf
