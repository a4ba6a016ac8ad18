// Worksheet records both ways: what the reader takes from a third-party book and from small
// hand-made parts, what the writer puts out, and that a save and reopen keeps them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "saved_package.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using testing::make_zip;
using testing::save;

std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }
core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

const model::Sheet& sheet_named(const model::Workbook& wb, std::string_view name) {
  for (const auto& sheet : wb.sheets)
    if (sheet->name == name) return *sheet;
  ADD_FAILURE() << "no sheet " << name;
  return *wb.sheets.front();
}

bool has_warning(const std::vector<std::string>& warnings, std::string_view text) {
  return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
}

// One sheet "S" whose worksheet element holds `records` after an empty sheetData.
std::string book_with_records(std::string_view records, std::string_view sheet_rels = {}) {
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/>" + std::string(records) + "</worksheet>"}};
  if (!sheet_rels.empty())
    entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         "<Relationships>" + std::string(sheet_rels) + "</Relationships>");
  return make_zip(entries);
}

ImportedWorkbook read_ok(const std::string& bytes) {
  auto read = read_xlsx(bytes);
  EXPECT_TRUE(read) << (read ? "" : read.error().display());
  return read ? std::move(*read) : ImportedWorkbook{};
}

TEST(SheetRecords, ThirdPartyMergesHyperlinksAndPageSetup) {
  const ImportedWorkbook book = read_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& links = sheet_named(book.workbook, "Links");
  EXPECT_EQ(links.merges, (std::vector{range("A1:B2"), range("D4:F4")}));
  ASSERT_EQ(links.hyperlinks.size(), 3u);
  EXPECT_EQ(links.hyperlinks.at(cell("C1")),
            (model::Hyperlink{"https://example.com/a#part", "Go there", true}));
  EXPECT_EQ(links.hyperlinks.at(cell("C2")),
            (model::Hyperlink{"mailto:someone@example.com", std::nullopt, true}));
  EXPECT_EQ(links.hyperlinks.at(cell("C3")),
            (model::Hyperlink{"'Print Setup'!A1", std::nullopt, false}));
  EXPECT_TRUE(links.print.gridlines && links.print.center_h);
  EXPECT_FALSE(links.print.headings || links.print.center_v);

  const model::PrintSettings& page = sheet_named(book.workbook, "Print Setup").print;
  EXPECT_EQ(page.orientation, model::Orientation::Landscape);
  EXPECT_EQ(page.paper, "A4");
  EXPECT_EQ(page.scale, 75);
  EXPECT_EQ(page.margins, (model::Margins{0.5f, 0.75f, 1.25f, 1.0f, 0.5f, 0.2f}));
  EXPECT_EQ(page.header, "&CReport");
  EXPECT_EQ(page.footer, "&RPage &P of &N");
  EXPECT_EQ(page.row_breaks, (std::vector<std::uint32_t>{20, 40}));
  EXPECT_EQ(page.col_breaks, (std::vector<std::uint32_t>{5}));
  EXPECT_FALSE(page.fit_to);

  const model::PrintSettings& fit = sheet_named(book.workbook, "Fit").print;
  EXPECT_EQ(fit.fit_to, (std::pair<std::uint16_t, std::uint16_t>{1, 0}));
}

