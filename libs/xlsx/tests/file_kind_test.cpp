#include "tabulon/xlsx/file_kind.hpp"

#include <gtest/gtest.h>

#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

std::string with_controls(std::size_t total, std::size_t controls, unsigned char control = 0x01) {
  std::string text(total, 'a');
  for (std::size_t i = 0; i < controls; ++i) text[i * 7] = static_cast<char>(control);
  return text;
}

TEST(DetectFileKind, ClassifiesByContent) {
  const std::string cfb =
      bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(504, '\0');
  std::string utf16 = bytes({0xFF, 0xFE});
  for (char c : std::string("name,amount\n")) utf16 += std::string{c, '\0'};
  struct Case {
    std::string_view name;
    std::string input;
    FileKind kind;
  };
  const Case kCases[] = {
      {"empty", "", FileKind::Unknown},
      {"one letter", "a", FileKind::Text},
      {"one zero byte", std::string(1, '\0'), FileKind::Unknown},
      {"UTF-16 LE mark alone", bytes({0xFF, 0xFE}), FileKind::Text},
      {"UTF-8 mark", bytes({0xEF, 0xBB, 0xBF, 'x'}), FileKind::Text},
      {"UTF-16 text full of zeros", utf16, FileKind::Text},
      {"5 controls in 100", with_controls(100, 5), FileKind::Text},
      {"6 controls in 100", with_controls(100, 6), FileKind::Unknown},
      {"one zero in 100", with_controls(100, 1, 0x00), FileKind::Unknown},
      {"tab, LF, VT, FF, CR are not controls", "a\t\n\x0B\x0C\r", FileKind::Text},
      {"high bytes are text", "caf\xE9 \xFF\xFE", FileKind::Text},
      {"only the first 4096 bytes", std::string(4096, 'a') + std::string(100, '\0'),
       FileKind::Text},
      {"empty archive", bytes({0x50, 0x4B, 0x05, 0x06}) + std::string(18, '\0'), FileKind::Xlsx},
      {"damaged archive", bytes({0x50, 0x4B, 0x03, 0x04, 0x00}), FileKind::Xlsx},
      {"spanned marker", bytes({0x50, 0x4B, 0x07, 0x08}), FileKind::Xlsx},
      {"compound file", cfb, FileKind::CompoundFile},
      {"compound file naming an encrypted package", cfb + bytes({'E', 0, 'n', 0, 'c', 0, 'r', 0, 'y', 0, 'p', 0, 't', 0,
                                                                 'i', 0, 'o', 0, 'n', 0, 'I', 0, 'n', 0, 'f', 0, 'o', 0}),
       FileKind::EncryptedOoxml},
      {"seven signature bytes fall to the text test",
       bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}), FileKind::Unknown},
      {"PK alone is text", "PK", FileKind::Text},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_file_kind(c.input), c.kind);
  }
}

TEST(DetectFileKind, AsksTheFormatProbes) {
  std::string ods = testing::make_zip(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}},
      ZipWriter::Method::Stored);
  EXPECT_EQ(detect_file_kind(ods), FileKind::Ods);
  std::string not_ods =
      testing::make_zip({{"mimetype", "application/vnd.oasis.opendocument.text"}});
  EXPECT_EQ(detect_file_kind(not_ods), FileKind::Xlsx);

  FileKindProbes probes;
  probes.package_is_xlsb = [](std::string_view) { return true; };
  probes.cfb_has_workbook_stream = [](std::string_view) { return true; };
  EXPECT_EQ(detect_file_kind(not_ods, probes), FileKind::Xlsb);
  std::string cfb = bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
  EXPECT_EQ(detect_file_kind(cfb, probes), FileKind::Xls);
  probes.cfb_is_encrypted_package = [](std::string_view) { return true; };
  EXPECT_EQ(detect_file_kind(cfb, probes), FileKind::EncryptedOoxml);
}

