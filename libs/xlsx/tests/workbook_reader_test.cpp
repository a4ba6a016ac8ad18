// Opening whole packages: fixtures written by other tools, recalculation against their cached
// values, and damaged or foreign packages.
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

#include <optional>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tabulon/calc/recalc.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/formula.hpp"
#include "zip_fixture.hpp"
#include "read_file.hpp"
#include "saved_package.hpp"

namespace tabulon::xlsx {
namespace {

using core::Value;
using testing::make_zip;

std::string read_fixture_bytes(const std::string& name) {
  return testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" + name);
}

std::optional<model::Cell> cell_at(const model::Workbook& wb, std::size_t sheet, std::string_view a1) {
  auto ref = core::CellRef::parse_a1(a1);
  if (!ref) return std::nullopt;
  return wb.sheets[sheet]->cell(ref->row, ref->col);
}

std::string formula_at(const model::Workbook& wb, std::string_view a1) {
  const std::optional<model::Cell> cell = cell_at(wb, 0, a1);
  return cell.has_value() && cell->formula ? cell->formula->text : "(none)";
}

TEST(ReadXlsx, OwnWriterBookValuesFormulasAndNames) {
  auto imported = read_xlsx(read_fixture_bytes("reader_formulas.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  const model::Workbook& wb = imported->workbook;
  ASSERT_EQ(wb.sheet_count(), 2u);
  EXPECT_EQ(wb.sheets[0]->name, "Calc");
  EXPECT_EQ(wb.sheets[1]->visibility, model::Visibility::Hidden);
  EXPECT_EQ(wb.calc.max_iterations, 1u);
  EXPECT_TRUE(wb.calc.precision_as_displayed);

  struct ValueCase {
    std::string_view cell;
    Value value;
  };
  const ValueCase kValues[] = {
      {"A1", Value::number(1)},
      {"B1", Value::text_from_str("alpha")},
      {"B2", Value::text_from_str("bold ")},  // runs joined, phonetic text left out
      {"B3", Value::boolean(true)},
      {"B4", Value::error(core::CellError::NA)},
      {"B5", Value::text_from_str("inline")},
      {"A7", Value::number(45366.5)},  // ISO date cell
      {"A8", Value::number(0)},
  };
  for (const auto& c : kValues) {
    SCOPED_TRACE(c.cell);
    const std::optional<model::Cell> cell = cell_at(wb, 0, c.cell);
    ASSERT_TRUE((cell).has_value());
    EXPECT_EQ(cell->value, c.value);
  }
  ASSERT_TRUE((cell_at(wb, 0, "A8")).has_value());
  EXPECT_FALSE(std::signbit(cell_at(wb, 0, "A8")->value.as_number()));
  EXPECT_EQ(wb.styles.get(cell_at(wb, 0, "A7")->style).number_format(), "yyyy-mm-dd");

  struct FormulaCase {
    std::string_view cell, text;
  };
  const FormulaCase kFormulas[] = {
      {"C1", "A1*2"},
      {"C4", "A4*2"},  // a shared dependent, shifted from its master
      {"F1", "XLOOKUP(3,A1:A5,C1:C5)"},
      {"F2", "FILTER(A1:A5,A1:A5>3)"},
      {"G1", "@$A$1:$A$5"},  // legacy: intersected where one value is expected
      {"G4", "ROUND(@$A$1:$A$5/3,2)"},
      {"G5", "FLOOR($A5,@$A$1:$A$5)"},
      {"D1", "SUM(A1:A5)"},  // a whole range where a range is expected stays as it is
      {"H1", "LET(x,A1,x+1)"},
      {"H2", "LAMBDA(a,[b],IF(ISOMITTED(b),a,a+b))(5,)"},
      {"H3", "SUM(F2#)"},
      {"H4", "DAYS(DATE(2024,3,15),DATE(2024,3,1))"},
      {"H5", "SUM(OFFSET(F1,1,0)#)"},
      {"A6", "Total*2"},  // the name is one cell: nothing to intersect
  };
  for (const auto& c : kFormulas) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(formula_at(wb, c.cell), c.text);
  }
  EXPECT_EQ(cell_at(wb, 0, "E1")->formula->array, core::RangeRef::parse_a1("E1:E2"));
  EXPECT_FALSE(cell_at(wb, 0, "F2")->formula->array.has_value());  // dynamic: spills instead
  EXPECT_FALSE((cell_at(wb, 0, "E2")).has_value());  // an array member's cached value is not kept

  ASSERT_EQ(wb.names.size(), 2u);
  EXPECT_EQ(wb.names[0].name, "Total");
  EXPECT_EQ(wb.names[0].formula, "Calc!$D$1");
  EXPECT_EQ(wb.names[1].formula, "LAMBDA(v,v*2)");
}

// The saving program's cached values are what our own calculation gives.
TEST(ReadXlsx, RecalculationAgreesWithCachedValues) {
  for (const char* name : {"reader_formulas.xlsx", "reader_formulas_1904.xlsx"}) {
    SCOPED_TRACE(name);
    auto imported = read_xlsx(read_fixture_bytes(name));
    ASSERT_TRUE(imported.has_value()) << imported.error().display();
    model::Workbook wb = imported->workbook;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, Value>> cached;
    for (const auto entry : wb.sheets[0]->cells.iter())
      if (entry.cell.formula) cached.emplace_back(entry.row, entry.col, entry.cell.value);
    ASSERT_GE(cached.size(), 15u);
    calc::CalcGraph graph;
    calc::recalc_all(graph, wb);
    for (const auto& [row, col, value] : cached) {
      SCOPED_TRACE((core::CellRef{row, col}.to_a1()));
      const Value now = wb.sheets[0]->value_at(row, col);
      if (value.is_number() && now.is_number())
        EXPECT_NEAR(now.as_number(), value.as_number(), 1e-9 * std::max(1.0, std::abs(value.as_number())));
      else
        EXPECT_EQ(now, value);
    }
    EXPECT_EQ(wb.sheets[0]->value_at(2, 5), Value::number(5));  // F3, spilled by F2
  }
}

TEST(ReadXlsx, DatesFollowTheWorkbookDateSystem) {
  auto imported = read_xlsx(read_fixture_bytes("reader_formulas_1904.xlsx"));
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(imported->workbook.date_system, core::DateSystem::D1904);
  EXPECT_EQ(cell_at(imported->workbook, 0, "A7")->value, Value::number(43904.5));
}

TEST(ReadXlsx, ThirdPartyStylesSizesAndViews) {
  auto imported = read_xlsx(read_fixture_bytes("reader_styles.xlsx"));
  ASSERT_TRUE(imported.has_value()) << imported.error().display();
  const model::Workbook& wb = imported->workbook;
  const model::Sheet& sheet = *wb.sheets[0];
  auto style = [&](std::string_view a1) -> const model::Style& {
    const std::optional<model::Cell> cell = cell_at(wb, 0, a1);
    EXPECT_TRUE(cell.has_value()) << a1;
    return wb.styles.get(cell ? cell->style : 0);
  };

  const model::Font& font = style("A1").font;
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 14.0f);
  EXPECT_TRUE(font.bold && font.italic);
  EXPECT_EQ(font.underline, model::Underline::Double);
  EXPECT_EQ(font.color, model::Color::rgb(0xFF0000));
  EXPECT_EQ(style("A2").number_format(), "0.00%");
  EXPECT_EQ(style("A2").fill.pattern, model::PatternType::Solid);
  EXPECT_EQ(style("A2").fill.fg, model::Color::rgb(0x00B050));
  EXPECT_EQ(style("A3").borders.left.style, model::BorderStyle::Thin);
  EXPECT_EQ(style("A3").borders.left.color, model::Color::rgb(0x0000FF));
  EXPECT_EQ(style("A3").borders.top.style, model::BorderStyle::Double);
  EXPECT_EQ(style("A4").align.h, model::HAlign::Center);
  EXPECT_EQ(style("A4").align.v, model::VAlign::Top);
  EXPECT_TRUE(style("A4").align.wrap);
  EXPECT_EQ(style("A4").align.indent, 2);
  EXPECT_EQ(style("A4").align.rotation, -45);
  EXPECT_FALSE(style("A5").protection.locked);
  EXPECT_TRUE(style("A5").protection.hidden);
  EXPECT_EQ(style("A6").font.color, model::Color::theme(4, 400));
  EXPECT_EQ(wb.date_system, core::DateSystem::D1904);
  EXPECT_EQ(cell_at(wb, 0, "A7")->value, Value::number(43904));

  EXPECT_EQ(sheet.cols.at(1).size, 140.0f);  // width 20
  EXPECT_TRUE(sheet.cols.at(2).hidden);
  EXPECT_EQ(sheet.rows.at(1).size, 40.0f);  // 30 points
  EXPECT_TRUE(sheet.rows.at(1).custom);
  EXPECT_EQ(sheet.freeze, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  EXPECT_EQ(wb.sheets[1]->visibility, model::Visibility::Hidden);
  ASSERT_EQ(wb.names.size(), 1u);
  EXPECT_EQ(wb.names[0].formula, "Styled!$A$2");
  EXPECT_EQ(wb.props.author, "fixture");
  EXPECT_NE(wb.theme, model::Theme{});  // the package's own theme
}

// Minimal packages built in the test, for what a fixture file would hide.
std::string package_with(std::string_view sheet_xml, std::string_view strings_xml = {},
                         std::string_view styles_xml = {}) {
  std::string rels =
      R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)";
  testing::Entries entries = {
      {"xl/workbook.xml",
       R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/worksheets/sheet1.xml", std::string(sheet_xml)}};
  if (!strings_xml.empty()) {
    rels += R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/>)";
    entries.emplace_back("xl/sharedStrings.xml", strings_xml);
  }
  if (!styles_xml.empty()) {
    rels += R"(<Relationship Id="rId3" Type="x/styles" Target="styles.xml"/>)";
    entries.emplace_back("xl/styles.xml", styles_xml);
  }
  entries.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  return make_zip(entries);
}

bool imported_warned(const ImportedWorkbook& imported, std::string_view text) {
  for (const auto& w : imported.warnings)
    if (w == text) return true;
  return false;
}

TEST(ReadXlsx, PackagesThatAreNoWorkbook) {
  struct Case {
    std::string_view what;
    std::string bytes;
    std::string message;
  };
  const Case kCases[] = {
      {"no workbook part", make_zip({{"docProps/app.xml", "<x/>"}}), "no workbook part"},
      {"an OpenDocument package", make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}}),
       "this is an OpenDocument file, not XLSX"},
      {"another root", make_zip({{"xl/workbook.xml", "<chartsheet/>"}}),
       "unexpected root element <chartsheet> in workbook part"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto imported = read_xlsx(c.bytes);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error(), XlsxError::spreadsheet(c.message));
  }
}

