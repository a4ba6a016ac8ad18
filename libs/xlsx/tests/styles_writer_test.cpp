#include <gtest/gtest.h>

#include "package/package_writer.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/part_writers.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {
namespace {

bool has_piece(const std::string& text, std::string_view piece) {
  return text.find(piece) != std::string::npos;
}

TEST(StylesPart, DefaultWorkbookWritesTheFixedMinimum) {
  model::Workbook workbook;
  const std::string xml = write_styles_part(workbook, {}, {}).xml;
  EXPECT_FALSE(has_piece(xml, "<numFmts"));
  EXPECT_TRUE(has_piece(xml, "<fonts count=\"1\">"));
  EXPECT_TRUE(has_piece(xml, "<scheme val=\"minor\"/>"));
  EXPECT_TRUE(has_piece(xml, "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                       "<fill><patternFill patternType=\"gray125\"><bgColor indexed=\"64\"/>"
                       "</patternFill></fill></fills>"));
  EXPECT_TRUE(has_piece(xml, "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
                       "</border></borders>"));
  EXPECT_TRUE(has_piece(xml, "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                       "borderId=\"0\" xfId=\"0\"/></cellXfs>"));
  EXPECT_TRUE(has_piece(xml, "<dxfs count=\"0\"></dxfs>"));
}

// A style the user made is no built-in one, customised or not.
TEST(StylesPart, UserCellStylesAreWrittenAsTheirOwn) {
  model::Workbook workbook;
  model::Style style;
  style.font.bold = true;
  workbook.cell_styles.emplace_back("Mine", style);
  const std::string xml = write_styles_part(workbook, {}, {}).xml;
  EXPECT_TRUE(has_piece(xml, "<cellStyle name=\"Mine\" xfId=\"1\"/>"));
  EXPECT_FALSE(has_piece(xml, "customBuiltin"));
}

TEST(StylesPart, NumberFormatsAlignmentProtectionAndCheckbox) {
  model::Workbook workbook;
  auto with_code = [](std::string_view code) {
    model::Style style;
    style.num_fmt = model::make_format_code(code);
    return style;
  };
  workbook.styles.intern(with_code("0.00%"));                              // 1
  workbook.styles.intern(with_code("yyyy-mm-dd"));                         // 2
  workbook.styles.intern(with_code(R"("$"#,##0_);\("$"#,##0\))"));         // 3
  model::Style rotated;
  rotated.align.rotation = -45;
  rotated.protection.hidden = true;
  workbook.styles.intern(rotated);                                         // 4
  workbook.styles.intern(with_code("checkbox"));                           // 5
  model::Style odd_rotation;
  odd_rotation.align.rotation = 120;
  odd_rotation.font.bold = true;
  workbook.styles.intern(odd_rotation);                                    // 6

  WrittenStyles part = write_styles_part(workbook, {}, {});
  const std::string& xml = part.xml;
  EXPECT_TRUE(has_piece(xml, "<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyNumberFormat=\"1\"/>"));
  // The built-in currency codes are always written out, so they are never read as another
  // locale's currency.
  EXPECT_TRUE(has_piece(xml, "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                       "<numFmt numFmtId=\"165\" formatCode=\"&quot;$&quot;#,##0_);"));
  EXPECT_EQ(part.custom_ids.at("yyyy-mm-dd"), 164u);
  EXPECT_TRUE(has_piece(xml, "applyAlignment=\"1\" applyProtection=\"1\"><alignment "
                       "textRotation=\"135\"/><protection locked=\"1\" hidden=\"1\"/></xf>"));
  EXPECT_TRUE(has_piece(xml, "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\">"
                       "<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\""));
  EXPECT_TRUE(has_piece(xml, "fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
                       "applyAlignment=\"1\"><alignment/></xf>"));
  EXPECT_TRUE(has_piece(xml, "<cellXfs count=\"7\">"));
}

// Another program shows the accounting ids 41 to 44 as General: their codes are written.
TEST(StylesPart, AccountingFormatsAreWrittenWithTheirCodes) {
  for (std::uint32_t id = 41; id <= 44; ++id) {
    SCOPED_TRACE(id);
    model::Workbook workbook;
    const std::string code(builtin_num_fmt(id).value());
    model::Style style;
    style.num_fmt = model::make_format_code(code);
    workbook.styles.intern(style);
    const std::string xml = write_styles_part(workbook, {}, {}).xml;
    EXPECT_TRUE(has_piece(xml, "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
                             xml_escape_attr(code) + "\"/></numFmts>"));
    EXPECT_TRUE(has_piece(xml, "<xf numFmtId=\"164\""));
  }
}

TEST(StylesPart, DifferentialFormatsWriteOnlyWhatDiffers) {
  model::Workbook workbook;
  std::vector<model::Style> dxfs;
  model::Style red_fill;
  red_fill.fill = {model::PatternType::Solid, model::Color::rgb(0xFF0000), {}};
  model::Style bigger;
  bigger.font.size = 20;
  EXPECT_EQ(intern_dxf(dxfs, red_fill), 0u);
  EXPECT_EQ(intern_dxf(dxfs, bigger), 1u);
  EXPECT_EQ(intern_dxf(dxfs, red_fill), 0u);
  const std::string xml = write_styles_part(workbook, dxfs, {}).xml;
  EXPECT_TRUE(has_piece(xml, "<dxfs count=\"2\"><dxf><fill><patternFill patternType=\"solid\">"
                       "<fgColor rgb=\"FFFF0000\"/><bgColor rgb=\"FFFF0000\"/></patternFill>"
                       "</fill></dxf><dxf></dxf></dxfs>"));
}

TEST(ColorAttrs, EachKind) {
  EXPECT_EQ(color_attrs(model::Color{}), "auto=\"1\"");
  EXPECT_EQ(color_attrs(model::Color::rgb(0x00B050)), "rgb=\"FF00B050\"");
  EXPECT_EQ(color_attrs(model::Color::theme(4)), "theme=\"4\"");
  EXPECT_EQ(color_attrs(model::Color::theme(4, -250)), "theme=\"4\" tint=\"-0.25\"");
}

TEST(ThemePart, WritesSchemeOrderFontsAndEscapedName) {
  model::Theme theme;
  theme.name = "Blue & Gold";
  theme.colors[1] = 0x112233;
  const std::string xml = write_theme_part(theme);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"));
  EXPECT_TRUE(has_piece(xml, "<a:clrScheme name=\"Blue &amp; Gold\"><a:dk1><a:srgbClr val=\"112233\"/>"
                       "</a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"));
  EXPECT_TRUE(has_piece(xml, "<a:fontScheme name=\"Blue &amp; Gold\">"));
  EXPECT_TRUE(has_piece(xml, "<a:fmtScheme name=\"Quill\">"));
  theme.name.clear();
  EXPECT_TRUE(has_piece(write_theme_part(theme), "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/"
                                           "drawingml/2006/main\" name=\"Quill\">"));
}

}  // namespace
}  // namespace tabulon::xlsx