TEST(ForeignFileKind, NamesWellKnownFormatsAndNothingElse) {
  std::string tar(512, '\0');
  tar.replace(0, 8, "data.csv");
  tar.replace(257, 6, std::string("ustar\0", 6));
  const std::pair<std::string, std::optional<std::string_view>> kCases[] = {
      {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'}), "a PNG image"},
      {bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}), "a JPEG image"},
      {"GIF89a\x01\x00" + std::string(1, '\0'), "a GIF image"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "a WebP image"},
      // A PDF's start is mostly text, which must not hide what it is.
      {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n", "a PDF document"},
      {bytes({0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0}), "a gzip archive"},
      {tar, "a tar archive"},
      {bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0}), "an ELF executable"},
      {std::string("MZ\x90\0\x03\0\0\0", 8), "a PE executable"},
      {std::string("BM\x36\0\0\0\0\0", 8), "a BMP image"},
      // Text whose first letters happen to be a two-letter mark is text.
      {"MZ,total\nBM,12\n", std::nullopt},
      {"BMI,height\n22.5,180\n", std::nullopt},
      {"name,amount\nPNG,3\n", std::nullopt},
      {"", std::nullopt},
      // Packages and compound files are for the workbook readers to judge.
      {testing::make_zip({{"readme.txt", "hello"}}), std::nullopt},
      {bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(504, '\0'), std::nullopt},
  };
  for (const auto& [input, kind] : kCases) {
    SCOPED_TRACE(input.substr(0, 12));
    EXPECT_EQ(foreign_file_kind(input), kind);
  }
}

TEST(XlsxVariant, FromTheFinalPathComponent) {
  struct Case {
    std::string_view path;
    XlsxVariant variant;
  };
  const Case kCases[] = {
      {"Report.XLSM", XlsxVariant::Xlsm},    {"a.b.xltx", XlsxVariant::Xltx},
      {"dir/Book.xltm", XlsxVariant::Xltm},  {"noext", XlsxVariant::Xlsx},
      {".xlsm", XlsxVariant::Xlsx},          {"Report.xls", XlsxVariant::Xlsx},
      {"dir/Book.xlsm/", XlsxVariant::Xlsm}, {"", XlsxVariant::Xlsx},
      {"a/..", XlsxVariant::Xlsx},           {"x.xlsm.", XlsxVariant::Xlsx},
      {"x.\xFF", XlsxVariant::Xlsx},         {"C:\\w\\b.xlsm", XlsxVariant::Xlsm},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(xlsx_variant_from_path(c.path), c.variant);
  }
  EXPECT_EQ(workbook_content_type(XlsxVariant::Xlsm),
            "application/vnd.ms-excel.sheet.macroEnabled.main+xml");
}

TEST(PartOrder, RanksAndStableSort) {
  struct Case {
    std::string_view name;
    unsigned key;
  };
  const Case kCases[] = {
      {"_rels/.rels", 0},
      {"docProps/", 1},
      {"docProps/custom/x.xml", 1},
      {"docProps", 4},
      {"xl/workbook.xml", 2},
      {"xl/Workbook.xml", 4},
      {"/xl/workbook.xml", 4},
      {"xl/workbook.xml2", 4},
      {"xl/_rels/workbook.xml.rels", 3},
      {"", 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(part_order_key(c.name), c.key);
  }
  std::vector<PackagePart> parts;
  for (std::string_view name :
       {"xl/styles.xml", "docProps/app.xml", "_rels/.rels", "xl/workbook.xml", "docProps/core.xml",
        "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"})
    parts.emplace_back(std::string(name), "");
  sort_parts_for_writing(parts);
  std::vector<std::string> order;
  for (const auto& part : parts) order.push_back(part.first);
  EXPECT_EQ(order, (std::vector<std::string>{"_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                                             "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                             "xl/styles.xml", "xl/worksheets/sheet1.xml"}));
}

}  // namespace
}  // namespace tabulon::xlsx