// Sheets whose entries overlap one compressed stream, together declaring more than the 1 GB
// budget: the package is refused as it opens, read in parallel or not, before anything is
// inflated, and the refusal is the answer.
TEST(ReadXlsx, OverlappingSheetsAreRefused) {
  constexpr int kSheets = 3;
  std::string sheets, rels;
  for (int i = 1; i <= kSheets; ++i) {
    const std::string n = std::to_string(i);
    sheets += "<sheet name=\"S" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"x/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  testing::Entries entries = {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
                              {"xl/worksheets/sheet2.xml", ""},
                              {"xl/worksheets/sheet3.xml", ""},
                              {"xl/workbook.xml", "<workbook><sheets>" + sheets + "</sheets></workbook>"},
                              {"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"}};
  std::string zip = testing::make_zip(entries);
  const std::size_t first = testing::central_record(zip, 0);
  for (std::size_t i = 1; i < kSheets; ++i) {
    const std::size_t at = testing::central_record(zip, i);
    zip.replace(at + 8, 20, zip, first + 8, 20);
    zip.replace(at + 42, 4, zip, first + 42, 4);
  }
  for (std::size_t i = 0; i < kSheets; ++i) testing::declare_size(zip, i, 400'000'000);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ReadOptions options;
    options.threads = threads;
    auto book = read_xlsx(zip, options);
    ASSERT_FALSE(book);
    EXPECT_EQ(book.error().display(),
              "the file is not a valid zip package: zip entries `xl/worksheets/sheet1.xml` and "
              "`xl/worksheets/sheet2.xml` share their data (a zip bomb's trick)");
  }
}