TEST(SheetRecords, HyperlinkTargetsFromRelationshipsAndLocations) {
  const ImportedWorkbook book = read_ok(book_with_records(
      R"(<hyperlinks><hyperlink ref="A1:C2" r:id="rId7"/><hyperlink ref="D1" r:id="rId7" location="Top"/>)"
      R"(<hyperlink ref="E1" location="##Sheet2!A1" tooltip=""/><hyperlink ref="F1" r:id="rId9"/>)"
      R"(<hyperlink ref="bad" location="x"/></hyperlinks>)"
      R"(<mergeCells><mergeCell ref="A1:A1"/><mergeCell ref="B2:A1"/><mergeCell ref="nope"/></mergeCells>)",
      R"(<Relationship Id="rId7" Type="x/hyperlink" Target="https://a.example/" TargetMode="External"/>)"));
  const model::Sheet& sheet = *book.workbook.sheets[0];
  EXPECT_EQ(sheet.merges, std::vector{range("A1:B2")});
  EXPECT_EQ(sheet.hyperlinks.size(), 8u);  // six cells of A1:C2, D1 and E1; F1 has no target
  EXPECT_EQ(sheet.hyperlinks.at(cell("C2")), (model::Hyperlink{"https://a.example/", std::nullopt, true}));
  EXPECT_EQ(sheet.hyperlinks.at(cell("D1")).target, "https://a.example/#Top");
  EXPECT_EQ(sheet.hyperlinks.at(cell("E1")), (model::Hyperlink{"Sheet2!A1", "", false}));
}

// A whole-column link and many `hyperlinks` elements: the cap holds for the sheet as a whole.
TEST(SheetRecords, HyperlinkCellsAreCappedPerSheet) {
  std::string many;
  for (std::string_view column : {"A", "B", "C"})  // 4,000 cells each
    many += "<hyperlinks><hyperlink ref=\"" + std::string(column) + "1:" + std::string(column) +
            "4000\" location=\"S!A1\"/></hyperlinks>";
  for (const std::string& records :
       {std::string(R"(<hyperlinks><hyperlink ref="B:B" location="S!A1"/><hyperlink ref="C1" location="S!A1"/></hyperlinks>)"),
        many}) {
    const ImportedWorkbook book = read_ok(book_with_records(records));
    EXPECT_EQ(book.workbook.sheets[0]->hyperlinks.size(), 10000u);
    EXPECT_TRUE(has_warning(book.warnings, "sheet \"S\": hyperlinks past the first 10000 cells were dropped"));
  }
}

TEST(SheetRecords, PageSetupReadingRules) {
  struct Case {
    std::string_view records;
    model::PrintSettings expected;
  };
  model::PrintSettings scaled;
  scaled.scale = 10;
  model::PrintSettings fitted;
  fitted.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  model::PrintSettings margins;
  margins.margins = {50.0f, 0.7f, 0.0f, 0.75f, 0.3f, 0.3f};
  const Case cases[] = {
      {R"(<pageSetup paperSize="2" scale="5" orientation="sideways"/>)", scaled},
      {R"(<pageSetup fitToWidth="1"/><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)", fitted},
      {R"(<pageSetup fitToWidth="3" fitToHeight="2"/>)", {}},
      {R"(<pageMargins left="80" right="x" top="-1"/>)", margins},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    const ImportedWorkbook book = read_ok(book_with_records(c.records));
    EXPECT_EQ(book.workbook.sheets[0]->print, c.expected);
  }
}

TEST(SheetRecords, WriterFormsOfMergesLinksAndPageSetup) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.merges = {range("C3:C3"), range("A1:B2")};
  sheet.hyperlinks[cell("A1")] = {"x://y/a#part", "tip", false};
  sheet.hyperlinks[cell("A2")] = {"#Sheet2!A1", std::nullopt, false};
  sheet.hyperlinks[cell("A3")] = {"MAILTO:x", std::nullopt, false};
  sheet.hyperlinks[cell("A4")] = {"  ", std::nullopt, true};
  sheet.print.row_breaks = {0, 12};
  sheet.print.paper = "A4";
  sheet.print.scale = 5;
  const testing::SavedPackage saved = save(workbook);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  const std::string& rels = saved.part("xl/worksheets/_rels/sheet1.xml.rels");
  auto has = [&](const std::string& text, std::string_view piece) {
    return text.find(piece) != std::string::npos;
  };
  EXPECT_TRUE(has(part, R"(<mergeCells count="1"><mergeCell ref="A1:B2"/></mergeCells>)"));
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A1" r:id="rId1" location="part" tooltip="tip"/>)"));
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A2" location="Sheet2!A1" display="Sheet2!A1"/>)"));
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A3" r:id="rId2"/>)"));
  EXPECT_FALSE(has(part, R"(ref="A4")"));
  EXPECT_TRUE(has(rels, R"(Target="x://y/a" TargetMode="External")"));
  EXPECT_TRUE(has(part, R"(<pageSetup paperSize="9" orientation="portrait"/>)"));
  EXPECT_TRUE(has(part, R"(<rowBreaks count="1" manualBreakCount="1"><brk id="12" max="16383" man="1"/></rowBreaks>)"));
  // The element order a strict reader checks.
  EXPECT_LT(part.find("<mergeCells"), part.find("<hyperlinks"));
  EXPECT_LT(part.find("<hyperlinks"), part.find("<pageMargins"));
  EXPECT_LT(part.find("<pageSetup"), part.find("<rowBreaks"));
}

TEST(SheetRecords, ThirdPartyProtectionFilterAndValidations) {
  const ImportedWorkbook book = read_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& sheet = sheet_named(book.workbook, "Guarded");
  ASSERT_TRUE(sheet.protection);
  EXPECT_EQ(sheet.protection->password, (model::PasswordHash{model::PasswordHash::Legacy{0xDAA7}}));
  EXPECT_TRUE(sheet.protection->format_cells && sheet.protection->sort);
  EXPECT_FALSE(sheet.protection->format_rows || sheet.protection->autofilter);
  EXPECT_TRUE(sheet.protection->select_locked);  // selectLockedCells="0" forbids nothing
  ASSERT_TRUE(sheet.autofilter);
  EXPECT_EQ(sheet.autofilter->range, range("A1:B10"));
  ASSERT_EQ(sheet.autofilter->criteria.size(), 1u);
  EXPECT_EQ(sheet.autofilter->criteria[0],
            (model::ColumnCriterion{0, {model::FilterCriterion::Values{{"item 2", "item 3"}, false}}}));
  ASSERT_EQ(sheet.validations.size(), 2u);
  const model::Validation& whole = sheet.validations[0];
  EXPECT_EQ(whole.kind, model::ValidationKind::Whole);
  EXPECT_EQ(whole.f1, "1");
  EXPECT_EQ(whole.f2, "10");
  EXPECT_EQ(whole.error_message, "1 to 10 only");
  EXPECT_FALSE(whole.allow_blank);
  const model::Validation& listed = sheet.validations[1];
  EXPECT_EQ(listed.ranges, (std::vector{range("C2:C10"), range("E1")}));
  EXPECT_EQ(listed.f1, "\"red,green,blue\"");
  EXPECT_EQ(listed.input_title, "Pick");
}

TEST(SheetRecords, ProtectionFilterAndValidationReadingRules) {
  const ImportedWorkbook book = read_ok(book_with_records(
      R"(<sheetProtection sheet="1" formatCells="0" password="zz"/>)"
      R"(<protectedRanges><protectedRange name="Input" sqref="A1:B2 junk D4" password="0A1B"/>)"
      R"(<protectedRange name="none" sqref="junk"/></protectedRanges>)"
      R"(<autoFilter ref="A1:E9"><filterColumn colId="0"><top10 val="5.9" top="0"/></filterColumn>)"
      R"(<filterColumn colId="1"><dynamicFilter type="today"/></filterColumn>)"
      R"(<filterColumn colId="2"><customFilters and="1"><customFilter operator="equal" val="a"/>)"
      R"(<customFilter operator="greaterThan" val="3"/><customFilter val="x"/></customFilters></filterColumn>)"
      R"(<filterColumn colId="3"><dynamicFilter type="lastMonth"/></filterColumn>)"
      R"(<filterColumn colId="4"><iconFilter iconSet="3Arrows"/></filterColumn>)"
      R"(<filterColumn><top10/></filterColumn></autoFilter>)"
      R"(<dataValidations><dataValidation type="list" sqref="A1" showDropDown="1" errorStyle="Warning">)"
      R"(<formula1>$A$1:$A$5</formula1></dataValidation><dataValidation type="whole" sqref="nowhere"/>)"
      R"(</dataValidations><extLst><ext><dataValidations><dataValidation type="decimal" operator="lessThan">)"
      R"(<formula1><f>Other!B1</f></formula1><sqref>C3:C4</sqref></dataValidation></dataValidations></ext></extLst>)"));
  const model::Sheet& sheet = *book.workbook.sheets[0];
  ASSERT_TRUE(sheet.protection);
  EXPECT_TRUE(sheet.protection->select_locked && sheet.protection->select_unlocked);
  EXPECT_TRUE(sheet.protection->format_cells);
  EXPECT_FALSE(sheet.protection->format_columns);
  // An unreadable verifier is kept as a damaged hash, so no password lifts the protection.
  EXPECT_EQ(sheet.protection->password, (model::PasswordHash{model::PasswordHash::Iterated{}}));
  ASSERT_EQ(sheet.edit_ranges.size(), 1u);
  EXPECT_EQ(sheet.edit_ranges[0].ranges, (std::vector{range("A1:B2"), range("D4")}));
  EXPECT_EQ(sheet.edit_ranges[0].password, (model::PasswordHash{model::PasswordHash::Legacy{0x0A1B}}));

  using C = model::FilterCriterion;
  ASSERT_TRUE(sheet.autofilter);
  const std::vector<model::ColumnCriterion> criteria = {
      {0, {C::Top10{true, false, 5}}},
      {2, {C::Custom{{"=", "a"}, std::pair<std::string, std::string>{">", "3"}, true}}},
      {4, {C::Icon{"3Arrows", std::nullopt}}}};
  EXPECT_EQ(sheet.autofilter->criteria, criteria);
  EXPECT_EQ(std::count(book.warnings.begin(), book.warnings.end(),
                       "date filters in AutoFilters are not supported"),
            1);

  ASSERT_EQ(sheet.validations.size(), 2u);
  EXPECT_EQ(sheet.validations[0].f1, "=$A$1:$A$5");
  EXPECT_FALSE(sheet.validations[0].in_cell_dropdown);
  EXPECT_EQ(sheet.validations[0].error_style, model::ErrorStyle::Stop);
  EXPECT_EQ(sheet.validations[1].ranges, std::vector{range("C3:C4")});
  EXPECT_EQ(sheet.validations[1].op, model::ValidationOp::Less);
  EXPECT_EQ(sheet.validations[1].f1, "Other!B1");
}

TEST(SheetRecords, WriterFormsOfProtectionFilterAndValidations) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::SheetProtection protection;
  protection.password = model::PasswordHash{model::PasswordHash::Legacy{0x0ABC}};
  protection.sort = true;
  protection.select_locked = false;
  sheet.protection = protection;
  using C = model::FilterCriterion;
  const model::Color red = model::Color::rgb(0xFF0000);
  sheet.autofilter = model::AutoFilter{range("A1:F20"),
                                       {{0, {C::Custom{{" >= ", "10"}, std::pair<std::string, std::string>{"=", "20"}, true}}},
                                        {1, {C::Top10{true, true, 5}}},
                                        {2, {C::Values{{}, true}}},
                                        {3, {C::FillColor{red}}},
                                        {4, {C::FillColor{red}}},
                                        {5, {C::FontColor{red}}}}};
  model::Validation v;
  v.ranges = {range("B2:B4"), range("D:D")};
  v.kind = model::ValidationKind::Whole;
  v.op = model::ValidationOp::Greater;
  v.f1 = " =SUM(A1:A3) ";
  v.error_style = model::ErrorStyle::Information;
  sheet.validations.push_back(v);
  model::Validation listed;
  listed.ranges = {range("C1")};
  listed.kind = model::ValidationKind::List;
  listed.op = model::ValidationOp::Greater;  // a list has no operator
  listed.f1 = "\"a&b,c\"";
  sheet.validations.push_back(listed);
  sheet.validations.push_back(model::Validation{});  // no ranges: not written

  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  auto has = [&](std::string_view piece) { return part.find(piece) != std::string::npos; };
  EXPECT_TRUE(has(R"(<sheetProtection sheet="1" objects="1" scenarios="1" sort="0" selectLockedCells="1" password="0ABC"/>)"));
  EXPECT_TRUE(has(R"(<customFilters and="1"><customFilter operator="greaterThanOrEqual" val="10"/><customFilter val="20"/></customFilters>)"));
  EXPECT_TRUE(has(R"(<top10 top="0" percent="1" val="5"/>)"));
  EXPECT_TRUE(has(R"(<filters blank="1"></filters>)"));
  EXPECT_TRUE(has(R"(<filterColumn colId="3"><colorFilter dxfId="0"/>)"));
  EXPECT_TRUE(has(R"(<filterColumn colId="4"><colorFilter dxfId="0"/>)"));
  EXPECT_TRUE(has(R"(<filterColumn colId="5"><colorFilter dxfId="1" cellColor="0"/>)"));
  EXPECT_TRUE(has(R"(<dataValidations count="2"><dataValidation type="whole" errorStyle="information" operator="greaterThan" allowBlank="1" showInputMessage="1" showErrorMessage="1" sqref="B2:B4 D:D"><formula1>SUM(A1:A3)</formula1>)"));
  EXPECT_TRUE(has(R"(<dataValidation type="list" allowBlank="1" showInputMessage="1" showErrorMessage="1" sqref="C1"><formula1>"a&amp;b,c"</formula1>)"));
  EXPECT_LT(part.find("<sheetProtection"), part.find("<autoFilter"));
  EXPECT_LT(part.find("<autoFilter"), part.find("<dataValidations"));
  EXPECT_LT(part.find("<dataValidations"), part.find("<pageMargins"));

  // The same workbook reads back to the same rules, colour filters included.
  const ImportedWorkbook back = read_ok(saved.bytes);
  const model::Sheet& read = *back.workbook.sheets[0];
  EXPECT_EQ(read.protection, sheet.protection);
  EXPECT_EQ(read.autofilter->criteria[3], sheet.autofilter->criteria[3]);
  EXPECT_EQ(read.autofilter->criteria[5], sheet.autofilter->criteria[5]);
  EXPECT_EQ(read.validations[0].f1, "SUM(A1:A3)");
  listed.op = model::ValidationOp::Between;
  EXPECT_EQ(read.validations[1], listed);
}

TEST(SheetRecords, OpenSaveReopenKeepsEveryRecord) {
  const ImportedWorkbook first = read_ok(read_fixture("sheet_records.xlsx"));
  auto saved = write_xlsx(first.workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved) << saved.error().display();
  const ImportedWorkbook second = read_ok(saved->bytes);
  ASSERT_EQ(first.workbook.sheet_count(), second.workbook.sheet_count());
  for (std::size_t i = 0; i < first.workbook.sheet_count(); ++i) {
    const model::Sheet& a = *first.workbook.sheet(i);
    const model::Sheet& b = *second.workbook.sheet(i);
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.merges, b.merges);
    EXPECT_EQ(a.hyperlinks, b.hyperlinks);
    EXPECT_EQ(a.print, b.print);
    EXPECT_EQ(a.protection, b.protection);
    EXPECT_EQ(a.edit_ranges, b.edit_ranges);
    EXPECT_EQ(a.autofilter, b.autofilter);
    EXPECT_EQ(a.validations, b.validations);
  }
}

}  // namespace
}  // namespace tabulon::xlsx