TEST(ReadXlsx, ChartSheetAloneGivesAnEmptySheet) {
  auto bytes = make_zip({{"xl/workbook.xml", R"(<workbook><sheets><sheet name="C" r:id="rId1"/></sheets></workbook>)"},
                         {"xl/_rels/workbook.xml.rels",
                          R"(<Relationships><Relationship Id="rId1" Type="x/chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>)"}});
  auto imported = read_xlsx(bytes);
  ASSERT_TRUE(imported.has_value());
  ASSERT_EQ(imported->workbook.sheet_count(), 1u);
  EXPECT_EQ(imported->workbook.sheets[0]->name, "Sheet1");
  EXPECT_TRUE(imported_warned(*imported, "the workbook has no worksheets; added an empty sheet"));
}

TEST(ReadXlsx, DamagedSharedStringsKeepWhatWasRead) {
  auto imported = read_xlsx(package_with(
      R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row></sheetData></worksheet>)",
      "<sst><si><t>kept</t></si><si><t>lo\xFFst</t></si></sst>"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  EXPECT_EQ(sheet.value_at(0, 0), Value::text_from_str("kept"));
  bool damaged = false;
  for (const auto& w : imported->warnings) damaged |= w.starts_with("shared strings are damaged (");
  EXPECT_TRUE(damaged);
}

// A text in runs keeps each run's font, read from shared and inline strings alike and saved
// back as a shared string of its own beside the same text without runs.
TEST(ReadXlsx, TextInRunsKeepsItsFontsThroughASave) {
  auto imported = read_xlsx(package_with(
      R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
      R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><r><rPr><i/><u val="double"/></rPr><t>it</t></r>)"
      R"(<t>x</t></is></c></row></sheetData></worksheet>)",
      R"(<sst><si><r><t xml:space="preserve">Plain </t></r><r><rPr><b/><sz val="14"/><color rgb="FFFF0000"/>)"
      R"(<rFont val="Arial"/></rPr><t>bold</t></r><rPh><t>x</t></rPh></si><si><t>Plain bold</t></si>)"
      R"(<si><r><t xml:space="preserve">a </t></r><r><t>b</t></r></si></sst>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Workbook& wb = imported->workbook;
  const std::optional<model::Cell> rich = cell_at(wb, 0, "A1");
  ASSERT_TRUE(rich && rich->rich);
  EXPECT_EQ(rich->value, Value::text_from_str("Plain bold"));
  ASSERT_EQ(rich->rich->runs.size(), 2u);
  EXPECT_EQ(rich->rich->runs[0], (model::TextRun{"Plain ", std::nullopt}));
  const std::optional<model::Font>& bold = rich->rich->runs[1].font;
  ASSERT_TRUE(bold);
  EXPECT_TRUE(bold->bold);
  EXPECT_FALSE(bold->italic);
  EXPECT_EQ(bold->size, 14.0f);
  EXPECT_EQ(bold->name, "Arial");
  EXPECT_EQ(bold->color, model::Color::rgb(0xFF0000));
  EXPECT_EQ(cell_at(wb, 0, "B1")->rich, nullptr);
  EXPECT_EQ(cell_at(wb, 0, "C1")->rich, nullptr);  // runs without fonts of their own are plain text
  EXPECT_EQ(cell_at(wb, 0, "C1")->value, Value::text_from_str("a b"));
  const std::optional<model::Cell> inline_rich = cell_at(wb, 0, "D1");
  ASSERT_TRUE(inline_rich && inline_rich->rich);
  ASSERT_EQ(inline_rich->rich->runs.size(), 2u);
  EXPECT_TRUE(inline_rich->rich->runs[0].font->italic);
  EXPECT_EQ(inline_rich->rich->runs[0].font->underline, model::Underline::Double);
  EXPECT_FALSE(inline_rich->rich->runs[1].font);

  auto saved = write_xlsx(wb, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved.has_value());
  auto again = read_xlsx(saved->bytes);
  ASSERT_TRUE(again.has_value());
  for (const char* a1 : {"A1", "B1", "C1", "D1"}) {
    EXPECT_EQ(cell_at(again->workbook, 0, a1), cell_at(wb, 0, a1)) << a1;
  }
}

// Parts are read while they are inflated; those whose text must be converted first (a
// single-byte label, UTF-16) are read whole, short or long, in one pass or in pieces.
TEST(ReadXlsx, PartsInOtherEncodingsReadAsTheirText) {
  const auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string latin_head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
  for (std::size_t padding : {std::size_t{0}, std::size_t{3000}}) {
    SCOPED_TRACE(padding);
    const std::string pad(padding, ' ');
    std::string rows;
    for (int r = 1; r <= 200; ++r)
      rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>caf\xE9 \x80</t></is></c>"
              "<c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
    const std::string sheet = latin_head + "<worksheet>" + pad + "<sheetData>" + rows + "</sheetData></worksheet>";
    const std::string strings = utf16("<sst>" + pad + "<si><t>wide</t></si></sst>");
    const std::string bytes = package_with(sheet, strings);
    for (const ReadOptions& options : {ReadOptions{.threads = 1}, ReadOptions{.piece_bytes = 1, .threads = 3},
                                       ReadOptions{.threads = 1, .stream_bytes = 0},
                                       ReadOptions{.piece_bytes = 1, .threads = 3, .stream_bytes = 0}}) {
      auto imported = read_xlsx(bytes, options);
      ASSERT_TRUE(imported.has_value());
      const model::Sheet& read = *imported->workbook.sheets[0];
      EXPECT_EQ(read.cells.size(), 400u);
      EXPECT_EQ(read.value_at(199, 0), Value::text_from_str("caf\xC3\xA9 \xE2\x82\xAC"));
      EXPECT_EQ(read.value_at(199, 1), Value::text_from_str("wide"));
      EXPECT_EQ(imported->warnings, std::vector<std::string>{"no styles part"});
    }
  }
}

// Header and footer texts hold 255 characters: a longer one is cut, and the opening says so.
TEST(ReadXlsx, LongHeaderIsCutWithAWarning) {
  const std::string long_text(300, 'h');
  auto imported = read_xlsx(package_with("<worksheet><sheetData/><headerFooter><oddHeader>" + long_text +
                                         "</oddHeader><oddFooter>&amp;P</oddFooter></headerFooter></worksheet>"));
  ASSERT_TRUE(imported.has_value());
  const model::PrintSettings& print = imported->workbook.sheets[0]->print;
  EXPECT_EQ(print.header, long_text.substr(0, 255));
  EXPECT_EQ(print.footer, "&P");
  EXPECT_TRUE(imported_warned(*imported, "sheet \"S\": a header or footer past 255 characters was cut to 255"));
}

TEST(ReadXlsx, BadCellsAreDroppedAndCounted) {
  auto imported = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="0"><c><v>1</v></c></row>
      <row r="1048577"><c><v>1</v></c></row>
      <row r="2"><c r="A1x"><v>1</v></c><c r="B2 "><v>1e400</v></c><c r="C2"><v>-0</v></c><c r="D2" s="99"><v>4</v></c></row>
      <row r="3"><c r="A3"><f t="shared" si="7"/><v>5</v></c></row>
      <row r="4"><c r="A4"><v>1</v></c><c r="B4"><v>2</v></c>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  for (const char* w : {"sheet \"S\": 3 cells or rows outside the 1,048,576 × 16,384 grid were dropped",
                        "some numeric cells could not be read",
                        "a shared formula refers to a missing master cell; kept the cached value"}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(imported_warned(*imported, w));
  }
  EXPECT_FALSE((sheet.cell(1, 1)).has_value());                         // 1e400
  EXPECT_EQ(sheet.value_at(1, 2), Value::number(0));            // -0
  EXPECT_EQ(sheet.cell(1, 3)->style, 0u);                       // style id out of range
  EXPECT_EQ(sheet.value_at(2, 0), Value::number(5));            // cached value kept
  EXPECT_EQ(sheet.value_at(3, 1), Value::number(2));            // truncated sheet: rows read stay
}

// A row number past 32 bits is dropped, not wrapped to row 1; cells past column XFD are
// dropped as they are read, wherever they stand in the row; a text longer than a cell holds
// is cut with a warning.
TEST(ReadXlsx, HugeRowNumbersCellsPastTheLastColumnAndLongTexts) {
  std::string past_xfd;
  for (int i = 0; i < 20'000; ++i) past_xfd += "<c><v>1</v></c>";
  const std::string long_text(40'000, 'z');
  auto imported = read_xlsx(package_with(
      "<worksheet><sheetData>"
      "<row r=\"4294967297\"><c><v>7</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" + long_text + "</t></is></c></row>"
      "<row r=\"3\">" + past_xfd + "<c r=\"XFE3\"><v>1</v></c><c r=\"B3\"><v>9</v></c></row>"
      "<row><c r=\"A4\" t=\"s\"><v>0</v></c></row>"
      "</sheetData></worksheet>",
      "<sst><si><t>" + std::string(33'000, 'y') + "\xC3\xA9</t></si></sst>"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  EXPECT_FALSE(sheet.cell(0, 0).has_value());
  EXPECT_EQ(sheet.value_at(1, 0), Value::text_from_str(std::string(32'767, 'z')));
  EXPECT_EQ(sheet.value_at(2, 16'383), Value::number(1));
  EXPECT_EQ(sheet.value_at(2, 1), Value::number(9));  // out of order, after the dropped ones
  EXPECT_EQ(sheet.value_at(3, 0), Value::text_from_str(std::string(32'767, 'y')));
  EXPECT_TRUE(imported_warned(*imported, "sheet \"S\": " + std::to_string(1 + 20'000 - 16'384 + 1) +
                                         " cells or rows outside the 1,048,576 × 16,384 grid were dropped"));
  EXPECT_TRUE(imported_warned(*imported, "some texts were longer than the 32,767 characters a cell holds and were cut"));
}

TEST(ReadXlsx, SheetWithCutCompressedDataKeepsTheRowsBeforeTheCut) {
  constexpr std::uint32_t kRows = 3000;
  std::string xml = "<worksheet><sheetData>";
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(r * 7919 % 10007) +
           "</v></c></row>";
  }
  xml += "</sheetData></worksheet>";
  const std::string good = package_with(xml);
  const std::size_t sheet_record = testing::central_record(good, 1);  // entry 1 is the sheet
  const std::uint32_t compressed = static_cast<std::uint8_t>(good[sheet_record + 20]) |
                                   static_cast<std::uint8_t>(good[sheet_record + 21]) << 8 |
                                   static_cast<std::uint8_t>(good[sheet_record + 22]) << 16;
  struct Case {
    const char* name;
    std::uint32_t compressed_size;
    const char* fault;
    bool all_rows;
  };
  const Case kCases[] = {
      {"stream cut in half", compressed / 2, "unexpected end of compressed data", false},
      {"data running past the end of the file", 0x7FFFFFFF, "entry data is cut short", true},
  };
  // Read whole, and in pieces while inflated (the damage found after some went to pieces).
  const ReadOptions kWays[] = {{}, {.piece_bytes = 1, .threads = 4, .stream_bytes = 0}};
  for (const Case& c : kCases) {
    for (const ReadOptions& options : kWays) {
      SCOPED_TRACE(std::string(c.name) + (options.stream_bytes == 0 ? ", in pieces" : ""));
      std::string zip = good;
      testing::put32_at(zip, sheet_record + 20, c.compressed_size);
      auto imported = read_xlsx(zip, options);
      ASSERT_TRUE(imported.has_value());
      ASSERT_EQ(imported->workbook.sheet_count(), 1u);
      const model::Sheet& sheet = *imported->workbook.sheets[0];
      EXPECT_EQ(sheet.name, "S");
      std::uint32_t kept = 0;
      while (kept < kRows && sheet.value_at(kept, 0) == Value::number(double((kept + 1) * 7919 % 10007))) ++kept;
      if (c.all_rows) {
        EXPECT_EQ(kept, kRows);
      } else {
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, kRows);
      }
      EXPECT_FALSE(sheet.cell(kept, 0).has_value());  // nothing past the cut, no half row
      std::string expected_tail = "; kept " + std::to_string(kept) + " rows";
      bool warned = false;
      for (const auto& w : imported->warnings) {
        warned |= w.starts_with("sheet \"S\" is damaged (") && w.find(c.fault) != std::string::npos &&
                  w.ends_with(expected_tail);
      }
      EXPECT_TRUE(warned) << imported->warnings.back() << " / kept " << kept;
    }
  }
}

// A sheet or string table whose text stops short (cut mid-row, or before the end tag) keeps what
// was read, and says so in every way of reading it: a save would drop the rest.
TEST(ReadXlsx, TextEndingEarlyKeepsWhatWasReadAndSaysSo) {
  constexpr std::uint32_t kRows = 3000;
  std::string xml = "<worksheet><sheetData>";
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
  }
  const std::size_t mid_row = xml.find("<row r=\"2000\"") + 12;
  xml += "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B1:C1\"/></mergeCells></worksheet>";
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t kept;
  };
  const Case kCases[] = {
      {"cut inside a row", xml.substr(0, mid_row), 1999},
      {"cut before the worksheet's end tag", xml.substr(0, xml.size() - 12), kRows},
  };
  const ReadOptions kWays[] = {{.threads = 1}, {.piece_bytes = 1, .threads = 4},
                               {.piece_bytes = 1, .threads = 4, .stream_bytes = 0}, {.threads = 1, .stream_bytes = 0}};
  for (const Case& c : kCases) {
    for (const ReadOptions& options : kWays) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(options.threads) + ", stream from " +
                   std::to_string(options.stream_bytes));
      auto imported = read_xlsx(package_with(c.text), options);
      ASSERT_TRUE(imported.has_value());
      const model::Sheet& sheet = *imported->workbook.sheets[0];
      EXPECT_EQ(sheet.value_at(c.kept - 1, 0), Value::number(c.kept));
      EXPECT_FALSE(sheet.cell(c.kept, 0).has_value());
      EXPECT_TRUE(imported_warned(*imported, "sheet \"S\" is damaged (its text ends early); kept " +
                                             std::to_string(c.kept) + " rows"));
    }
  }
  auto whole = read_xlsx(package_with(xml));
  ASSERT_TRUE(whole.has_value());
  for (const std::string& warning : whole->warnings) EXPECT_EQ(warning.find("damaged"), std::string::npos) << warning;

  const std::string cells = R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>)"
                            R"(<c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row></sheetData></worksheet>)";
  for (const ReadOptions& options : kWays) {
    auto cut = read_xlsx(package_with(cells, "<sst><si><t>a</t></si><si><t>b"), options);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->workbook.sheets[0]->value_at(0, 0), Value::text_from_str("a"));
    EXPECT_TRUE(imported_warned(*cut, "shared strings are damaged (their text ends early); kept 2 strings"));
  }
}

TEST(ReadXlsx, SharedFormulaWithBrokenMasterGivesItsDependentsAnError) {
  auto imported = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="B1"><f t="shared" si="0" ref="B1:B3">A1+(</f></c></row>
      <row r="3"><c r="B3"><f t="shared" si="0"/><v>9</v></c></row>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(imported.has_value());
  model::Workbook wb = imported->workbook;
  const std::optional<model::Cell> dependent = wb.sheets[0]->cell(2, 1);
  ASSERT_TRUE((dependent).has_value());
  ASSERT_TRUE(dependent->formula);
  EXPECT_NE(dependent->formula->text, "A1+(");  // not the master's cells, unshifted
  calc::CalcGraph graph;
  calc::recalc_all(graph, wb);
  EXPECT_TRUE(wb.sheets[0]->value_at(2, 1).is_error());
}

// Runs of repeated formulas crossing the band starts where pieces are cut: however the rows
// are cut, and by however many threads they are read, the cells take the groups one pass
// gives them, so the saved shared ranges are the same.
TEST(ReadXlsx, FormulaRunsAcrossPieceCutsAreTheGroupsOnePassMakes) {
  constexpr int kRows = 300;  // bands start at rows 65, 129, 193 and 257
  std::string xml = "<worksheet><sheetData>";
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    // B: one run down the whole sheet.
    xml += "<c r=\"B" + n + "\"><f>A" + n + "*2</f></c>";
    // C: a run broken on the last row of a band, another starting on the band's first row.
    xml += "<c r=\"C" + n + "\"><f>" + (r == 128 ? std::string("A1") : "A" + n + "+1") + "</f></c>";
    // D: a run ending on the row above a band start, where a shared formula of the same
    // text moved begins.
    if (r < 129) xml += "<c r=\"D" + n + "\"><f>A" + n + "-1</f></c>";
    if (r == 129) xml += "<c r=\"D129\"><f t=\"shared\" si=\"0\" ref=\"D129:D140\">A129-1</f></c>";
    if (r > 129 && r <= 140) xml += "<c r=\"D" + n + "\"><f t=\"shared\" si=\"0\"/></c>";
    // E: a run of one formula on a band's last row, continued from the next band's first row.
    if (r >= 64) xml += "<c r=\"E" + n + "\"><f>A" + std::to_string(r - 63) + "</f></c>";
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  const std::string package = package_with(xml);
  auto one_pass = read_xlsx(package, {.threads = 1, .stream_bytes = 0});
  ASSERT_TRUE(one_pass.has_value());
  const std::string expected = testing::save(one_pass->workbook).part("xl/worksheets/sheet1.xml");
  ASSERT_NE(expected.find("t=\"shared\" ref=\"B2:B300\""), std::string::npos) << expected;

  const ReadOptions kWays[] = {{.threads = 1},
                               {.piece_bytes = 1, .threads = 2},
                               {.piece_bytes = 1, .threads = 5},
                               {.piece_bytes = 1, .threads = 3, .stream_bytes = 0},
                               {.piece_bytes = 9000, .threads = 4, .stream_bytes = 0}};
  for (const ReadOptions& options : kWays) {
    SCOPED_TRACE("pieces of " + std::to_string(options.piece_bytes) + " bytes, threads " +
                 std::to_string(options.threads) + ", stream from " + std::to_string(options.stream_bytes));
    auto pieces = read_xlsx(package, options);
    ASSERT_TRUE(pieces.has_value());
    const model::Sheet& sheet = *pieces->workbook.sheets[0];
    const model::Sheet& whole = *one_pass->workbook.sheets[0];
    for (std::uint32_t row = 0; row < kRows; ++row) {
      for (std::uint32_t col = 1; col <= 4; ++col) {
        const auto cell = sheet.cell(row, col), alone = whole.cell(row, col);
        ASSERT_EQ(cell.has_value(), alone.has_value()) << row << "," << col;
        if (!cell) continue;
        ASSERT_TRUE(cell->formula && alone->formula);
        EXPECT_EQ(cell->formula->text, alone->formula->text) << row << "," << col;
      }
    }
    // A cell on each side of the band start at row 129 shares the one group of its column.
    const auto group_of = [&](std::uint32_t row, std::uint32_t col) {
      const auto* column = sheet.cells.bands()[row / 64].band->find_column(col);
      const model::FormulaPtr* stored = column != nullptr ? column->stored_formula(row % 64) : nullptr;
      return stored != nullptr ? stored->get() : nullptr;
    };
    EXPECT_EQ(group_of(127, 1), group_of(128, 1));
    EXPECT_NE(group_of(127, 2), group_of(128, 2));
    EXPECT_NE(group_of(127, 3), group_of(128, 3));
    // Compared whole, not printed: the part is tens of kilobytes.
    EXPECT_TRUE(testing::save(pieces->workbook).part("xl/worksheets/sheet1.xml") == expected);
  }
}

// A row longer than a piece's buffer, in a sheet read in pieces while it is inflated: the
// buffer grows past it and every byte before and after the row is kept in order.
TEST(ReadXlsx, ARowLongerThanAPieceBufferReadsAsOnePass) {
  constexpr std::uint32_t kRows = 300, kLongRow = 193, kLongCells = 16'000;
  const std::string filler(360, 'x');
  std::string xml = "<worksheet><sheetData>";
  for (std::uint32_t r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    if (r == kLongRow)  // some 6 MB: past the buffer of a piece (a few MiB) before it is cut
      for (std::uint32_t col = 1; col < kLongCells; ++col)
        xml += "<c r=\"" + core::CellRef{r - 1, col}.to_a1() + "\" t=\"inlineStr\"><is><t>" + std::to_string(col) +
               filler + "</t></is></c>";
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  ASSERT_GT(xml.size(), std::size_t{6} << 20);
  const std::string package = package_with(xml);
  auto one_pass = read_xlsx(package, {.threads = 1, .stream_bytes = 0});
  ASSERT_TRUE(one_pass.has_value());
  const std::string expected = testing::save(one_pass->workbook).part("xl/worksheets/sheet1.xml");
  for (const ReadOptions& options : {ReadOptions{.piece_bytes = 1, .threads = 3, .stream_bytes = 0},
                                     ReadOptions{.threads = 4, .stream_bytes = 0}}) {
    SCOPED_TRACE("pieces of " + std::to_string(options.piece_bytes) + " bytes");
    auto pieces = read_xlsx(package, options);
    ASSERT_TRUE(pieces.has_value());
    const model::Sheet& sheet = *pieces->workbook.sheets[0];
    EXPECT_EQ(sheet.value_at(kLongRow - 1, kLongCells - 1).as_text(), std::to_string(kLongCells - 1) + filler);
    EXPECT_EQ(sheet.value_at(kRows - 1, 0).as_number(), kRows);
    // Compared whole, not printed: the part is megabytes.
    EXPECT_TRUE(testing::save(pieces->workbook).part("xl/worksheets/sheet1.xml") == expected);
  }
}

TEST(ReadXlsx, FormulasRepeatedDownAColumnKeepTheirOwnText) {
  auto imported = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="B1"><f>A1*2</f></c></row>
      <row r="2"><c r="B2"><f>A2*2</f></c></row>
      <row r="3"><c r="B3"><f>A2*2</f></c></row>
      <row r="4"><c r="B4"><f>$A$1*2+A3</f></c><c r="C4"><f>$A$1*2+B3</f></c></row>
      <row r="5"><c r="B5"><f>_xlfn.DAYS(A5,A4)</f></c><c r="C5"><f>_xlfn.DAYS(B5,B4)</f></c></row>
      <row r="6"><c r="B6" cm="1"><f>A6*2</f></c><c r="C6"><f>B6*2</f></c></row>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  struct Case {
    std::uint32_t row, col;
    std::string_view text;
    bool legacy;
  };
  constexpr Case kCases[] = {{0, 1, "A1*2", true},        {1, 1, "A2*2", true},
                             {2, 1, "A2*2", true},        {3, 1, "$A$1*2+A3", true},
                             {3, 2, "$A$1*2+B3", true},   {4, 2, "DAYS(B5,B4)", true},
                             {5, 1, "A6*2", false},       {5, 2, "B6*2", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<model::Cell> cell = sheet.cell(c.row, c.col);
    ASSERT_TRUE(cell.has_value() && cell->formula);
    EXPECT_EQ(cell->formula->text, c.text);
    EXPECT_EQ(cell->formula->legacy, c.legacy);
    auto reparsed = model::Formula::parse(c.text);
    EXPECT_EQ(*cell->formula->cached, *reparsed.cached);
  }
}

// Plain formulas repeated down a column become one group from the second row on, as a fill
// makes them; a different formula, a gap or a change of kind ends the run.
TEST(ReadXlsx, PlainFormulasRepeatedDownAColumnFormAGroup) {
  auto imported = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f></c><c r="C1"><f>SUM($A$1:A1)</f></c></row>
      <row r="2"><c r="A2"><v>2</v></c><c r="B2"><f>A2*2</f></c><c r="C2"><f>SUM($A$1:A2)</f></c></row>
      <row r="3"><c r="A3"><v>3</v></c><c r="B3"><f>A3*2</f></c><c r="C3"><f>SUM($A$1:A3)</f></c></row>
      <row r="4"><c r="A4"><v>4</v></c><c r="B4"><f>A4*3</f></c><c r="C4"><f>SUM($A$1:A4)</f></c></row>
      <row r="5"><c r="B5"><f>A5*3</f></c><c r="C5" cm="1"><f>SUM($A$1:A5)</f></c></row>
      <row r="7"><c r="B7"><f>A7*3</f></c></row>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(imported.has_value());
  model::Workbook& wb = imported->workbook;
  const model::Sheet& sheet = *wb.sheets[0];
  const auto stored = [&](const char* a1) {
    const core::CellRef at = *core::CellRef::parse_a1(a1);
    return sheet.cells.formula_at(at.row, at.col).formula;
  };
  EXPECT_FALSE(stored("B1")->is_group());
  EXPECT_TRUE(stored("B2")->is_group());
  EXPECT_EQ(stored("B2"), stored("B3"));
  EXPECT_EQ(stored("C2"), stored("C4"));
  EXPECT_TRUE(stored("B5")->is_group());
  EXPECT_NE(stored("B4"), stored("B5"));
  EXPECT_FALSE(stored("C5")->is_group());
  EXPECT_FALSE(stored("B7")->is_group());
  for (const std::string_view text : {"A1*2", "A2*2", "A3*2", "A4*3", "A5*3", "A7*3"}) {
    const auto row = static_cast<std::uint32_t>(text[1] - '1');
    EXPECT_EQ(sheet.cell(row, 1)->formula->text, text);
  }
  EXPECT_EQ(sheet.cell(3, 2)->formula->text, "SUM($A$1:A4)");
  calc::CalcGraph graph;
  calc::recalc_all(graph, wb);
  EXPECT_EQ(wb.sheets[0]->value_at(2, 1).as_number(), 6.0);
  EXPECT_EQ(wb.sheets[0]->value_at(3, 2).as_number(), 10.0);
}

TEST(ReadXlsx, FormulasWithoutMovingReferencesAreShared) {
  auto imported = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="B1"><f t="shared" si="0" ref="B1:B3">$A$1*2</f></c><c r="C1"><f>SUM($A:$A)</f></c></row>
      <row r="2"><c r="B2"><f t="shared" si="0"/></c><c r="C2"><f>SUM($A:$A)</f></c></row>
      <row r="3"><c r="B3"><f t="shared" si="0"/></c><c r="C3"><f>SUM($A:$A)+1</f></c></row>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  EXPECT_EQ(sheet.cell(0, 1)->formula, sheet.cell(2, 1)->formula);
  EXPECT_EQ(sheet.cell(0, 2)->formula, sheet.cell(1, 2)->formula);
  EXPECT_EQ(sheet.cell(2, 2)->formula->text, "SUM($A:$A)+1");
}

// A shared formula is read as one formula group, and each of its cells shows what the cell
// would with its own formula written out: legacy "@" marks, and #REF! past the sheet's edge.
TEST(ReadXlsx, SharedFormulaCellsShowTheirOwnFormulas) {
  auto shared = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="C1"><f t="shared" si="0" ref="C1:D3">ABS(A1:A2)+B1*$A$1</f></c><c r="D1"><f t="shared" si="0"/></c>
        <c r="E1"><f t="shared" si="1" ref="E1:F1">XFD1+1</f></c><c r="F1"><f t="shared" si="1"/></c></row>
      <row r="2"><c r="C2"><f t="shared" si="0"/></c><c r="D2"><f t="shared" si="0"/></c></row>
      <row r="3"><c r="C3"><f t="shared" si="0"/></c><c r="D3" cm="1"><f t="shared" si="0"/></c></row>
    </sheetData></worksheet>)"));
  auto own = read_xlsx(package_with(R"(<worksheet><sheetData>
      <row r="1"><c r="C1"><f>ABS(A1:A2)+B1*$A$1</f></c><c r="D1"><f>ABS(B1:B2)+C1*$A$1</f></c>
        <c r="E1"><f>XFD1+1</f></c><c r="F1"><f>#REF!+1</f></c></row>
      <row r="2"><c r="C2"><f>ABS(A2:A3)+B2*$A$1</f></c><c r="D2"><f>ABS(B2:B3)+C2*$A$1</f></c></row>
      <row r="3"><c r="C3"><f>ABS(A3:A4)+B3*$A$1</f></c><c r="D3"><f>ABS(B3:B4)+C3*$A$1</f></c></row>
    </sheetData></worksheet>)"));
  ASSERT_TRUE(shared.has_value() && own.has_value());
  const model::Sheet& a = *shared->workbook.sheets[0];
  const model::Sheet& b = *own->workbook.sheets[0];
  EXPECT_TRUE(a.cells.formula_at(2, 3).formula->is_group());
  for (const char* cell : {"C1", "D1", "C2", "D2", "C3", "D3", "E1", "F1"}) {
    SCOPED_TRACE(cell);
    const core::CellRef at = *core::CellRef::parse_a1(cell);
    const model::FormulaPtr x = a.cell(at.row, at.col)->formula;
    const model::FormulaPtr y = b.cell(at.row, at.col)->formula;
    EXPECT_EQ(x->text, y->text);
    EXPECT_EQ(x->legacy, y->legacy);
    EXPECT_EQ(*x->cached, *y->cached);
  }
}

TEST(ReadXlsx, StyleZeroAndDeclaredRowHeight) {
  auto imported = read_xlsx(package_with(
      R"(<worksheet><sheetData><row r="1" ht="24"><c r="A1"><v>1</v></c></row><row r="2" ht="15"><c r="A2"><v>1</v></c></row></sheetData>
         <sheetFormatPr defaultRowHeight="24"/></worksheet>)",
      {},
      R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.000"/></numFmts><fonts><font><sz val="10"/><name val="Arial"/></font></fonts>
         <cellXfs><xf numFmtId="164" fontId="0"><protection locked="0"/></xf></cellXfs></styleSheet>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Workbook& wb = imported->workbook;
  const model::Style& style = wb.styles.get(wb.sheets[0]->cell(0, 0)->style);
  EXPECT_EQ(style.number_format(), "0.000");  // xf 0 keeps its format
  EXPECT_FALSE(style.protection.locked);
  EXPECT_EQ(style.font.name, "Arial");
  EXPECT_EQ(wb.styles.get(0).font.name, "Arial");  // the default style takes the file's font
  const model::Sheet& sheet = *wb.sheets[0];
  EXPECT_EQ(sheet.default_row_height, 32.0f);
  EXPECT_FALSE(sheet.rows.contains(0));             // 24 points is the sheet's default
  EXPECT_EQ(sheet.rows.at(1).size, 20.0f);          // 15 points is not
}

TEST(ReadXlsx, DefaultHeightKeptOnRowsACellCouldGrow) {
  auto imported = read_xlsx(package_with(
      R"(<worksheet><sheetFormatPr defaultRowHeight="15"/><sheetData>
         <row r="1" ht="15"><c r="A1" s="1" t="inlineStr"><is><t>a header that wraps</t></is></c></row>
         <row r="2" ht="15"><c r="A2"><v>1</v></c></row>
         <row r="3" ht="15"><c r="A3" s="2"><v>2</v></c></row>
         <row r="4"><c r="A4" s="1" t="inlineStr"><is><t>no height stored</t></is></c></row></sheetData></worksheet>)",
      {},
      R"(<styleSheet><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><sz val="16"/><name val="Calibri"/></font></fonts>
         <cellXfs count="3"><xf fontId="0"/><xf fontId="0" applyAlignment="1"><alignment wrapText="1"/></xf><xf fontId="1"/></cellXfs></styleSheet>)"));
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& sheet = *imported->workbook.sheets[0];
  ASSERT_TRUE(sheet.rows.contains(0));
  EXPECT_EQ(sheet.rows.at(0).size, 20.0f);  // wrapped: kept, so opening does not refit it
  EXPECT_FALSE(sheet.rows.at(0).custom);
  EXPECT_FALSE(sheet.rows.contains(1));     // plain: the default needs no entry
  EXPECT_EQ(sheet.rows.at(2).size, 20.0f);  // a larger font
  EXPECT_FALSE(sheet.rows.contains(3));     // no height in the file: left to the fit
}

}  // namespace
}  // namespace tabulon::xlsx
