// Worksheet records both ways: what the reader takes from a third-party book and from small
// hand-made parts, what the writer puts out, and that a save and reopen keeps them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "saved_package.hpp"
#include "workbook/records/sheet_records.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "zip_fixture.hpp"
#include "read_file.hpp"

namespace tabulon::xlsx {
namespace {

using testing::make_zip;
using testing::save;

// Joins the compile-time data directory with `name`, which is relative to tests/data, and returns
// the raw bytes of the book. The result goes straight to `read_bytes_ok`, as bytes built by
// `make_zip` do.
std::string read_fixture(const std::string& name) {
  return testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" + name);
}

// Dereferences the parse result without looking at it, so `a1` must be valid A1 text. One cell
// ("E1") and whole columns ("D:D") are accepted too. Malformed references belong in the XML handed
// to the reader, not in a call to this helper.
core::RangeRef range(std::string_view a1) { return *core::RangeRef::parse_a1(a1); }
// Same precondition as `range`: the text has to parse. The returned CellRef is the key of the
// hyperlink, comment and cell-picture maps and the place of anchors and sparklines.
core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

// Looks a sheet up by its exact, case-sensitive name. A miss is recorded as a test failure and the
// first sheet is returned in its place, because the function must hand back a reference. The
// workbook therefore needs at least one sheet.
const model::Sheet& sheet_named(const model::Workbook& wb, std::string_view name) {
  for (const auto& sheet : wb.sheets)
    if (sheet->name == name) return *sheet;
  // ADD_FAILURE does not leave the function, so control goes on to the return below and the
  // caller's later expectations still run, against the first sheet.
  ADD_FAILURE() << "no sheet " << name;
  return *wb.sheets.front();
}

// Compares whole warnings, not substrings, so a test passes the complete wording and breaks when
// the reader's text changes. Tests that care how often a warning appears use std::count instead.
bool warned(const std::vector<std::string>& warnings, std::string_view text) {
  return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
}

// One sheet "S" whose worksheet element holds `records` after an empty sheetData.
std::string book_with_records(std::string_view records, std::string_view sheet_rels = {}) {
  // The smallest package these tests need: a workbook part, its relationships and one worksheet.
  // Relationship types are shortened to "x/worksheet" and the r: prefix is not declared, so the
  // tests depend on a reader that needs neither the full type address nor the namespace
  // declaration.
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/>" + std::string(records) + "</worksheet>"}};
  // The relationships part is added just when the caller gives some. A sheet with no r:id
  // references is thereby read from a package that has no such part at all.
  if (!sheet_rels.empty())
    entries.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         "<Relationships>" + std::string(sheet_rels) + "</Relationships>");
  // The result is the zipped package as a byte string, ready for `read_bytes_ok`.
  return make_zip(entries);
}

// Reads a package that is expected to open. A refusal is recorded with the reader's error text and
// an empty ImportedWorkbook is returned, since EXPECT does not stop the test. Damage that should
// merely cost a part of the book is checked through `warnings` on the result.
ImportedWorkbook read_bytes_ok(const std::string& bytes) {
  auto read = read_xlsx(bytes);
  EXPECT_TRUE(read) << (read ? "" : read.error().display());
  return read ? std::move(*read) : ImportedWorkbook{};
}

// Reads three sheets of one fixture book: "Links" for merges, links and print flags, "Print Setup"
// for stated page values, and "Fit" for the fit-to-pages counts.
TEST(SheetRecords, ThirdPartyMergesHyperlinksAndPageSetup) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& links = sheet_named(book.workbook, "Links");
  // The comparison is on vectors, so the order of the merges counts as well as their ranges.
  EXPECT_EQ(links.merges, (std::vector{range("A1:B2"), range("D4:F4")}));
  ASSERT_EQ(links.hyperlinks.size(), 3u);
  // A Hyperlink is given as target, tooltip and an outside flag. An address keeps its fragment in
  // the target text ("...a#part"), while a place in the workbook, as at C3 below, has the flag
  // false. A missing tooltip is nullopt, which differs from an empty one.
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
  // The order is left, right, top, bottom, header, footer. The values are floats compared for
  // equality, so the reader must not round them on the way in.
  EXPECT_EQ(page.margins, (model::Margins{0.5f, 0.75f, 1.25f, 1.0f, 0.5f, 0.2f}));
  EXPECT_EQ(page.header, "&CReport");
  EXPECT_EQ(page.footer, "&RPage &P of &N");
  EXPECT_EQ(page.row_breaks, (std::vector<std::uint32_t>{20, 40}));
  EXPECT_EQ(page.col_breaks, (std::vector<std::uint32_t>{5}));
  // A sheet that is printed at a scale has no `fit_to`. The scale of 75 above and fitting are told
  // apart by whether this optional is set.
  EXPECT_FALSE(page.fit_to);

  const model::PrintSettings& fit = sheet_named(book.workbook, "Fit").print;
  // A stated count of 0 is kept as 0. It is not the same as a missing count, which reads as 1 when
  // fitting is on, as the `fitted` case of PageSetupReadingRules shows.
  EXPECT_EQ(fit.fit_to, (std::pair<std::uint16_t, std::uint16_t>{1, 0}));
}

// Covers how a link's target is put together and which entries are dropped. D1 has both a
// relationship and a location, so the two are joined with '#'. E1 has a location alone, and its
// leading '#' signs are stripped. F1 names a relationship that does not exist, and the link with
// ref="bad" names no cell, so neither gives an entry.
TEST(SheetRecords, HyperlinkTargetsFromRelationshipsAndLocations) {
  const ImportedWorkbook book = read_bytes_ok(book_with_records(
      R"(<hyperlinks><hyperlink ref="A1:C2" r:id="rId7"/><hyperlink ref="D1" r:id="rId7" location="Top"/>)"
      R"(<hyperlink ref="E1" location="##Sheet2!A1" tooltip=""/><hyperlink ref="F1" r:id="rId9"/>)"
      R"(<hyperlink ref="bad" location="x"/></hyperlinks>)"
      R"(<mergeCells><mergeCell ref="A1:A1"/><mergeCell ref="B2:A1"/><mergeCell ref="nope"/></mergeCells>)",
      R"(<Relationship Id="rId7" Type="x/hyperlink" Target="https://a.example/" TargetMode="External"/>)"));
  const model::Sheet& sheet = *book.workbook.sheets[0];
  // Of three merges one is left. A1:A1 covers a single cell and merges nothing, "nope" is no
  // range, and B2:A1 has its corners swapped and comes back in order as A1:B2.
  EXPECT_EQ(sheet.merges, std::vector{range("A1:B2")});
  EXPECT_EQ(sheet.hyperlinks.size(), 8u);  // six cells of A1:C2, D1 and E1; F1 has no target
  // C2 is the far corner of A1:C2, which shows that a link over a range is stored once for each
  // cell of it. Code that looks a link up by cell needs no range search.
  EXPECT_EQ(sheet.hyperlinks.at(cell("C2")), (model::Hyperlink{"https://a.example/", std::nullopt, true}));
  EXPECT_EQ(sheet.hyperlinks.at(cell("D1")).target, "https://a.example/#Top");
  // Both '#' signs of "##Sheet2!A1" are gone, and the empty tooltip is kept as "" rather than
  // turned into nullopt.
  EXPECT_EQ(sheet.hyperlinks.at(cell("E1")), (model::Hyperlink{"Sheet2!A1", "", false}));
}

// A whole-column link and many `hyperlinks` elements: the cap holds for the sheet as a whole.
TEST(SheetRecords, HyperlinkCellsAreCappedPerSheet) {
  // Three elements of 400,000 cells make 1,200,000, above the cap of 1,048,576, though each one
  // alone is well below it. A count restarted for every `hyperlinks` element would let all of them
  // through.
  std::string many;
  for (std::string_view column : {"A", "B", "C"})  // 400,000 cells each
    many += "<hyperlinks><hyperlink ref=\"" + std::string(column) + "1:" + std::string(column) +
            "400000\" location=\"S!A1\"/></hyperlinks>";
  // The first input sits exactly on the limit: B:B has 1,048,576 rows and fills the cap, so the
  // single link on C1 is the one cell too many. The second input crosses the limit in the middle
  // of a range.
  for (const std::string& records :
       {std::string(R"(<hyperlinks><hyperlink ref="B:B" location="S!A1"/><hyperlink ref="C1" location="S!A1"/></hyperlinks>)"),
        many}) {
    const ImportedWorkbook book = read_bytes_ok(book_with_records(records));
    // Links up to the cap are kept and the rest are cut off, so a range that crosses the limit is
    // taken in part instead of being refused whole.
    EXPECT_EQ(book.workbook.sheets[0]->hyperlinks.size(), 1'048'576u);
    EXPECT_TRUE(warned(book.warnings, "sheet \"S\": hyperlinks past the first 1048576 cells were dropped"));
  }
}

// Each case lists a PrintSettings that differs from the default in just the fields named before
// the table. Comparing whole structs also proves that the bad attributes left everything else
// alone.
TEST(SheetRecords, PageSetupReadingRules) {
  struct Case {
    std::string_view records;
    model::PrintSettings expected;
  };
  model::PrintSettings scaled;
  // scale="5" is raised to the lowest scale, 10. The paper code 2 and the orientation "sideways"
  // in the same element leave those fields at their defaults.
  scaled.scale = 10;
  model::PrintSettings fitted;
  // Fitting is on, so the missing fitToHeight counts as 1 and `fit_to` is {1, 1}. `fit_width` is
  // set because the file states it, and `fit_height` stays unset because the file does not. The
  // sheetPr element comes after pageSetup in this input, so the reader cannot depend on their
  // order.
  fitted.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  fitted.fit_width = 1;
  model::PrintSettings stated;  // without fitting the counts are only kept
  stated.fit_width = 3;
  stated.fit_height = 2;
  model::PrintSettings margins;
  // left="80" is cut to 50 and top="-1" is raised to 0, while right="x" is no number and falls
  // back to the default of 0.7. The bottom, header and footer margins are not in the file and show
  // the defaults 0.75, 0.3 and 0.3.
  margins.margins = {50.0f, 0.7f, 0.0f, 0.75f, 0.3f, 0.3f};
  const Case cases[] = {
      {R"(<pageSetup paperSize="2" scale="5" orientation="sideways"/>)", scaled},
      {R"(<pageSetup fitToWidth="1"/><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)", fitted},
      {R"(<pageSetup fitToWidth="3" fitToHeight="2"/>)", stated},
      {R"(<pageMargins left="80" right="x" top="-1"/>)", margins},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    // The worksheet holds nothing but the case's records after an empty sheetData, so anything in
    // `print` that is not a default comes from them.
    const ImportedWorkbook book = read_bytes_ok(book_with_records(c.records));
    EXPECT_EQ(book.workbook.sheets[0]->print, c.expected);
  }
}

// Checks the exact XML the writer puts out for merges, links, margins, page setup and breaks,
// including which model entries it leaves out.
TEST(SheetRecords, WriterFormsOfMergesLinksAndPageSetup) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // The single-cell merge C3:C3 is first in the list on purpose of the count: the output must say
  // count="1" and hold A1:B2 alone, so skipped entries may not be counted.
  sheet.merges = {range("C3:C3"), range("A1:B2")};
  sheet.hyperlinks[cell("A1")] = {"x://y/a#part", "tip", false};
  // A leading '#' marks a place in the workbook. It is stripped, and the rest is written as both
  // location and display text with no relationship.
  sheet.hyperlinks[cell("A2")] = {"#Sheet2!A1", std::nullopt, false};
  // A scheme in capitals is still a scheme, so this link gets a relationship, the second one of
  // the sheet.
  sheet.hyperlinks[cell("A3")] = {"MAILTO:x", std::nullopt, false};
  // A target of blanks alone is not written, even with the outside flag set. The `ref="A4"` check
  // below proves that no empty hyperlink element is left behind.
  sheet.hyperlinks[cell("A4")] = {"  ", std::nullopt, true};
  // A break at 0 has no row before it, so it is dropped and only 12 is written, again with both
  // counts matching what is really in the element.
  sheet.print.row_breaks = {0, 12};
  sheet.print.paper = "A4";
  // 5 is below the lowest scale of 10 that the reader accepts. The expected pageSetup carries no
  // scale attribute at all.
  sheet.print.scale = 5;
  const testing::SavedPackage saved = save(workbook);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  const std::string& rels = saved.part("xl/worksheets/_rels/sheet1.xml.rels");
  auto has = [&](const std::string& text, std::string_view piece) {
    return text.find(piece) != std::string::npos;
  };
  EXPECT_TRUE(has(part, R"(<mergeCells count="1"><mergeCell ref="A1:B2"/></mergeCells>)"));
  // The location attribute holds the fragment and the relationship part holds the rest. A reader
  // has to join them again with '#', as the D1 link of the reading test does.
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A1" r:id="rId1" location="part" tooltip="tip"/>)"));
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A2" location="Sheet2!A1" display="Sheet2!A1"/>)"));
  EXPECT_TRUE(has(part, R"(<hyperlink ref="A3" r:id="rId2"/>)"));
  EXPECT_FALSE(has(part, R"(ref="A4")"));
  EXPECT_TRUE(has(rels, R"(Target="x://y/a" TargetMode="External")"));
  EXPECT_TRUE(has(part, R"(<pageSetup paperSize="9" orientation="portrait"/>)"));
  // Margins are kept as floats; they are written with the digits that read back as them.
  EXPECT_TRUE(has(part, R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"));
  // max is the last zero-based column, 16383 of 16,384, so the break runs across the whole row.
  // man="1" goes with manualBreakCount.
  EXPECT_TRUE(has(part, R"(<rowBreaks count="1" manualBreakCount="1"><brk id="12" max="16383" man="1"/></rowBreaks>)"));
  // The element order a strict reader checks.
  EXPECT_LT(part.find("<mergeCells"), part.find("<hyperlinks"));
  // A worksheet's elements have a fixed sequence in the file format, and some programs refuse a
  // sheet that breaks it. A new record has to be written at its place in this sequence, not just
  // appended.
  EXPECT_LT(part.find("<hyperlinks"), part.find("<pageMargins"));
  EXPECT_LT(part.find("<pageSetup"), part.find("<rowBreaks"));
}

// Reads the "Guarded" sheet of the fixture, where one sheet carries protection, a filter and two
// validations.
TEST(SheetRecords, ThirdPartyProtectionFilterAndValidations) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& sheet = sheet_named(book.workbook, "Guarded");
  ASSERT_TRUE(sheet.protection);
  // The old form of a sheet password is a 16-bit hash, held as the number the file gives in
  // hexadecimal. The password itself is not in the file.
  EXPECT_EQ(sheet.protection->password, (model::PasswordHash{model::PasswordHash::Legacy{0xDAA7}}));
  // The flags of SheetProtection say what is allowed, while the file's attributes say what is
  // forbidden. formatCells="0" in a file therefore means `format_cells` true.
  EXPECT_TRUE(sheet.protection->format_cells && sheet.protection->sort);
  EXPECT_FALSE(sheet.protection->format_rows || sheet.protection->autofilter);
  EXPECT_TRUE(sheet.protection->select_locked);  // selectLockedCells="0" forbids nothing
  ASSERT_TRUE(sheet.autofilter);
  EXPECT_EQ(sheet.autofilter->range, range("A1:B10"));
  ASSERT_EQ(sheet.autofilter->criteria.size(), 1u);
  // The criterion's column is counted from zero at the left edge of the filter range, so 0 is
  // column A of A1:B10. The false after the values says that blanks are not among the shown ones.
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
  // One sqref attribute can name several ranges separated by blanks. They become separate entries
  // in file order.
  EXPECT_EQ(listed.ranges, (std::vector{range("C2:C10"), range("E1")}));
  // A list typed into the rule keeps its double quotes in `f1`. They are what separates it from a
  // list taken from cells, which is stored with a leading "=" as the next test shows.
  EXPECT_EQ(listed.f1, "\"red,green,blue\"");
  EXPECT_EQ(listed.input_title, "Pick");
}

// One hand-made sheet with a good and a bad form of each record. Bad entries are dropped one by
// one, and their neighbours in the same element still have to read.
TEST(SheetRecords, ProtectionFilterAndValidationReadingRules) {
  const ImportedWorkbook book = read_bytes_ok(book_with_records(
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
  // The selectLockedCells and selectUnlockedCells attributes are missing, and both selections are
  // then allowed. For the other actions a missing attribute means forbidden, which is why
  // `format_columns` is false below.
  EXPECT_TRUE(sheet.protection->select_locked && sheet.protection->select_unlocked);
  EXPECT_TRUE(sheet.protection->format_cells);
  EXPECT_FALSE(sheet.protection->format_columns);
  // An unreadable verifier is kept as a damaged hash, so no password lifts the protection.
  EXPECT_EQ(sheet.protection->password, (model::PasswordHash{model::PasswordHash::Iterated{}}));
  // The range "none" names no valid cell and is dropped whole, while "Input" keeps A1:B2 and D4
  // and loses just the word between them.
  ASSERT_EQ(sheet.edit_ranges.size(), 1u);
  EXPECT_EQ(sheet.edit_ranges[0].ranges, (std::vector{range("A1:B2"), range("D4")}));
  EXPECT_EQ(sheet.edit_ranges[0].password, (model::PasswordHash{model::PasswordHash::Legacy{0x0A1B}}));

  using C = model::FilterCriterion;
  ASSERT_TRUE(sheet.autofilter);
  // Columns 0, 2 and 4 keep their own numbers; the dropped ones leave gaps. Column 0 has top="0",
  // so it takes the lowest items, and its 5.9 is cut to 5. Column 2 keeps the first two of its
  // three conditions, with the operators turned into signs. Column 4 has an icon set but no icon
  // number. The last filterColumn has no colId and is left out.
  const std::vector<model::ColumnCriterion> criteria = {
      {0, {C::Top10{true, false, 5}}},
      {2, {C::Custom{{"=", "a"}, std::pair<std::string, std::string>{">", "3"}, true}}},
      {4, {C::Icon{"3Arrows", std::nullopt}}}};
  EXPECT_EQ(sheet.autofilter->criteria, criteria);
  // Columns 1 and 3 both hold date filters, yet the warning appears once for the book.
  EXPECT_EQ(std::count(book.warnings.begin(), book.warnings.end(),
                       "date filters in AutoFilters are not supported"),
            1);

  ASSERT_EQ(sheet.validations.size(), 2u);
  // A list source without quotes is a reference and gets a leading "=". Kinds other than lists
  // keep their formula as written, as "Other!B1" below shows.
  EXPECT_EQ(sheet.validations[0].f1, "=$A$1:$A$5");
  // The file's attribute works the other way round from its name: showDropDown="1" hides the arrow
  // in the cell.
  EXPECT_FALSE(sheet.validations[0].in_cell_dropdown);
  // Style names are matched with their case, so "Warning" with a capital is unknown and the
  // default, Stop, applies.
  EXPECT_EQ(sheet.validations[0].error_style, model::ErrorStyle::Stop);
  // The second validation comes from the extension list, where the range is a child element and
  // the formula sits in an inner `f`. The one with sqref="nowhere" before it is gone, so the
  // extension's rule is at index 1.
  EXPECT_EQ(sheet.validations[1].ranges, std::vector{range("C3:C4")});
  EXPECT_EQ(sheet.validations[1].op, model::ValidationOp::Less);
  EXPECT_EQ(sheet.validations[1].f1, "Other!B1");
}

// Builds one sheet with protection, six filter columns and three validations, checks the XML
// written, then reads the same bytes back to see what is preserved and what is normalised.
TEST(SheetRecords, WriterFormsOfProtectionFilterAndValidations) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::SheetProtection protection;
  // The hash is written as four hexadecimal digits, so 0x0ABC becomes "0ABC" with its leading
  // zero.
  protection.password = model::PasswordHash{model::PasswordHash::Legacy{0x0ABC}};
  // Allowed actions turn into "0" in the file and forbidden selections into "1": `sort` true gives
  // sort="0", and `select_locked` false gives selectLockedCells="1". Flags that match the format's
  // defaults are not written.
  protection.sort = true;
  protection.select_locked = false;
  sheet.protection = protection;
  using C = model::FilterCriterion;
  const model::Color red = model::Color::rgb(0xFF0000);
  // Columns 3 and 4 ask for the same fill and share one differential style, dxfId 0. The font
  // colour of column 5 is the same red but needs a style of its own, dxfId 1, and cellColor="0" to
  // say that the font is meant. The operator " >= " with blanks around it is still understood, and
  // "=" is written with no operator attribute.
  sheet.autofilter = model::AutoFilter{range("A1:F20"),
                                       {{0, {C::Custom{{" >= ", "10"}, std::pair<std::string, std::string>{"=", "20"}, true}}},
                                        {1, {C::Top10{true, true, 5}}},
                                        {2, {C::Values{{}, true}}},
                                        {3, {C::FillColor{red}}},
                                        {4, {C::FillColor{red}}},
                                        {5, {C::FontColor{red}}}}};
  model::Validation v;
  // The ranges are written back into one sqref separated by blanks, and a whole column keeps its
  // short form "D:D".
  v.ranges = {range("B2:B4"), range("D:D")};
  v.kind = model::ValidationKind::Whole;
  v.op = model::ValidationOp::Greater;
  // In the file a formula has no leading "=" and no blanks around it, so this one is written as
  // SUM(A1:A3). It reads back in that short form, not as it was set.
  v.f1 = " =SUM(A1:A3) ";
  v.error_style = model::ErrorStyle::Information;
  sheet.validations.push_back(v);
  model::Validation listed;
  listed.ranges = {range("C1")};
  listed.kind = model::ValidationKind::List;
  listed.op = model::ValidationOp::Greater;  // a list has no operator
  // The ampersand has to be escaped in the XML, while the double quotes may stay as they are
  // because the formula is element text and not an attribute.
  listed.f1 = "\"a&b,c\"";
  sheet.validations.push_back(listed);
  sheet.validations.push_back(model::Validation{});  // no ranges: not written

  const testing::SavedPackage saved = save(workbook);
  // Leaving out the validation without ranges is not reported. The count of 2 in the expected
  // element shows that it is not counted either.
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
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  const model::Sheet& read = *back.workbook.sheets[0];
  EXPECT_EQ(read.protection, sheet.protection);
  // Colour criteria point to entries of the styles part, so getting the same criterion back needs
  // the style numbers in the sheet and the list in the styles part to agree.
  EXPECT_EQ(read.autofilter->criteria[3], sheet.autofilter->criteria[3]);
  EXPECT_EQ(read.autofilter->criteria[5], sheet.autofilter->criteria[5]);
  EXPECT_EQ(read.validations[0].f1, "SUM(A1:A3)");
  // The operator of a list is not written, and a missing operator reads as Between. The expected
  // value has to be changed to that before the whole rule can be compared.
  listed.op = model::ValidationOp::Between;
  EXPECT_EQ(read.validations[1], listed);
}

// Reads the "Rules" sheet and picks rules by position, so the reader has to keep the order of the
// file. Each get_if is followed by ASSERT, because the pointer is null when the rule is of another
// kind and the next lines dereference it.
TEST(SheetRecords, ThirdPartyConditionalFormats) {
  using model::CfRule;
  using model::CfValue;
  const ImportedWorkbook book = read_bytes_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& sheet = sheet_named(book.workbook, "Rules");
  ASSERT_EQ(sheet.cond_formats.size(), 12u);
  const model::CondFormat& first = sheet.cond_formats[0];
  EXPECT_EQ(first.ranges, std::vector{range("A1:A20")});
  EXPECT_EQ(first.priority, 1u);
  const auto* greater = std::get_if<CfRule::CellIs>(&first.rule.kind);
  ASSERT_TRUE(greater);
  EXPECT_EQ(greater->op, model::ValidationOp::Greater);
  EXPECT_EQ(greater->a, "10");
  EXPECT_EQ(greater->style.fill.pattern, model::PatternType::Solid);
  const auto* between = std::get_if<CfRule::CellIs>(&sheet.cond_formats[1].rule.kind);
  ASSERT_TRUE(between);
  // `b` is the second operand and is filled for operators that need two values. A rule with one
  // value leaves it empty, as the Equal rule in the save test below does.
  EXPECT_EQ(between->b, "4");
  // The style is held in the rule itself, already looked up from the book's differential styles.
  // Code that uses the rule needs no style number.
  EXPECT_TRUE(between->style.font.bold);
  const auto* bar = std::get_if<CfRule::DataBar>(&sheet.cond_formats[2].rule.kind);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->min, CfValue{CfValue::Min{}});
  EXPECT_TRUE(bar->gradient);
  const auto* three = std::get_if<CfRule::ColorScale>(&sheet.cond_formats[5].rule.kind);
  ASSERT_TRUE(three);
  ASSERT_EQ(three->stops.size(), 3u);
  EXPECT_EQ(three->stops[1].first, CfValue{CfValue::Percentile{50}});
  const auto* icons = std::get_if<CfRule::IconSet>(&sheet.cond_formats[6].rule.kind);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->set, "3Arrows");
  EXPECT_FALSE(icons->show_value);
  // One threshold belongs to each icon, and the first is the 0 percent from which the lowest icon
  // starts.
  EXPECT_EQ(icons->thresholds, (std::vector<CfValue>{{CfValue::Percent{0}}, {CfValue::Percent{33}}, {CfValue::Percent{67}}}));
  const auto* contains = std::get_if<CfRule::ContainsText>(&sheet.cond_formats[9].rule.kind);
  ASSERT_TRUE(contains);
  EXPECT_EQ(contains->text, "t2");
  EXPECT_TRUE(std::holds_alternative<CfRule::Blanks>(sheet.cond_formats[11].rule.kind));
}

// Twelve rules go in and six come out, in file order: cellIs, top10, aboveAverage, two data bars
// and the icon set. Dropped are the unknown types, the rule on ZZZZ1, whose column is past the
// last one, the colour scale without stops, and the rule that stands outside a
// conditionalFormatting element.
TEST(SheetRecords, ConditionalFormatReadingRules) {
  using model::CfRule;
  using model::CfValue;
  // The list holds a single style, number 0, which is bold. It serves both as the valid target of
  // dxfId="0" and as the list that dxfId="7" points past.
  const std::string styles =
      R"(<styleSheet><dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>)";
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/styles" Target="styles.xml"/></Relationships>)"},
      {"xl/styles.xml", styles},
      {"xl/worksheets/sheet1.xml",
       R"(<worksheet><sheetData/>)"
       R"(<conditionalFormatting sqref="A1:A10 C1:C10"><cfRule type="cellIs" dxfId="7" priority="2">)"
       R"(<formula>1</formula><formula>10</formula></cfRule><cfRule type="foo"/><cfRule type="Bar"/>)"
       R"(<cfRule type="top10" dxfId="0"/><cfRule type="aboveAverage" stdDev="5"/></conditionalFormatting>)"
       R"(<conditionalFormatting sqref="ZZZZ1"><cfRule type="expression"><formula>1</formula></cfRule></conditionalFormatting>)"
       R"(<conditionalFormatting sqref="B1:B5"><cfRule type="dataBar"><dataBar><cfvo type="num" val="abc"/>)"
       R"(<color rgb="FF00FF00"/></dataBar><extLst><ext><x14:id>{X}</x14:id></ext></extLst></cfRule>)"
       R"(<cfRule type="dataBar"><dataBar><cfvo type="percent" val=" 50 "/></dataBar><extLst><ext><x14:id>{Y}</x14:id></ext></extLst></cfRule>)"
       R"(<cfRule type="colorScale"/><cfRule type="iconSet"><iconSet/></cfRule></conditionalFormatting>)"
       R"(<cfRule type="foo"/><extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting>)"
       R"(<x14:cfRule type="dataBar" id="{X}"><x14:dataBar gradient="0"><x14:cfvo type="min"/></x14:dataBar></x14:cfRule>)"
       R"(</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst></worksheet>)"}};
  ImportedWorkbook book = read_bytes_ok(make_zip(entries));
  const model::Sheet& sheet = *book.workbook.sheets[0];
  ASSERT_EQ(sheet.cond_formats.size(), 6u);
  const auto& cell_is = std::get<CfRule::CellIs>(sheet.cond_formats[0].rule.kind);
  EXPECT_EQ(sheet.cond_formats[0].ranges, (std::vector{range("A1:A10"), range("C1:C10")}));
  // The rule names no operator, and Between is what a missing one means, so the two formulas
  // become its lower and upper bound.
  EXPECT_EQ(cell_is.op, model::ValidationOp::Between);
  EXPECT_EQ(cell_is.b, "10");
  EXPECT_EQ(cell_is.style, model::Style{});  // a dxfId past the list: the default style
  const auto& top = std::get<CfRule::Top10>(sheet.cond_formats[1].rule.kind);
  // The file gives no rank, and 10 is the default.
  EXPECT_EQ(top.rank, 10u);
  EXPECT_TRUE(top.style.font.bold);
  // stdDev="5" is cut to 3, the largest number of deviations the model takes.
  EXPECT_EQ(std::get<CfRule::AboveAverage>(sheet.cond_formats[2].rule.kind).std_dev, 3);
  const auto& solid = std::get<CfRule::DataBar>(sheet.cond_formats[3].rule.kind);
  // The extension's rule is tied to the plain one by the id {X}, which stands in both places. The
  // plain form of a data bar has no gradient setting of its own here, so without that match the
  // bar would read with a gradient.
  EXPECT_FALSE(solid.gradient);  // from the extension
  // "abc" is stated as a number but is none, so it is kept as a formula instead of being lost. The
  // element gives one end of the bar only, and the missing upper end becomes Max.
  EXPECT_EQ(solid.min, CfValue{CfValue::Formula{"abc"}});
  EXPECT_EQ(solid.max, CfValue{CfValue::Max{}});
  EXPECT_EQ(solid.color, model::Color::rgb(0x00FF00));
  // The blanks around " 50 " are stripped before the number is read. This bar names the id {Y},
  // for which the extension list has no entry, and that alone raises no warning.
  EXPECT_EQ(std::get<CfRule::DataBar>(sheet.cond_formats[4].rule.kind).min, CfValue{CfValue::Percent{50}});
  EXPECT_EQ(std::get<CfRule::IconSet>(sheet.cond_formats[5].rule.kind).set, "3TrafficLights1");
  // Each unknown type is said once; a gradient-only extension merges without a word.
  EXPECT_EQ(std::count(book.warnings.begin(), book.warnings.end(),
                       "conditional format type \"foo\" is not supported"), 1);
  EXPECT_TRUE(warned(book.warnings, "conditional format type \"Bar\" is not supported"));
  EXPECT_FALSE(warned(book.warnings, "some 2010 conditional format extensions were skipped"));

  // An extension with more than the gradient, or without a counterpart, is reported.
  entries[3].second.replace(entries[3].second.find("gradient=\"0\""), 12, "gradient=\"0\" negativeBarColorSameAsPositive=\"1\"");
  book = read_bytes_ok(make_zip(entries));
  EXPECT_FALSE(std::get<CfRule::DataBar>(book.workbook.sheets[0]->cond_formats[3].rule.kind).gradient);
  EXPECT_TRUE(warned(book.warnings, "some 2010 conditional format extensions were skipped"));
}

// Every rule kind, saved and read back: the model comes back equal, styles and solid bars too.
TEST(SheetRecords, EveryConditionalFormatKindSurvivesASave) {
  using model::CfRule;
  using model::CfValue;
  model::Style bold;
  bold.font.bold = true;
  model::Style filled;
  filled.fill = {model::PatternType::Solid, model::Color::rgb(0xFFC7CE), {}};
  // One entry for each kind, with the awkward forms among them: operands with quotes inside, a
  // two-value operator next to a one-value one, a theme colour with a tint, a formula as a colour
  // stop, and data bars both solid and with a gradient. A new rule kind belongs in this list.
  const std::vector<CfRule> rules = {
      {CfRule::CellIs{model::ValidationOp::NotBetween, "1", std::string("A1*2"), bold}},
      {CfRule::CellIs{model::ValidationOp::Equal, "\"a\"\"b\"", std::nullopt, filled}},
      {CfRule::Expression{"AND($A1>0,ISNUMBER(B$2))", bold}},
      {CfRule::ContainsText{"say \"hi\"", filled}},
      {CfRule::NotContainsText{"x", bold}},
      {CfRule::BeginsWith{"pre", bold}},
      {CfRule::EndsWith{"post", filled}},
      {CfRule::Blanks{bold}},
      {CfRule::NoBlanks{bold}},
      {CfRule::Errors{filled}},
      {CfRule::NoErrors{filled}},
      {CfRule::Duplicate{bold}},
      {CfRule::Unique{bold}},
      {CfRule::Top10{true, true, 7, filled}},
      {CfRule::AboveAverage{true, true, 2, bold}},
      {CfRule::TimePeriod{"lastWeek", filled}},
      {CfRule::ColorScale{{{CfValue{CfValue::Min{}}, model::Color::rgb(0xF8696B)},
                           {CfValue{CfValue::Percentile{50}}, model::Color::theme(4, -250)},
                           {CfValue{CfValue::Formula{"$Z$1"}}, model::Color::rgb(0x63BE7B)}}}},
      {CfRule::DataBar{{CfValue::Number{-5}}, {CfValue::Percent{90}}, model::Color::rgb(0x638EC6), false, false}},
      {CfRule::DataBar{{CfValue::Min{}}, {CfValue::Max{}}, model::Color::rgb(0x112233), true, true}},
      {CfRule::IconSet{"4Rating", {{CfValue::Percent{0}}, {CfValue::Number{2}}, {CfValue::Percent{50}}, {CfValue::Percentile{80}}}, true, false}},
  };
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // Priorities run from 1 without gaps in list order. The writer numbers rules densely, so a gap
  // or another order here would come back changed and the comparison would fail. Every third rule,
  // starting with the first, also stops the rules after it.
  for (std::size_t i = 0; i < rules.size(); ++i)
    sheet.cond_formats.push_back({{range("B2:C9"), range("E1")}, rules[i], static_cast<std::uint32_t>(i + 1), i % 3 == 0});
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list. The same form is used in the other tests that expect no warnings.
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  const model::Sheet& read = *back.workbook.sheets[0];
  ASSERT_EQ(read.cond_formats.size(), rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(i);
    // The whole entry is compared: ranges, rule, priority and the stop mark.
    EXPECT_TRUE(read.cond_formats[i] == sheet.cond_formats[i]);
  }
}

TEST(SheetRecords, ConditionalFormatWriterForms) {
  using model::CfRule;
  using model::CfValue;
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::Style bold;
  bold.font.bold = true;
  // Stored priorities 5, 5, 2 are numbered densely, equal ones in list order.
  sheet.cond_formats.push_back({{range("B7:B9")}, {CfRule::BeginsWith{"a\"b", bold}}, 5, true});
  // Five icons need five thresholds and this rule has one. The writer then puts even steps in
  // place of the list: 0, 20 and 40 percent, and so on.
  sheet.cond_formats.push_back({{range("C1")}, {CfRule::IconSet{"5Arrows", {{CfValue::Number{1}}}, false, true}}, 5, false});
  // The bar has no colour and is written in the default blue, FF638EC6. A solid fill cannot be
  // said in the plain element, so the rule is written twice, with the same id in the plain form
  // and in the extension at the end of the sheet.
  sheet.cond_formats.push_back({{range("D1:D4")}, {CfRule::DataBar{{CfValue::Min{}}, {CfValue::Number{10}}, {}, false, true}}, 2, false});
  // Its stored priority 1 is the lowest of the list and still takes up the first number. That is
  // why the bar with priority 2 is written as 2 and the first of the two rules with 5 becomes 3.
  sheet.cond_formats.push_back({{}, {CfRule::Blanks{bold}}, 1, false});  // no ranges: not written
  sheet.cond_formats.push_back({{range("E1")}, {CfRule::TimePeriod{"thisMonth", bold}}, 9, false});
  const testing::SavedPackage saved = save(workbook);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  auto has = [&](std::string_view piece) { return part.find(piece) != std::string::npos; };
  EXPECT_TRUE(has(R"(<conditionalFormatting sqref="B7:B9"><cfRule type="beginsWith" dxfId="0" priority="3" stopIfTrue="1" operator="beginsWith" text="a&quot;b"><formula>LEFT(B7,LEN("a""b"))="a""b"</formula></cfRule>)"));
  EXPECT_TRUE(has(R"(<iconSet iconSet="5Arrows"><cfvo type="percent" val="0"/><cfvo type="percent" val="20"/><cfvo type="percent" val="40"/>)"));
  EXPECT_TRUE(has(R"(<cfRule type="dataBar" priority="2"><dataBar><cfvo type="min"/><cfvo type="num" val="10"/><color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"><x14:id>{00000000-0000-0000-0000-000000000002}</x14:id></ext></extLst></cfRule>)"));
  EXPECT_TRUE(has(R"(<x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-000000000002}"><x14:dataBar gradient="0"><x14:cfvo type="min"/><x14:cfvo type="num"><xm:f>10</xm:f></x14:cfvo></x14:dataBar></x14:cfRule><xm:sqref>D1:D4</xm:sqref>)"));
  // A time period has its name as an attribute and also a formula that tests the same thing, again
  // written for the first cell of the range. Month and year are both compared, as the month alone
  // would match other years.
  EXPECT_TRUE(has(R"(timePeriod="thisMonth"><formula>AND(MONTH(E1)=MONTH(TODAY()),YEAR(E1)=YEAR(TODAY()))</formula>)"));
  EXPECT_FALSE(has("containsBlanks"));
  EXPECT_LT(part.find("<conditionalFormatting"), part.find("<pageMargins"));
  // The extension list is the place of the 2010 data bars and comes after the page records, while
  // the plain conditional formats come before them.
  EXPECT_GT(part.find("<extLst><ext uri=\"{78C0D931"), part.find("<pageMargins"));
}

// Reads two tables from one sheet: "Sales", with filter buttons, a style and no totals, and a
// second one with a totals row and no buttons.
TEST(SheetRecords, ThirdPartyTables) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& sheet = sheet_named(book.workbook, "Tables");
  ASSERT_EQ(sheet.tables.size(), 2u);
  const model::Table& sales = sheet.tables[0];
  EXPECT_EQ(sales.name, "Sales");
  EXPECT_EQ(sales.range, range("A1:C6"));
  EXPECT_TRUE(sales.filter_button && sales.banded_rows && sales.header_row);
  EXPECT_FALSE(sales.totals_row || sales.banded_cols);
  EXPECT_EQ(sales.style, "TableStyleMedium9");
  ASSERT_EQ(sales.columns.size(), 3u);
  EXPECT_EQ(sales.columns[2].name, "Price");
  const model::Table& pairs = sheet.tables[1];
  EXPECT_TRUE(pairs.totals_row);
  EXPECT_FALSE(pairs.filter_button);
  // A totals cell holds either a label or a function. The first column shows the label and the
  // second the Sum function.
  EXPECT_EQ(pairs.columns[0].totals_label, "Total");
  EXPECT_EQ(pairs.columns[1].totals, model::TotalsFunc::Sum);
  // Table ids must differ within a workbook, as other parts refer to a table by its id.
  EXPECT_NE(sales.id, pairs.id);
}

// Gives the writer a table with a bad name, clashing and blank column names, and fewer columns
// than its range, and checks what each is turned into.
TEST(SheetRecords, TableWriterNamesColumnsAndTotals) {
  model::Workbook workbook;
  model::Table table;
  table.name = "1st sales!";
  // The range is four columns wide and the list below has three, so the writer adds a fourth
  // called Column4. The part must describe as many columns as the range has.
  table.range = range("A1:D5");
  table.totals_row = true;
  table.filter_button = true;
  // The criterion is on column 1 counted from zero, which is colId="1" in the table's own filter.
  table.filter = {{1, {model::FilterCriterion::Values{{"x"}, false}}}};
  // The second name equals the first when case is ignored, and column names must be unique in a
  // table, so it is written as "name2". The blank third name becomes "Column3" after its position.
  // For a custom total, `totals_label` holds the formula and not a label.
  table.columns = {{.name = "Name", .totals_label = "Total"},
                   {.name = "name", .totals = model::TotalsFunc::Custom, .totals_label = "SUM([name])*2"},
                   {.name = "  ", .formula = "=[@Name]&\"!\""}};
  workbook.sheet_mut(0)->tables.push_back(table);
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  // The table part is not the worksheet. The sheet has just a tablePart element pointing to it by
  // relationship, as checked further down.
  const std::string& part = saved.part("xl/tables/table1.xml");
  auto has = [&](std::string_view piece) { return part.find(piece) != std::string::npos; };
  EXPECT_TRUE(has(R"(id="1" name="Table1" displayName="Table1" ref="A1:D5" totalsRowCount="1">)"));  // starts with a digit
  EXPECT_TRUE(has(R"(<autoFilter ref="A1:D4"><filterColumn colId="1">)"));  // without the totals row
  EXPECT_TRUE(has(R"(<tableColumn id="1" name="Name" totalsRowLabel="Total"/>)"));
  // The formula still says [name]: renaming the column to "name2" does not rewrite formulas that
  // mention it.
  EXPECT_TRUE(has(R"(<tableColumn id="2" name="name2" totalsRowFunction="custom"><totalsRowFormula>SUM([name])*2</totalsRowFormula></tableColumn>)"));
  EXPECT_TRUE(has(R"(<tableColumn id="3" name="Column3"><calculatedColumnFormula>)"));
  EXPECT_TRUE(has(R"(<tableColumn id="4" name="Column4"/>)"));
  // A table without a style gets none, as it was read.
  EXPECT_FALSE(has("<tableStyleInfo"));
  EXPECT_TRUE(saved.part("xl/worksheets/sheet1.xml").find(R"(<tableParts count="1"><tablePart r:id="rId1"/></tableParts>)") !=
              std::string::npos);
  // The header cells carry the names the part gives.
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  // Cell B1 (row 0, column 1) had no text in the model and still reads back as "name2". The writer
  // fills the header cells from the final column names, because a header that differs from the
  // table part would make the file inconsistent.
  EXPECT_EQ(back.workbook.sheets[0]->value_at(0, 1), core::Value::text_from_str("name2"));
  EXPECT_EQ(back.workbook.sheets[0]->tables[0].columns[1].totals_label, "SUM([name])*2");
  EXPECT_EQ(back.workbook.sheets[0]->tables[0].style, "");
  // Options without a style are written without a name.
  workbook.sheet_mut(0)->tables[0].banded_rows = true;
  EXPECT_NE(save(workbook).part("xl/tables/table1.xml").find(
                R"(<tableStyleInfo showFirstColumn="0" showLastColumn="0" showRowStripes="1" showColumnStripes="0"/>)"),
            std::string::npos);
}

// A filter over a table's columns is the table's own in the file: written in the table's
// part, and read back as the sheet's AutoFilter the filter commands work on.
TEST(SheetRecords, AFilterInsideATableIsSavedAsTheTablesOwn) {
  using Values = model::FilterCriterion::Values;
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::Table table;
  table.name = "Sales";
  table.range = range("A1:C9");
  table.totals_row = true;
  table.filter_button = true;
  table.columns = {{.name = "Region"}, {.name = "Rep"}, {.name = "Amount"}};
  sheet.tables.push_back(table);
  // The filter covers B1:C8 and its criterion is on column 0, which is B. Counted from the table's
  // first column A, that is column 1, hence colId="1" in the table part. The end row is 8 because
  // row 9 is the totals row.
  sheet.autofilter = model::AutoFilter{range("B1:C8"), {{0, {Values{{"x"}, false}}}}};
  // `rows` is counted from zero, so this is row 3 of the sheet. A filter's effect is stored as
  // hidden rows, and these have to come back along with the criteria.
  sheet.rows[2].hidden = true;
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  // The filter must not be written in the sheet as well as in the table.
  EXPECT_EQ(saved.part("xl/worksheets/sheet1.xml").find("<autoFilter"), std::string::npos);
  EXPECT_NE(saved.part("xl/tables/table1.xml")
                .find(R"(<autoFilter ref="A1:C8"><filterColumn colId="1"><filters><filter val="x"/>)"),
            std::string::npos);
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  const model::Sheet& read = *back.workbook.sheets[0];
  ASSERT_TRUE(read.autofilter);
  // The filter comes back on the table's full width, A1:C8, with the criterion moved to column 1.
  // It means the same as the one that was set, but the range and the column number are not those
  // of the original.
  EXPECT_EQ(*read.autofilter, (model::AutoFilter{range("A1:C8"), {{1, {Values{{"x"}, false}}}}}));
  // The table's own list is empty after reading, since its criteria now live in the sheet's
  // AutoFilter. The filter is held in one place, not two.
  EXPECT_TRUE(read.tables[0].filter.empty());
  EXPECT_TRUE(read.row_hidden(2));

  // Reaching past the table's columns it fits neither place, and the save says so.
  sheet.autofilter->range = range("A1:E8");
  const testing::SavedPackage wide = save(workbook);
  EXPECT_EQ(wide.warnings, std::vector<std::string>{"the AutoFilter on sheet \"Sheet1\" (A1:E8) was not saved: it "
                                                    "overlaps table \"Sales\" without lying inside it"});
  EXPECT_EQ(wide.part("xl/worksheets/sheet1.xml").find("<autoFilter"), std::string::npos);

  // A criterion counted past the filter's last column names a column of no filter: it is
  // left out, and the save says so, rather than written into the table as it is.
  sheet.autofilter = model::AutoFilter{range("A1:C8"), {{1, {Values{{"x"}, false}}}, {4, {Values{{"f"}, false}}}}};
  const testing::SavedPackage outside = save(workbook);
  EXPECT_EQ(outside.warnings, std::vector<std::string>{"a filter criterion on column 5 of the filter over A1:C8 lies "
                                                       "outside it and was not saved"});
  const std::string& part = outside.part("xl/tables/table1.xml");
  EXPECT_NE(part.find(R"(<filterColumn colId="1">)"), std::string::npos) << part;
  EXPECT_EQ(part.find(R"(colId="4")"), std::string::npos) << part;
}

// A table's slicer is written as its slicer part, its cache, its drawing frame and the
// table's filter, and read back as the same slicer with the same selection.
TEST(SheetRecords, TableSlicersAndTheirSelectionSurviveASave) {
  using Values = model::FilterCriterion::Values;
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  model::Table table;
  table.name = "Sales";
  table.range = range("A1:C5");
  table.filter_button = true;
  table.columns = {{.name = "Region"}, {.name = "Rep"}, {.name = "Amount"}};
  sheet.tables.push_back(table);
  // The slicer's selection and this filter say the same thing: column 1 is "Rep", and "b" and "c"
  // are the values shown. In the file the selection is kept as the table's filter, so the two have
  // to match to come back.
  sheet.autofilter = model::AutoFilter{range("A1:C5"), {{1, {Values{{"b", "c"}, false}}}}};
  // A cache needs a name that is unique among the workbook's defined names. "Slicer_Rep" is taken
  // here, so the cache becomes "Slicer_Rep1".
  workbook.names.push_back({"Slicer_Rep", std::nullopt, "=1", "", false});  // the cache takes another name
  // The table is named "sales" in small letters while the real one is "Sales". Table names are
  // matched without regard to case, and the read-back check below compares them in the same way.
  model::Slicer rep{.id = 4, .table = "sales", .column = "Rep", .caption = "Who", .selected = {{"b", "c"}}, .columns = 2};
  rep.anchor = {cell("E2"), 4, 4, 168, 200, model::AnchorMode::MoveOnly};
  model::Slicer region{.id = 5, .table = "Sales", .column = "Region", .caption = "Region"};
  region.anchor = {cell("H2"), 0, 0, 100, 120, model::AnchorMode::MoveOnly};
  // No table is called "Nowhere". This slicer is last in the list, so leaving it out does not
  // shift the other two, and the loop below can compare them by index.
  model::Slicer gone{.id = 6, .table = "Nowhere", .column = "Region", .caption = "Lost"};
  sheet.slicers = {rep, region, gone};

  const testing::SavedPackage saved = save(workbook);
  EXPECT_EQ(saved.warnings, std::vector<std::string>{"a slicer on sheet \"Sheet1\" was not saved: its table column "
                                                     "\"Nowhere[Region]\" is not on the sheet"});
  const auto has = [&](const std::string& part, std::string_view piece) {
    return saved.part(part).find(piece) != std::string::npos;
  };
  EXPECT_TRUE(has("xl/slicers/slicer1.xml", R"(<slicer name="Who" cache="Slicer_Rep1" caption="Who" columnCount="2")"));
  EXPECT_TRUE(has("xl/slicerCaches/slicerCache1.xml", R"(name="Slicer_Rep1" sourceName="Rep")"));
  // The column is counted from one in the cache: "Rep" is the second column of the table, "Region"
  // the first. The table is given by its id.
  EXPECT_TRUE(has("xl/slicerCaches/slicerCache1.xml", R"(<x15:tableSlicerCache tableId="1" column="2"/>)"));
  EXPECT_TRUE(has("xl/slicerCaches/slicerCache2.xml", R"(<x15:tableSlicerCache tableId="1" column="1"/>)"));
  // Each cache also has a defined name with the value #N/A in the workbook part. The reader has to
  // filter these out again, which the check on `names` at the end covers.
  EXPECT_TRUE(has("xl/workbook.xml", R"(<definedName name="Slicer_Rep1">#N/A</definedName>)"));
  EXPECT_TRUE(has("xl/workbook.xml", R"(<x14:slicerCache r:id=")"));
  EXPECT_TRUE(has("xl/worksheets/sheet1.xml", R"(<x14:slicerList xmlns:x14=)"));
  EXPECT_TRUE(has("xl/drawings/drawing1.xml", R"(<sle:slicer xmlns:sle="http://schemas.microsoft.com/office/drawing/2010/slicer" name="Who"/>)"));
  EXPECT_TRUE(has("xl/tables/table1.xml", R"(<filterColumn colId="1"><filters><filter val="b"/><filter val="c"/>)"));
  EXPECT_FALSE(has("xl/drawings/drawing1.xml", "Lost"));  // no frame for the slicer left out

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  const model::Sheet& read = *back.workbook.sheets[0];
  ASSERT_EQ(read.slicers.size(), 2u);
  // Two fields are not compared as plain equals: the table name ignores case, and a `columns`
  // value of 0 counts as 1, as a slicer has at least one column. The width allows a hundredth of a
  // pixel for the conversion to the file's units and back.
  for (std::size_t i = 0; i < 2; ++i) {
    const model::Slicer& want = sheet.slicers[i];
    const model::Slicer& got = read.slicers[i];
    SCOPED_TRACE(want.caption);
    EXPECT_TRUE(core::eq_ignore_ascii_case(got.table, want.table));
    EXPECT_EQ(got.column, want.column);
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.columns, std::max(want.columns, 1u));
    EXPECT_EQ(got.selected, want.selected);
    EXPECT_EQ(got.anchor.cell, want.anchor.cell);
    EXPECT_EQ(got.anchor.mode, want.anchor.mode);
    EXPECT_NEAR(got.anchor.width, want.anchor.width, 0.01);
  }
  // The cache's name is no name of the workbook; the workbook's own stays.
  ASSERT_EQ(back.workbook.names.size(), 1u);
  EXPECT_EQ(back.workbook.names[0].name, "Slicer_Rep");
}

// A slicer whose cache serves no table (a pivot table's, or a damaged one) is skipped with a
// warning; its cache's name goes with it and the rest of the sheet reads.
TEST(SheetRecords, SlicersWithoutATableAreSkipped) {
  // The damage comes in several forms. rId9 in the workbook and rId7 in the sheet have no
  // relationship, the slicer "Q" names a cache that does not exist, and the cache of "P" lists
  // pivot tables and no table. Each must cost the slicer alone.
  const testing::Entries entries = {
      {"xl/workbook.xml",
       R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets><definedNames>)"
       R"(<definedName name="Slicer_P">#N/A</definedName><definedName name="Kept">1</definedName></definedNames>)"
       R"(<extLst><ext uri="x"><slicerCaches><slicerCache r:id="rId2"/><slicerCache r:id="rId9"/></slicerCaches></ext>)"
       R"(</extLst></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/slicerCache" Target="caches/c1.xml"/></Relationships>)"},
      {"xl/caches/c1.xml", R"(<slicerCacheDefinition name="Slicer_P" sourceName="Region"><pivotTables/></slicerCacheDefinition>)"},
      {"xl/worksheets/sheet1.xml",
       R"(<worksheet><sheetData><row r="1"><c r="A1"><v>5</v></c></row></sheetData><extLst><ext uri="y">)"
       R"(<slicerList><slicer r:id="rId1"/><slicer r:id="rId7"/></slicerList></ext></extLst></worksheet>)"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/slicer" Target="../slicers/s1.xml"/></Relationships>)"},
      {"xl/slicers/s1.xml", R"(<slicers><slicer name="P" cache="Slicer_P" caption="P"/><slicer name="Q" cache="None"/></slicers>)"}};
  const ImportedWorkbook read = read_bytes_ok(make_zip(entries));
  const model::Sheet& sheet = *read.workbook.sheets[0];
  EXPECT_TRUE(sheet.slicers.empty());
  // The cell next to the damaged slicers still has its value, so the extension list cannot stop
  // the sheet from reading.
  EXPECT_EQ(sheet.value_at(0, 0), core::Value::number(5));
  EXPECT_TRUE(warned(read.warnings, "slicers whose table column or PivotTable field is not on their sheet were skipped"));
  // "Slicer_P" belongs to a cache and is removed although that cache was of no use. "Kept" is an
  // ordinary name and stays.
  ASSERT_EQ(read.workbook.names.size(), 1u);
  EXPECT_EQ(read.workbook.names[0].name, "Kept");
}

// A name used on two sheets would make an invalid package; a totals row alone has no data.
TEST(SheetRecords, TableNamesAreUniqueInTheWorkbookAndUnwritableTablesAreReported) {
  model::Workbook workbook;
  // The names must be unique across sheets, so a second sheet is needed. The insertion is asserted
  // because `sheet_mut(1)` below relies on it.
  ASSERT_TRUE(workbook.insert_sheet(1, "Other"));
  model::Table sales;
  sales.name = "Sales";
  sales.range = range("A1:B3");
  model::Table same = sales;
  same.name = "sales";  // same name once case is ignored
  workbook.sheet_mut(0)->tables = {sales, same};
  model::Table lone = sales;
  lone.name = "Lone";
  // One row, and it is the totals row, so nothing is left for data. The writer keeps the cells and
  // drops the table.
  lone.range = range("D1:E1");
  lone.totals_row = true;
  // This sheet is written after the first, when "Sales" and "sales2" are already taken. The next
  // free number is 3, which gives "Sales3".
  workbook.sheet_mut(1)->tables = {sales, lone};
  const testing::SavedPackage saved = save(workbook);
  const std::vector<std::string> expected = {
      "table \"Sales\" on sheet \"Other\" was saved as \"Sales3\": another sheet has a table of that name",
      "table \"Lone\" on sheet \"Other\" was saved as plain cells: it has a totals row and no other row"};
  // Renaming "sales" to "sales2" on the first sheet is not in the list: only the clash with
  // another sheet is reported, besides the table that could not be written. The order of the
  // warnings follows the tables.
  EXPECT_EQ(saved.warnings, expected);
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_EQ(back.workbook.sheets[0]->tables[1].name, "sales2");
  ASSERT_EQ(back.workbook.sheets[1]->tables.size(), 1u);
  EXPECT_EQ(back.workbook.sheets[1]->tables[0].name, "Sales3");
}

// One sheet with a comments part and a note drawing (none when `vml` is null).
testing::Entries noted_sheet(const char* comments, const char* vml) {
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/><legacyDrawing r:id=\"rId2\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/comments" Target="../c.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/vmlDrawing" Target="../d.vml"/></Relationships>)"},
      {"xl/c.xml", comments}};
  // The relationship to d.vml stays in place when the part itself is left out, so a null `vml`
  // gives a sheet that points to a drawing that is not there.
  if (vml != nullptr) entries.push_back({"xl/d.vml", vml});
  return entries;
}

TEST(SheetRecords, NotesAndWhichOfThemStayShown) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("sheet_records.xlsx"));
  const model::Sheet& links = sheet_named(book.workbook, "Links");
  ASSERT_EQ(links.comments.size(), 2u);
  // The fields are author, text, replies, whether it is a thread, whether it is resolved, whether
  // it stays shown, and the dates. The same order is used for every Comment in this test file.
  EXPECT_EQ(links.comments.at(cell("A5")), (model::Comment{"Ann", "Check this\nsecond line", {}, false, false, false, {}}));
  // An "Author:" first line is part of the note's text and stays.
  EXPECT_EQ(links.comments.at(cell("B5")).text, "Ann: starts like a heading");

  // A shape belongs to a note through its Row and Column, counted from zero: row 2 and column 3 is
  // D3, with the blanks around the 2 ignored. B1 has a shape marked visible, but it is a checkbox
  // and no note, so B1 must stay hidden. The comment with ref="nope" is dropped.
  const ImportedWorkbook hand = read_bytes_ok(make_zip(noted_sheet(
      R"(<comments><authors><author>Bo</author></authors><commentList>)"
      R"(<comment ref="D3" authorId="0"><text><r><t>Bo:</t></r><r><t xml:space="preserve">)" "\n" R"(shown</t></r></text></comment>)"
      R"(<comment ref="A1" authorId="9"><text><t>hidden</t></text></comment>)"
      R"(<comment ref="B1"><text><t>control</t></text></comment><comment ref="nope"/></commentList></comments>)",
      R"(<xml><v:shape><x:ClientData ObjectType="Note"><x:Visible/><x:Row> 2 </x:Row><x:Column>3</x:Column></x:ClientData></v:shape>)"
      R"(<v:shape><x:ClientData ObjectType="Note"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>)"
      R"(<v:shape><x:ClientData ObjectType="Checkbox"><x:Visible/><x:Row>0</x:Row><x:Column>1</x:Column></x:ClientData></v:shape></xml>)")));
  const model::Sheet& sheet = *hand.workbook.sheets[0];
  ASSERT_EQ(sheet.comments.size(), 3u);
  // The text is joined from its two runs, "Bo:" and a line break with "shown". A heading line that
  // equals the author is not cut off.
  EXPECT_EQ(sheet.comments.at(cell("D3")), (model::Comment{"Bo", "Bo:\nshown", {}, false, false, true, {}}));
  EXPECT_FALSE(sheet.comments.at(cell("A1")).visible);
  // Author number 9 is past the one-entry list and gives an empty name instead of an error.
  EXPECT_EQ(sheet.comments.at(cell("A1")).author, "");
  EXPECT_FALSE(sheet.comments.at(cell("B1")).visible);
}

// The drawing only carries which notes stay shown: without it (or unreadable) the notes
// still read, hidden, and nothing is reported.
TEST(SheetRecords, AMissingOrDamagedNoteDrawingIsPassedOverSilently) {
  // The cast gives both list items the same type, const char*. A bare nullptr beside a string
  // literal would not let the loop's list type be deduced.
  for (const char* vml : {static_cast<const char*>(nullptr), "<xml><v:shape"}) {
    SCOPED_TRACE(vml != nullptr ? vml : "no drawing");
    const ImportedWorkbook book = read_bytes_ok(make_zip(noted_sheet(
        R"(<comments><commentList><comment ref="A1"><text><t>note</t></text></comment></commentList></comments>)", vml)));
    const model::Sheet& sheet = *book.workbook.sheets[0];
    ASSERT_EQ(sheet.comments.size(), 1u);
    EXPECT_EQ(sheet.comments.at(cell("A1")).text, "note");
    EXPECT_FALSE(sheet.comments.at(cell("A1")).visible);
    // The package has no styles part, which is reported on its own. Comparing the whole list
    // proves that no second warning came from the drawing.
    EXPECT_EQ(book.warnings, std::vector<std::string>{"no styles part"});  // nothing of the drawing
  }
}

TEST(SheetRecords, ThreadedCommentsWithRepliesAndDates) {
  // The names of the people are in a part of the workbook and the threads in a part of the sheet,
  // tied together by personId. The sheet also has an ordinary note on the same cell A1, as files
  // with threads carry one for older programs.
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/person" Target="persons/person.xml"/></Relationships>)"},
      {"xl/persons/person.xml", R"(<personList><person id="{P1}" displayName="Ann"/><person id="{P2}" displayName="Bo"/></personList>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/comments" Target="../c.xml"/>)"
       R"(<Relationship Id="rId2" Type="x/threadedComment" Target="../t.xml"/></Relationships>)"},
      {"xl/c.xml", R"(<comments><commentList><comment ref="A1"><text><t>old note</t></text></comment></commentList></comments>)"},
      {"xl/t.xml",
       R"(<ThreadedComments><threadedComment ref="A1" id="{T1}" personId="{P1}" dT="2024-01-01T10:00:00" done="1"><text>Why?</text></threadedComment>)"
       R"(<threadedComment ref="A1" id="{T2}" parentId="{T1}" personId="{P2}"><text>Because</text></threadedComment>)"
       R"(<threadedComment ref="A1" id="{T3}" parentId="{T1}" personId="{P9}" dT="2024-01-03T09:00:00"><text>Ok</text></threadedComment>)"
       R"(<threadedComment ref="B2" id="{T4}" parentId="{none}"><text>lost</text></threadedComment></ThreadedComments>)"}};
  const ImportedWorkbook book = read_bytes_ok(make_zip(entries));
  const model::Sheet& sheet = *book.workbook.sheets[0];
  // B2 has no comment: its entry is a reply to {none}, a thread that does not exist, and a reply
  // without its thread is dropped.
  ASSERT_EQ(sheet.comments.size(), 1u);
  // The first comment gives author and text, and the entries with its id as parentId become the
  // replies. `dates` runs alongside, the thread's own date first and one for each reply. The reply
  // without a date keeps an empty string in its place so that the last date stays with the second
  // reply. The unknown person {P9} gives an empty author.
  const model::Comment expected{"Ann", "Why?", {{"Bo", "Because"}, {"", "Ok"}}, true, true, false,
                                {"2024-01-01T10:00:00", "", "2024-01-03T09:00:00"}};
  EXPECT_EQ(sheet.comments.at(cell("A1")), expected);  // the thread replaces the note
}

// Every comment is a note in the comments part (a thread as its first entry with the replies
// folded in); threads also get their own part and persons; the drawing gives each note a box.
TEST(SheetRecords, NotesThreadsAndTheirDrawingAreWrittenAndReadBack) {
  model::Workbook workbook;
  model::Sheet& first = testing::first_sheet(workbook);
  first.comments[cell("C3")] = model::Comment{"Ann", "shown <b>", {}, false, false, true, {}};
  first.comments[cell("A1")] = model::Comment{"Ann", "hidden", {}, false, false, false, {}};
  // The three dates test three forms: a full time stamp, which is written, a day without a time,
  // and text that is no date. The last two are left out of the file without a warning.
  first.comments[cell("B2")] = model::Comment{
      "Cy", "Why?", {{"Dee", "Because"}, {"Cy", "Ok"}}, true, true, false,
      {"2024-05-01T10:20:30.123Z", "2024-05-01", "not a date"}};
  ASSERT_TRUE(workbook.insert_sheet(1, "Second").has_value());
  workbook.sheet_mut(1)->comments[cell("A1")] = model::Comment{"Bo", "second sheet", {}, false, false, false, {}};
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());

  const std::string& notes = saved.part("xl/comments1.xml");
  const std::string thread_id = "{00000000-0000-4000-8001-000000000001}";
  // "Ann" wrote two notes and is listed once. The thread has an author entry of its own, so its
  // note is number 1.
  EXPECT_NE(notes.find("<authors><author>Ann</author><author>tc=" + thread_id + "</author></authors>"), std::string::npos);
  EXPECT_NE(notes.find(R"(<comment ref="A1" authorId="0"><text><r><t>hidden</t></r></text></comment>)"), std::string::npos);
  // The note of a thread holds the whole conversation as text, one line for each reply with its
  // author in front. The line breaks in it need xml:space="preserve".
  EXPECT_NE(notes.find(R"(<comment ref="B2" authorId="1" shapeId="0" xr:uid=")" + thread_id +
                       R"("><text><r><t xml:space="preserve">Why?)" "\n" R"(Dee: Because)" "\n" R"(Cy: Ok</t></r></text></comment>)"),
            std::string::npos) << notes;
  EXPECT_NE(notes.find("mc:Ignorable=\"xr\""), std::string::npos);
  EXPECT_NE(notes.find("shown &lt;b&gt;"), std::string::npos);

  const std::string& threads = saved.part("xl/threadedComments/threadedComment1.xml");
  EXPECT_NE(threads.find(R"(<threadedComment ref="B2" dT="2024-05-01T10:20:30.123Z" personId="{00000000-0000-4000-8002-000000000000}" id=")" +
                         thread_id + R"(" done="1"><text>Why?</text></threadedComment>)"), std::string::npos) << threads;
  // The reply points to the thread through parentId and has no date attribute, since its date was
  // not a full time stamp. "Dee" is person 1 after "Cy", who is person 0 and is not listed again
  // for the second reply.
  EXPECT_NE(threads.find(R"(<threadedComment ref="B2" personId="{00000000-0000-4000-8002-000000000001}" id="{00000000-0000-4000-8001-000000000002}" parentId=")" +
                         thread_id + R"("><text>Because</text>)"), std::string::npos) << threads;
  EXPECT_EQ(threads.find("dT=\"2024-05-01\""), std::string::npos);
  EXPECT_NE(saved.part("xl/persons/person.xml").find(R"(<person displayName="Dee" id="{00000000-0000-4000-8002-000000000001}" userId="Dee" providerId="None"/>)"),
            std::string::npos);

  const std::string& vml = saved.part("xl/drawings/vmlDrawing1.vml");
  // Shape ids are given out in blocks of 1024 for each drawing. Drawing 1 starts at 1*1024+1 =
  // 1025 and drawing 2 at 2049, so the notes of different sheets do not share an id.
  EXPECT_NE(vml.find(R"(<o:idmap v:ext="edit" data="1"/>)"), std::string::npos);
  const auto a1 = vml.find(R"(id="_x0000_s1025")");
  ASSERT_NE(a1, std::string::npos);
  // The search starts at the shape for A1, so that the anchor and the row and column found are
  // that shape's and not those of a neighbour.
  EXPECT_NE(vml.find("<x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData>", a1), std::string::npos);
  // C3 is the third note in cell order and the shown one. It says so twice, in the style of the
  // shape and with the Visible element after its row and column.
  EXPECT_NE(vml.find(R"(z-index:3;visibility:visible)"), std::string::npos);
  EXPECT_NE(vml.find("<x:Row>2</x:Row><x:Column>2</x:Column><x:Visible/>"), std::string::npos);
  EXPECT_NE(saved.part("xl/drawings/vmlDrawing2.vml").find(R"(id="_x0000_s2049")"), std::string::npos);
  EXPECT_NE(saved.part("[Content_Types].xml").find(R"(<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>)"),
            std::string::npos);
  const std::string& rels = saved.part("xl/worksheets/_rels/sheet1.xml.rels");
  const auto threaded_rel = rels.find("threadedComment1.xml"), comments_rel = rels.find("comments1.xml"),
             vml_rel = rels.find("vmlDrawing1.vml");
  // The three relationships have a fixed order, which gives the drawing the id rId3 that the
  // legacyDrawing element uses below. The last condition rules out a missing drawing, as npos
  // would otherwise satisfy the comparison.
  EXPECT_TRUE(threaded_rel < comments_rel && comments_rel < vml_rel && vml_rel != std::string::npos) << rels;
  EXPECT_NE(saved.part("xl/worksheets/sheet1.xml").find(R"(<legacyDrawing r:id="rId3"/></worksheet>)"), std::string::npos);

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  auto expected = first.comments;
  // The two unusable dates are at the end of the list, and empty entries at the end are not kept.
  // The list therefore comes back with the thread's own date alone.
  expected[cell("B2")].dates = {"2024-05-01T10:20:30.123Z"};  // dates of another form are left out
  EXPECT_EQ(back.workbook.sheets[0]->comments, expected);
  EXPECT_EQ(back.workbook.sheets[1]->comments, workbook.sheet(1)->comments);
}

// Only threads keep replies and a resolved mark: on a plain note the save folds the replies
// into its text and says so, and says the mark is lost. A thread shown like a note stays shown.
TEST(SheetRecords, WhatANoteCannotKeepIsSaid) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  sheet.comments[cell("B2")] = model::Comment{"Ann", "A note", {{"Bo", "a reply"}}, false, false, false, {}};
  sheet.comments[cell("C3")] = model::Comment{"Ann", "done", {}, false, true, false, {}};
  // D4 has both a reply and a resolved mark, so it is counted in both warnings. With B2 that makes
  // two notes with replies, and with C3 two with a mark. Each warning names the first cell
  // concerned. E5 is a real thread and appears in neither.
  sheet.comments[cell("D4")] = model::Comment{"Ann", "more", {{"Cy", "x"}}, false, true, false, {}};
  sheet.comments[cell("E5")] = model::Comment{"Ann", "A thread", {{"Bo", "r"}}, true, true, true, {}};
  const testing::SavedPackage saved = save(workbook);
  const std::string name = sheet.name;
  EXPECT_EQ(saved.warnings,
            (std::vector<std::string>{
                "on sheet \"" + name + "\", the replies to 2 notes (the first at B2) were saved as part of their text: "
                "only threaded comments keep replies",
                "on sheet \"" + name + "\", 2 notes (the first at C3) were saved without their resolved mark: only "
                "threaded comments keep it"}));
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  const auto& comments = back.workbook.sheets[0]->comments;
  // After the save the reply is a second line of the note's text and the list of replies is empty.
  // Reading does not split it up again.
  EXPECT_EQ(comments.at(cell("B2")), (model::Comment{"Ann", "A note\nBo: a reply", {}, false, false, false, {}}));
  EXPECT_FALSE(comments.at(cell("C3")).resolved);
  EXPECT_EQ(comments.at(cell("E5")), sheet.comments.at(cell("E5")));

  // A single note gets another wording, with its cell and without a count, so the message is
  // tested for one note as well as for two.
  model::Workbook one;
  testing::first_sheet(one).comments[cell("A1")] = model::Comment{"Ann", "n", {{"Bo", "r"}}, false, false, false, {}};
  EXPECT_EQ(save(one).warnings,
            std::vector<std::string>{"on sheet \"" + testing::first_sheet(one).name +
                                     "\", the replies to the note at A1 were saved as part of its text: only "
                                     "threaded comments keep replies"});
}

// Turns text into the byte vector that pictures are stored in. The string_view carries a length,
// so zero bytes inside a std::string are kept.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Pictures are written as media parts anchored by two cells and read back in place; the
// extension comes from the media type, else from the bytes.
TEST(SheetRecords, FloatingPicturesBothWays) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  sheet.put_value(0, 0, core::Value::number(1));
  sheet.comments[cell("A1")] = model::Comment{"Ann", "note", {}, false, false, false, {}};
  // The length is stated because the data is binary: 8 bytes of PNG signature and 10 of filler
  // make 18. The JPEG below has 3 and 11. No real picture follows, so the code under test can look
  // at no more than the first bytes.
  const std::string png("\x89PNG\r\n\x1a\n-png-bytes", 18);
  const std::string jpeg("\xFF\xD8\xFF-jpeg-bytes", 14);
  // The picture is 64 by 20 pixels, exactly one default column and row. Its end is therefore the
  // start of the next cell, column 2 and row 2 with no offset, in the drawing checked below.
  sheet.images.push_back({1, {cell("B2"), 0, 0, 64, 20, model::AnchorMode::MoveAndSize}, bytes_of(png), "image/png", "a \"logo\" & more"});
  // The media type says nothing about the format, so the writer has to recognise the JPEG by its
  // first bytes. It is stored as image2.jpeg and reads back with the type image/jpeg, not with the
  // one set here.
  sheet.images.push_back({2, {cell("C5"), 10, 4, 100, 50, model::AnchorMode::MoveOnly}, bytes_of(jpeg), "application/octet-stream", ""});
  sheet.images.push_back({3, {cell("A1"), 0, 0, 10, 10, model::AnchorMode::Absolute}, {}, "image/png", ""});  // no bytes: left out
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  EXPECT_EQ(saved.part("xl/media/image1.png"), png);
  EXPECT_EQ(saved.part("xl/media/image2.jpeg"), jpeg);
  const std::string& types = saved.part("[Content_Types].xml");
  EXPECT_NE(types.find(R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"), std::string::npos);
  EXPECT_NE(types.find(R"(<Default Extension="png" ContentType="image/png"/>)"), std::string::npos);
  const std::string& drawing = saved.part("xl/drawings/drawing1.xml");
  // Columns and rows are counted from zero in the drawing. The object ids start at 2, which is why
  // the first picture has id 2 and the name "Picture 1". Quotes and the ampersand in the
  // description are escaped for an attribute.
  EXPECT_NE(drawing.find("<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
                         "<xdr:to><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
                         R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture 1" descr="a &quot;logo&quot; &amp; more"/>)"),
            std::string::npos) << drawing;
  // Sizes are in EMU, 9525 to the pixel: 64 * 9525 = 609600 and 20 * 9525 = 190500.
  EXPECT_NE(drawing.find(R"(<a:ext cx="609600" cy="190500"/>)"), std::string::npos);
  EXPECT_NE(drawing.find(R"(<xdr:twoCellAnchor editAs="oneCell">)"), std::string::npos);
  EXPECT_EQ(drawing.find("Picture 3"), std::string::npos);
  EXPECT_NE(saved.part("xl/drawings/_rels/drawing1.xml.rels").find(R"(Target="../media/image2.jpeg")"), std::string::npos);
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  // The pictures' drawing comes first and the drawing of the notes after it. A sheet with both
  // needs both elements, each with its own relationship.
  EXPECT_NE(part.find(R"(<drawing r:id="rId1"/><legacyDrawing r:id="rId3"/>)"), std::string::npos) << part;

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  const auto& images = back.workbook.sheets[0]->images;
  ASSERT_EQ(images.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(images[i].anchor, sheet.images[i].anchor);
    EXPECT_EQ(images[i].data, sheet.images[i].data);
    EXPECT_EQ(images[i].alt, sheet.images[i].alt);
  }
  EXPECT_EQ(images[0].mime, "image/png");
  EXPECT_EQ(images[1].mime, "image/jpeg");
  EXPECT_EQ(back.workbook.sheets[0]->comments.size(), 1u);
}

// Makes the start of a PNG and nothing more: the signature and the header chunk with width and
// height. The last 9 bytes are zero, 5 for the rest of the header and 4 for its checksum, which
// makes 33 bytes. That is enough for code that takes the size from the header and does not decode
// the picture.
std::string png_of(std::uint32_t w, std::uint32_t h) {
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out + std::string(9, '\0');
}

// Makes the start of a JPEG: the opening marker, a small segment of 4 bytes, then the frame header
// with the size. The small segment forces the code under test to step over segments by their
// length to find the frame header.
std::string jpeg_of(std::uint16_t w, std::uint16_t h) {
  // The literal is split before "ab" because a and b are hexadecimal digits and would otherwise be
  // taken into the escape \x04.
  std::string out("\xFF\xD8\xFF\xE0\x00\x04" "ab\xFF\xC0\x00\x11\x08", 13);
  // The height comes before the width in a JPEG frame header, the other way round from a PNG. Both
  // have 16 bits with the high byte first.
  for (std::uint16_t v : {h, w}) out += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
  return out + std::string(12, '\0');
}

// The media type is left empty, so the writer has to find it from the bytes. Each call makes a new
// object, and cells share a picture only when they are given the same pointer.
std::shared_ptr<const model::CellPicture> cell_picture(const std::string& bytes, std::string alt = "") {
  return std::make_shared<const model::CellPicture>(model::CellPicture{bytes_of(bytes), "", std::move(alt)});
}

// One picture object in several cells is written once; each comes back in its cells, shared.
TEST(SheetRecords, CellPicturesBothWays) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  const auto logo = cell_picture(png_of(40, 20));
  // The arguments are row, column and picture, counted from zero: A1 and B1 get the same object,
  // and C3 another one.
  sheet.place_picture_in_cell(0, 0, logo);
  sheet.place_picture_in_cell(0, 1, logo);
  sheet.place_picture_in_cell(2, 2, cell_picture(jpeg_of(32, 48), "a & b"));
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  EXPECT_EQ(saved.part("xl/media/cellImage1.png"), png_of(40, 20));
  EXPECT_EQ(saved.part("xl/media/cellImage2.jpeg"), jpeg_of(32, 48));
  const std::string& cells = saved.part("xl/worksheets/sheet1.xml");
  // The cell itself holds the error #VALUE!, which programs without cell pictures show. The vm
  // number leads to the picture and is counted from one. A1 and B1 have the same number because
  // they share one object.
  EXPECT_NE(cells.find(R"(<c r="A1" t="e" vm="1"><v>#VALUE!</v></c><c r="B1" t="e" vm="1">)"), std::string::npos) << cells;
  EXPECT_NE(cells.find(R"(<c r="C3" t="e" vm="2">)"), std::string::npos);
  // The first value is the picture's position among the stored pictures counted from zero, so 1 is
  // the second picture, the JPEG. The last value is its description.
  EXPECT_NE(saved.part("xl/richData/rdrichvalue.xml").find(R"(<rv s="0"><v>1</v><v>5</v><v>a &amp; b</v></rv>)"), std::string::npos);
  // The entries are counted from zero here, while the vm of a cell counts from one: vm="2" is the
  // second entry, which has v="1" and leads to the second rich value.
  EXPECT_NE(saved.part("xl/metadata.xml").find(R"(<valueMetadata count="2"><bk><rc t="1" v="0"/></bk><bk><rc t="1" v="1"/></bk></valueMetadata>)"),
            std::string::npos);

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  const auto& pictures = back.workbook.sheets[0]->cell_pictures;
  ASSERT_EQ(pictures.size(), 3u);
  // Compares the pointers and not the contents: both cells must come back with one shared object.
  EXPECT_EQ(pictures.at(cell("A1")), pictures.at(cell("B1")));
  EXPECT_EQ(pictures.at(cell("A1"))->data, logo->data);
  EXPECT_EQ(pictures.at(cell("A1"))->mime, "image/png");
  EXPECT_EQ(*pictures.at(cell("C3")), (model::CellPicture{bytes_of(jpeg_of(32, 48)), "image/jpeg", "a & b"}));
  EXPECT_EQ(back.workbook.sheets[0]->value_at(2, 2), core::Value::error(core::CellError::Value));
}

// Pictures a cell cannot carry fail the save with a clear error; nothing is written.
TEST(SheetRecords, CellPicturesThatCannotBeSavedFailTheSave) {
  const std::string kind_text = "cell pictures must be PNG/JPEG with at most 8192 pixels per side and 16 million pixels";
  const std::string size_text = "cell pictures exceed the 16 MiB image or 128 MiB workbook limit";
  struct Case {
    const char* what;
    std::vector<std::string> pictures;
    std::string error;
  };
  // A valid PNG header padded with zeros to exactly 16 MiB. This is the largest picture allowed,
  // so it can be used both to go one byte over the limit for one picture and to fill the workbook
  // limit.
  std::string big = png_of(10, 10);
  big.resize(16u << 20);
  // The cases sit just past each limit. 4000 * 4001 is 16,004,000 pixels with both sides well
  // below 8192. Eight pictures of 16 MiB fill the 128 MiB exactly, so the small ninth one breaks
  // the limit of the workbook and not that of a picture.
  const std::vector<Case> cases = {
      {"a GIF", {"GIF89a\x0a\x00\x0a\x00"}, kind_text},
      {"8193 pixels wide", {png_of(8193, 1)}, kind_text},
      {"past 16 million pixels", {png_of(4000, 4001)}, kind_text},
      {"a JPEG past 8192 pixels high", {jpeg_of(10, 9000)}, kind_text},
      {"one byte past 16 MiB", {big + "x"}, size_text},
      {"eight of 16 MiB and one more", {big, big, big, big, big, big, big, big, png_of(1, 1)}, size_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model::Workbook workbook;
    model::Sheet& sheet = testing::first_sheet(workbook);
    // Each picture goes into its own row of column A as a separate object, so the sizes of equal
    // pictures add up as well.
    for (std::uint32_t i = 0; i < c.pictures.size(); ++i) sheet.place_picture_in_cell(i, 0, cell_picture(c.pictures[i]));
    // Calls the writer directly, since the failure and its message are what is being tested.
    auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, c.error);
  }
  model::Workbook ok;
  // 4000 * 4000 is exactly 16 million pixels and still passes, so the limit itself is allowed.
  ok.sheet_mut(0)->place_picture_in_cell(0, 0, cell_picture(png_of(4000, 4000)));
  EXPECT_TRUE(write_xlsx(ok, XlsxVariant::Xlsx));
  model::Workbook many;
  // The loop includes its end and places 100,001 pictures, one more than the 100,000 allowed. They
  // are tiny, so neither size limit is reached first.
  for (std::uint32_t i = 0; i <= 100'000; ++i) many.sheet_mut(0)->place_picture_in_cell(i, 0, cell_picture(png_of(1, 1)));
  auto refused = write_xlsx(many, XlsxVariant::Xlsx);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "too many cell pictures");
}

// A picture a formula made in its cell (its value in the rich-value parts, the formula beside
// it) is read as the static picture it shows, the formula left out and said; a save keeps it.
TEST(SheetRecords, FormulaMadeCellPicturesAreReadAsStaticPictures) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  const auto logo = cell_picture(png_of(40, 20));
  sheet.place_picture_in_cell(0, 0, logo);
  // A2 shares the picture and is left unchanged in the XML, so the test also shows that a formula
  // in one cell does not affect another cell with the same picture.
  sheet.place_picture_in_cell(1, 0, logo);
  const testing::SavedPackage saved = save(workbook);
  const std::string plain = R"(<c r="A1" t="e" vm="1"><v>#VALUE!</v></c>)";
  std::string cells = saved.part("xl/worksheets/sheet1.xml");
  ASSERT_NE(cells.find(plain), std::string::npos) << cells;
  // The file is made by saving an ordinary cell picture and then adding the formula to the XML of
  // A1. The ASSERT before it is needed, because replace with a position of npos would throw.
  cells.replace(cells.find(plain), plain.size(),
                R"(<c r="A1" t="e" vm="1"><f>_xlfn.IMAGE("https://example.com/logo.png","Logo")</f><v>#VALUE!</v></c>)");
  testing::Entries entries;
  // Copies every part in its original order and swaps just the worksheet, so the package differs
  // from the saved one in that single cell.
  for (const std::string& name : saved.order)
    entries.emplace_back(name, name == "xl/worksheets/sheet1.xml" ? cells : saved.part(name));

  const ImportedWorkbook book = read_bytes_ok(make_zip(entries));
  EXPECT_EQ(book.warnings, std::vector<std::string>{
                               "formula-generated cell pictures were imported as static pictures; their formulas were "
                               "not retained"});
  const model::Sheet& read = *book.workbook.sheets[0];
  for (std::string_view at : {"A1", "A2"}) {
    SCOPED_TRACE(at);
    const std::optional<model::Cell> cell_read = read.cells.get(cell(at).row, cell(at).col);
    ASSERT_TRUE(cell_read);
    // No formula is left in the cell. If one stayed, a recalculation could replace the value the
    // picture belongs to.
    EXPECT_EQ(cell_read->formula, nullptr);
    EXPECT_EQ(cell_read->value, core::Value::error(core::CellError::Value));
    ASSERT_TRUE(read.cell_pictures.contains(cell(at)));
    EXPECT_EQ(read.cell_pictures.at(cell(at))->data, logo->data);
  }
  const testing::SavedPackage again = save(book.workbook);
  EXPECT_TRUE(again.warnings.empty()) << ::testing::PrintToString(again.warnings);
  // The second save writes A1 in the plain form again and has nothing to warn about, as the
  // formula was already dropped on reading.
  EXPECT_NE(again.part("xl/worksheets/sheet1.xml").find(plain), std::string::npos);
  EXPECT_EQ(again.part("xl/media/cellImage1.png"), png_of(40, 20));
}

// Damaged cell-picture data costs the pictures concerned, with a warning, never the workbook.
TEST(SheetRecords, DamagedCellPicturesKeepTheirCellsValue) {
  model::Workbook workbook;
  workbook.sheet_mut(0)->place_picture_in_cell(0, 0, cell_picture(png_of(4, 4)));
  const testing::SavedPackage saved = save(workbook);
  // 100,001 empty records, one past the limit the reader sets for this metadata. The expected
  // message speaks of too many records, not of the bytes of the part.
  std::string many = "<rvData>";
  for (int i = 0; i <= 100'000; ++i) many += "<rv/>";
  many += "</rvData>";
  struct Case {
    const char* part;
    std::string bytes;
    std::string warning;
  };
  // Each case replaces one part of a good file. The first spoils the records that lead to the
  // pictures, and the other two the picture itself, once with another format and once with a width
  // one past 8192.
  const Case cases[] = {
      {"xl/richData/rdrichvalue.xml", many,
       "cell-picture data could not be read (the file is too large: too many cell-picture metadata records); scalar fallbacks were retained"},
      {"xl/media/cellImage1.png", "GIF89a\x04\x00\x04\x00",
       "a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its scalar fallback"},
      {"xl/media/cellImage1.png", png_of(8193, 1),
       "a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its scalar fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    testing::Entries entries;
    for (const std::string& name : saved.order) entries.emplace_back(name, name == c.part ? c.bytes : saved.part(name));
    const ImportedWorkbook book = read_bytes_ok(make_zip(entries));
    EXPECT_TRUE(book.workbook.sheets[0]->cell_pictures.empty());
    // The cell keeps the #VALUE! that was stored in it, so formulas that refer to it still see the
    // value from the file.
    EXPECT_EQ(book.workbook.sheets[0]->value_at(0, 0), core::Value::error(core::CellError::Value));
    EXPECT_TRUE(warned(book.warnings, c.warning)) << ::testing::PrintToString(book.warnings);
  }
}

// Pictures in cells and floating pictures draw on one budget: 16 MiB in a cell and 112 MiB
// floating fill it, so one more floating byte is skipped.
TEST(SheetRecords, CellAndFloatingPicturesShareOneBudget) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  std::string in_cell = png_of(10, 10);
  in_cell.resize(16u << 20);
  sheet.place_picture_in_cell(0, 0, cell_picture(in_cell));
  // Two pictures of 56 MiB make the 112 MiB. They are all zeros, so they compress well, and
  // floating pictures are evidently not checked for a valid format.
  std::vector<std::uint8_t> large(56u << 20);
  for (std::uint32_t i = 0; i < 2; ++i) sheet.images.push_back({i + 1, {{i, 1}, 0, 0, 10, 10}, large, "image/png", ""});
  sheet.images.push_back({3, {{4, 1}, 0, 0, 10, 10}, {1}, "image/png", ""});
  // The save goes through although the total is one byte past 128 MiB. For these floating pictures
  // it is the reader that applies the limit.
  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  const ImportedWorkbook book = read_bytes_ok(saved->bytes);
  // The cell picture must be there. If the floating ones were counted first, their 112 MiB and one
  // byte would leave too little room for its 16 MiB, so this also fixes the order of reading.
  EXPECT_EQ(book.workbook.sheets[0]->cell_pictures.size(), 1u);
  EXPECT_EQ(book.workbook.sheets[0]->images.size(), 2u);
  EXPECT_TRUE(warned(book.warnings, "pictures past 128 MiB in total were skipped")) << ::testing::PrintToString(book.warnings);
}

// Shapes go out as preset geometry with fill, outline and text, and come back the same, theme
// colours as the RGB they were written as and a text box with its text at the top.
TEST(SheetRecords, ShapesWithTextBothWays) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  // 128 by 40 pixels is two default columns and two rows. In EMU that is 1219200 by 381000, the
  // size in the expected drawing.
  const model::Anchor at{cell("B2"), 0, 0, 128, 40, model::AnchorMode::MoveAndSize};
  model::ShapeFormat styled;
  styled.font_size = 14.5f;
  styled.bold = true;
  styled.font = "Serif \"Book\"";
  styled.text_color = model::Color::rgb(0x112233);
  styled.text_outline = std::pair{model::Color::rgb(0x00FF00), 1.5f};
  styled.align = model::TextAlign::Center;
  styled.anchor = model::TextAnchor::Middle;
  model::ShapeFormat no_line;
  no_line.no_line = true;
  // Five kinds with different things left unset. The optional format at the end separates a shape
  // without any text format from one whose format says something, such as "no outline".
  sheet.shapes = {
      {1, model::ShapeKind::Ellipse, at, model::Color::rgb(0xFF0000), model::Color::rgb(0x0000FF), "two\n\nlines & more", styled},
      {2, model::ShapeKind::Arrow, at, {}, {}, "", std::nullopt},
      {3, model::ShapeKind::TextBox, at, model::Color::theme(4, 0), {}, "boxed", std::nullopt},
      {4, model::ShapeKind::RoundedRectangle, at, {}, {}, "", no_line},
      {5, model::ShapeKind::Rectangle, at, {}, {}, "", std::nullopt}};
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  const std::string& drawing = saved.part("xl/drawings/drawing1.xml");
  // This is the empty line between "two" and "lines". It has no text to carry a format, so size
  // and weight are written as the end-of-paragraph properties. Sizes are in hundredths of a point,
  // so 14.5 becomes 1450.
  EXPECT_NE(drawing.find(R"(<a:p><a:pPr algn="ctr"/><a:endParaRPr lang="en-US" sz="1450" b="1"/></a:p>)"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find(R"(<a:latin typeface="Serif &quot;Book&quot;"/>)"), std::string::npos);
  EXPECT_NE(drawing.find(R"(<a:ln w="9525"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:tailEnd type="triangle"/></a:ln>)"), std::string::npos);
  EXPECT_NE(drawing.find(R"(<xdr:cNvSpPr txBox="1"/>)"), std::string::npos);
  // The last rectangle has neither fill, line nor text, and nothing is written for them. Its
  // object id is 6 because ids start at 2, while its name uses the shape's own id, 5.
  EXPECT_NE(drawing.find(R"(<xdr:cNvPr id="6" name="Shape 5"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" cy="381000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>)"),
            std::string::npos);

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
  const auto& shapes = back.workbook.sheets[0]->shapes;
  ASSERT_EQ(shapes.size(), 5u);
  // Starts from what was saved and changes just the fields that cannot come back as they were set.
  // A theme colour is written as its RGB value, and a text box states its text position, so it
  // gains a format on reading.
  auto expected = sheet.shapes;
  expected[1].line = model::Color::rgb(0);  // an arrow is drawn black
  expected[2].fill = model::Color::rgb(workbook.theme.colors[4]);
  expected[2].format = model::ShapeFormat{};
  expected[2].format->anchor = model::TextAnchor::Top;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shapes[i].kind, expected[i].kind);
    EXPECT_EQ(shapes[i].anchor, expected[i].anchor);
    EXPECT_EQ(shapes[i].fill, expected[i].fill);
    EXPECT_EQ(shapes[i].line, expected[i].line);
    EXPECT_EQ(shapes[i].text, expected[i].text);
    EXPECT_EQ(shapes[i].format, expected[i].format);
  }
}

// An object reaching left of or above its cell is written from the line it starts in.
TEST(SheetRecords, NegativeAnchorOffsetsKeepTheObjectsPlace) {
  struct Case {
    std::string_view cell;
    float dx, dy;
    std::string_view read_cell;
    float read_dx, read_dy;
  };
  // In the first case column B starts at pixel 64 and row 3 at 40. Ten to the left and five up is
  // 54, 35, which lies in A2, 54 from its left edge and 15 from its top. In the second, C starts
  // at 128, and 70 less is 58, past the whole of column B.
  constexpr Case kCases[] = {
      {"B3", -10, -5, "A2", 54, 15},  // columns 64 and rows 20 pixels
      {"C2", -70, 4, "A2", 58, 4},
      {"A1", -10, -3, "A1", 0, 0},    // not past the sheet's edge
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.cell);
    model::Workbook workbook;
    testing::first_sheet(workbook).shapes = {
        {1, model::ShapeKind::Rectangle, {cell(c.cell), c.dx, c.dy, 100, 40, model::AnchorMode::MoveAndSize}, {}, {}, "",
         std::nullopt}};
    const ImportedWorkbook back = read_bytes_ok(save(workbook).bytes);
    ASSERT_EQ(back.workbook.sheets[0]->shapes.size(), 1u);
    const model::Anchor& anchor = back.workbook.sheets[0]->shapes[0].anchor;
    EXPECT_EQ(anchor.cell, cell(c.read_cell));
    // The offsets went through whole EMU units and back, so they are compared as floats with the
    // usual small tolerance.
    EXPECT_FLOAT_EQ(anchor.dx, c.read_dx);
    EXPECT_FLOAT_EQ(anchor.dy, c.read_dy);
  }
}

// Ink strokes go out as a custom path with a flat-capped line and come back as strokes; a
// stroke that cannot be written so becomes a plain rectangle, and a path in any other form is
// read as a preset shape.
TEST(SheetRecords, InkStrokesBothWays) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  const model::Anchor box{cell("B2"), 0, 0, 10, 5, model::AnchorMode::MoveAndSize};
  // For ink the fields of a shape have other meanings: `text` is the list of points in pixels as
  // "x,y;x,y", `line` is the colour, and the red byte of `fill` is the width of the pen, so
  // 0x020000 is 2 pixels.
  auto stroke = [&](std::string points, model::Color pen) {
    return model::Shape{0, model::ShapeKind::Ink, box, pen, model::Color::rgb(0x1F5FC9), std::move(points), std::nullopt};
  };
  // Three strokes can be written as paths. The other three cannot: one has a single point, one
  // ends with a separator and one has a blank inside a point. The format of the list is strict,
  // and their text is kept as it is on a rectangle.
  sheet.shapes = {stroke("0,0;10,5", model::Color::rgb(0x020000)), stroke("1,2;3,4.8;9,1", model::Color::rgb(0x0C0000)),
                  stroke("0,0;10,5", {}), stroke("0,0", {}), stroke("0,0;10,5;", {}), stroke("0,0;10, 5", {})};
  const testing::SavedPackage saved = save(workbook);
  const std::string& drawing = saved.part("xl/drawings/drawing1.xml");
  // All numbers are pixels times 9525: the path is 10 by 5 pixels, 95250 by 47625, and the pen of
  // 2 pixels is 19050 wide. The flat cap is part of how the reader recognises ink.
  EXPECT_NE(drawing.find(R"(<a:path w="95250" h="47625" fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="95250" y="47625"/></a:lnTo></a:path>)"
                         R"(</a:pathLst></a:custGeom><a:noFill/><a:ln w="19050" cap="flat"><a:solidFill><a:srgbClr val="1F5FC9"></a:srgbClr>)"),
            std::string::npos) << drawing;
  // The 12 pixel pen is 114300 wide and is written at 45 percent opacity, unlike the 2 pixel one,
  // which is opaque.
  EXPECT_NE(drawing.find(R"(<a:ln w="114300" cap="flat"><a:solidFill><a:srgbClr val="1F5FC9"><a:alpha val="45000"/>)"), std::string::npos);

  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  const auto& shapes = back.workbook.sheets[0]->shapes;
  ASSERT_EQ(shapes.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shapes[i].kind, model::ShapeKind::Ink);
    EXPECT_EQ(shapes[i].text, sheet.shapes[i].text);
    EXPECT_EQ(shapes[i].line, model::Color::rgb(0x1F5FC9));
    EXPECT_EQ(shapes[i].anchor, box);
    EXPECT_FALSE(shapes[i].format);
  }
  EXPECT_EQ(shapes[0].fill, model::Color::rgb(0x020000));
  EXPECT_EQ(shapes[1].fill, model::Color::rgb(0x0C0000));
  EXPECT_EQ(shapes[2].fill, model::Color::rgb(0x020000));  // no pen width: 2 pixels
  for (std::size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(shapes[i].kind, model::ShapeKind::Rectangle);
    EXPECT_EQ(shapes[i].text, sheet.shapes[i].text);
  }

  std::string changed = drawing;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{R"(cap="flat")", R"(cap="rnd")"},
                                 {R"(<a:ln w="114300")", R"(<a:ln w="114301")"},
                                 {R"(<a:alpha val="45000"/>)", ""}}) {
    // The changes add up, as `changed` is not reset between rounds. `find` takes the first match,
    // which for the cap is the line of the first stroke, the shape checked below.
    changed.replace(changed.find(from), from.size(), to);
    testing::Entries entries;
    for (const std::string& name : saved.order)
      entries.emplace_back(name, name == "xl/drawings/drawing1.xml" ? changed : saved.part(name));
    const ImportedWorkbook foreign = read_bytes_ok(make_zip(entries));
    SCOPED_TRACE(to);
    EXPECT_EQ(foreign.workbook.sheets[0]->shapes[0].kind, model::ShapeKind::Rectangle);  // a round cap is not ink
  }
}

// Preset names, arrowheads, colours and sizes as other programs write them.
// Shapes of another program keep their names, their stacking order and their click links,
// an address and a place in the workbook, through a save and a second reading.
TEST(SheetRecords, ShapeNamesOrderAndLinksAsRead) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("shape_links.xlsx"));
  // Puts name, text and link of each shape on one line, in list order. One comparison of vectors
  // then covers the contents and the stacking order together, before and after the save.
  const auto summary = [](const model::Sheet& sheet) {
    std::vector<std::string> out;
    for (const model::Shape& shape : sheet.shapes) {
      std::string line = shape.name + " " + shape.text;
      if (shape.link)
        line += " -> " + shape.link->target + (shape.link->external ? " (outside)" : "") +
                (shape.link->tooltip ? " tip " + *shape.link->tooltip : "");
      out.push_back(std::move(line));
    }
    return out;
  };
  // The file's order is 3, 2, 1, so sorting by name or id anywhere on the way would show up here.
  // A link to a place in the workbook has no "(outside)" mark.
  const std::vector<std::string> expected{"Shape 3 three -> https://example.com/plan (outside) tip Open the site",
                                          "Shape 2 two -> Notes!B2", "Shape 1 one"};
  EXPECT_EQ(summary(*book.workbook.sheets[0]), expected);

  const testing::SavedPackage saved = save(book.workbook);
  EXPECT_TRUE(saved.warnings.empty());
  const std::string& drawing = saved.part("xl/drawings/drawing1.xml");
  const std::size_t three = drawing.find(R"(name="Shape 3"><a:hlinkClick r:id=")");
  const std::size_t two = drawing.find(R"(name="Shape 2"><a:hlinkClick r:id=")");
  const std::size_t one = drawing.find(R"(name="Shape 1"/>)");
  ASSERT_NE(one, std::string::npos) << drawing;
  // Position in the drawing decides what lies on top, so the objects must be written in the order
  // of the list.
  EXPECT_LT(three, two);
  EXPECT_LT(two, one);
  EXPECT_NE(drawing.find(R"(tooltip="Open the site"/>)"), std::string::npos);
  const std::string& rels = saved.part("xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_NE(rels.find(R"(/hyperlink" Target="https://example.com/plan" TargetMode="External"/>)"), std::string::npos) << rels;
  // A place in the workbook is a link inside the document, not an address outside it.
  EXPECT_NE(rels.find(R"(/hyperlink" Target="#Notes!B2"/>)"), std::string::npos) << rels;
  EXPECT_EQ(summary(*read_bytes_ok(saved.bytes).workbook.sheets[0]), expected);
}

// A chart, a shape and a picture keep the names and ids their file gave them through a save
// and a second reading; an object of ours, or a copy holding an id already written, takes an
// id no object of the drawing keeps.
TEST(SheetRecords, ObjectNamesAndIdsAsRead) {
  const ImportedWorkbook book = read_bytes_ok(read_fixture("object_names.xlsx"));
  // Lists charts, then shapes, then pictures, because the model holds them in three lists. The
  // order of `expected` follows from that and says nothing about the drawing.
  const auto summary = [](const model::Sheet& sheet) {
    std::vector<std::string> out;
    for (const model::Chart& chart : sheet.charts) out.push_back(chart.name + " #" + std::to_string(chart.drawing_id));
    for (const model::Shape& shape : sheet.shapes) out.push_back(shape.name + " #" + std::to_string(shape.drawing_id));
    for (const model::Image& image : sheet.images) out.push_back(image.name + " #" + std::to_string(image.drawing_id));
    return out;
  };
  const std::vector<std::string> expected{"Chart 4 #5", "Oval 6 #7", "Picture 2 #3"};
  ASSERT_EQ(summary(*book.workbook.sheets[0]), expected);

  const testing::SavedPackage saved = save(book.workbook);
  const std::string& drawing = saved.part("xl/drawings/drawing1.xml");
  for (const char* written : {R"(<xdr:cNvPr id="5" name="Chart 4"/>)", R"(<xdr:cNvPr id="7" name="Oval 6"/>)",
                              R"(<xdr:cNvPr id="3" name="Picture 2" descr="a dot"/>)"})
    EXPECT_NE(drawing.find(written), std::string::npos) << written << "\n" << drawing;
  EXPECT_EQ(summary(*read_bytes_ok(saved.bytes).workbook.sheets[0]), expected);

  // A copy of the book is changed, so the comparisons above stay valid. It gets a new shape
  // without a drawing id and a second copy of a picture whose id, 3, is already in use.
  model::Workbook changed = book.workbook;
  model::Sheet& sheet = testing::first_sheet(changed);
  model::Shape ours;
  ours.id = 40;
  sheet.shapes.push_back(ours);
  sheet.images.push_back(sheet.images[0]);
  const std::string& again = save(changed).part("xl/drawings/drawing1.xml");
  std::vector<std::string> ids;
  for (std::size_t at = again.find("<xdr:cNvPr id=\""); at != std::string::npos; at = again.find("<xdr:cNvPr id=\"", at + 1))
    ids.push_back(again.substr(at + 15, again.find('"', at + 15) - at - 15));
  std::ranges::sort(ids);
  // 3, 5 and 7 stay with the objects they were read with. The two additions take the lowest free
  // numbers from 2 on, which are 2 and 4. The shape's own id, 40, is not used as its id in the
  // drawing.
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "4", "5", "7"})) << again;
}

// Shapes without a name of their own are named by their id, so one moved in the stack keeps
// its name.
TEST(SheetRecords, UnnamedShapesAreNamedByTheirId) {
  model::Workbook workbook;
  model::Sheet& sheet = testing::first_sheet(workbook);
  // The ids are out of order on purpose: names made from the position would come out as 1, 2, 3,
  // and those made from the id as 3, 1, 2.
  for (const std::uint32_t id : {3u, 1u, 2u}) {
    model::Shape shape;
    shape.id = id;
    sheet.shapes.push_back(shape);
  }
  const std::string& drawing = save(workbook).part("xl/drawings/drawing1.xml");
  const std::size_t three = drawing.find(R"(name="Shape 3")");
  ASSERT_NE(three, std::string::npos) << drawing;
  EXPECT_LT(three, drawing.find(R"(name="Shape 1")"));
  EXPECT_LT(drawing.find(R"(name="Shape 1")"), drawing.find(R"(name="Shape 2")"));
}

TEST(SheetRecords, ShapeFormsAsRead) {
  struct Case {
    const char* xml;
    model::ShapeKind kind;
    model::Color fill;
    std::optional<float> size;
  };
  // Unknown presets and a missing geometry become rectangles. A text box mark wins over the
  // geometry. The third theme accent is colour 6, as the accents start at 4, while the placeholder
  // colour phClr gives no fill. A headEnd makes an arrow when it is the one end stated, but not
  // beside a tailEnd of "none". A size of 50 is half a point and is raised to 1.
  const Case cases[] = {
      {R"(<sp><spPr><prstGeom prst="diamond"/><solidFill><schemeClr val="accent3"/></solidFill></spPr></sp>)", model::ShapeKind::Rectangle, model::Color::theme(6, 0), std::nullopt},
      {R"(<sp><spPr/></sp>)", model::ShapeKind::Rectangle, {}, std::nullopt},
      {R"(<cxnSp><spPr><prstGeom prst="line"/><ln><tailEnd type="none"/><headEnd type="triangle"/></ln></spPr></cxnSp>)", model::ShapeKind::Line, {}, std::nullopt},
      {R"(<cxnSp><spPr><prstGeom prst="line"/><ln><headEnd type="arrow"/></ln></spPr></cxnSp>)", model::ShapeKind::Arrow, {}, std::nullopt},
      {R"(<sp><nvSpPr><cNvSpPr txBox="1"/></nvSpPr><spPr><prstGeom prst="ellipse"/><solidFill><srgbClr val="FF0000"/></solidFill></spPr></sp>)", model::ShapeKind::TextBox, model::Color::rgb(0xFF0000), std::nullopt},
      {R"(<sp><spPr><solidFill><schemeClr val="phClr"/></solidFill></spPr><txBody><p><r><rPr sz="50"/><t>x</t></r></p></txBody></sp>)", model::ShapeKind::Rectangle, {}, 1.0f},
      {R"(<sp><spPr/><txBody><p><r><rPr sz="1100"><latin typeface="+mn-lt"/></rPr><t>x</t></r></p></txBody></sp>)", model::ShapeKind::Rectangle, {}, 11.0f},
      {R"(<sp><spPr/><txBody><p><r><rPr sz="big"/><t>x</t></r></p></txBody></sp>)", model::ShapeKind::Rectangle, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto el = parse_xml(c.xml);
    ASSERT_TRUE(el);
    // Calls the shape reader on the parsed element alone, without a package or a drawing, so
    // anchors play no part here.
    const model::Shape shape = read_preset_shape(*el);
    EXPECT_EQ(shape.kind, c.kind);
    EXPECT_EQ(shape.fill, c.fill);
    // No format and a format without a size both count as "no size", so the unreadable sz="big"
    // passes in either form.
    EXPECT_EQ(shape.format ? shape.format->font_size : std::nullopt, c.size);
    // No case gives a font name. The one with a typeface names "+mn-lt", which refers to the
    // theme's font and must not be stored as if it were a real font name.
    EXPECT_FALSE(shape.format && shape.format->font);
  }
}

// The anchor forms, and what a drawing holds that is skipped: one picture that cannot be
// read costs that picture only, with a warning, never the sheet.
TEST(SheetRecords, DrawingAnchorsAndSkippedPictures) {
  const std::string png("\x89PNG-ok", 7);
  // This filler becomes the picture whose checksum is spoiled below. Its contents do not matter,
  // as the reader must reject it when unpacking.
  std::string damaged_source(2048, 'x');
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1"><c r="A1"><v>7</v></c></row></sheetData><drawing r:id="rId1"/></worksheet>)"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/drawing" Target="../drawings/d.xml"/></Relationships>)"},
      {"xl/drawings/d.xml",
       R"(<wsDr><twoCellAnchor editAs="absolute"><from><col>1</col><colOff>95250</colOff><row>-5</row><rowOff>-3</rowOff></from>)"
       R"(<to><col>0</col><row>0</row></to><pic><nvPicPr><cNvPr descr="left of its start"/></nvPicPr><blipFill><blip r:embed="rPng"/></blipFill></pic></twoCellAnchor>)"
       R"(<oneCellAnchor><from><col>20000</col><row>2</row><colOff>12.5</colOff></from><pic><blipFill><blip r:embed="rBad"/></blipFill></pic></oneCellAnchor>)"
       R"(<oneCellAnchor><from><col>3</col><row>3</row></from><ext cx="952500" cy="190500"/><pic><blipFill><blip r:embed="rPng"/></blipFill></pic>)"
       R"(<pic><blipFill><blip r:embed="rLink"/></blipFill></pic><pic><blipFill><blip r:embed="rGone"/></blipFill></pic><sp><spPr/></sp></oneCellAnchor>)"
       R"(<absoluteAnchor><pos x="0" y="0"/><pic><blipFill><blip r:embed="rJpg"/></blipFill></pic></absoluteAnchor>)"
       R"(<twoCellAnchor><pic><blipFill><blip r:embed="rPng"/></blipFill></pic></twoCellAnchor></wsDr>)"},
      {"xl/drawings/_rels/d.xml.rels",
       R"(<Relationships><Relationship Id="rPng" Type="x/image" Target="../media/p.png"/>)"
       R"(<Relationship Id="rBad" Type="x/image" Target="../media/bad.png"/>)"
       R"(<Relationship Id="rJpg" Type="x/image" Target="../media/P.JPG"/>)"
       R"(<Relationship Id="rGone" Type="x/image" Target="../media/gone.png"/>)"
       R"(<Relationship Id="rLink" Type="x/image" Target="http://example.com/a.png" TargetMode="External"/></Relationships>)"},
      {"xl/media/p.png", png},
      {"xl/media/P.JPG", "\xFF\xD8-jpg"},
      {"xl/media/bad.png", damaged_source}};
  std::string zip = make_zip(entries);
  // The damaged picture: its stored checksum no longer matches.
  const std::size_t central = testing::central_record(zip, 8);
  // The checksum is at offset 16 of a central directory record. Flipping some bits of its first
  // byte is enough for a mismatch, while the data itself stays as it was.
  zip[central + 16] = static_cast<char>(zip[central + 16] ^ 0x55);
  const ImportedWorkbook book = read_bytes_ok(zip);
  const model::Sheet& sheet = *book.workbook.sheets[0];
  EXPECT_EQ(sheet.value_at(0, 0), core::Value::number(7));
  // Three pictures are left: the one in the first anchor, the good one at D4 and the absolute one.
  // Skipped are the damaged, the linked and the missing picture, and the last anchor, which does
  // not say where it starts.
  ASSERT_EQ(sheet.images.size(), 3u);
  // 95250 EMU are 10 pixels. The negative row and offset are raised to 0, and because the end cell
  // lies left of the start the width is 0 rather than negative.
  EXPECT_EQ(sheet.images[0].anchor, (model::Anchor{cell("B1"), 10, 0, 0, 0, model::AnchorMode::Absolute}));
  EXPECT_EQ(sheet.images[0].alt, "left of its start");
  EXPECT_EQ(sheet.images[0].data, bytes_of(png));
  // An anchor with one cell gives its size directly, here 952500 by 190500 EMU, or 100 by 20
  // pixels. It moves with its cell and does not stretch.
  EXPECT_EQ(sheet.images[1].anchor, (model::Anchor{cell("D4"), 0, 0, 100, 20, model::AnchorMode::MoveOnly}));
  EXPECT_EQ(sheet.images[2].anchor, (model::Anchor{cell("A1"), 0, 0, 0, 0, model::AnchorMode::Absolute}));
  EXPECT_EQ(sheet.images[2].mime, "image/jpeg");
  // The ids rise in the order of reading, so they can serve as the stacking order as well as a
  // key.
  EXPECT_LT(sheet.images[0].id, sheet.images[1].id);
  EXPECT_TRUE(warned(book.warnings, "a linked (not embedded) picture was skipped"));
  EXPECT_TRUE(warned(book.warnings, "missing picture xl/media/gone.png"));
  ASSERT_EQ(sheet.shapes.size(), 1u);
  // The shape stands in the same anchor as the picture at D4. Every object of an anchor gets its
  // position, even after pictures in between were skipped.
  EXPECT_EQ(sheet.shapes[0].anchor, sheet.images[1].anchor);
  // Only the beginning is compared, because the rest of the warning is the reason given by the
  // unpacking code.
  const bool damage_said = std::any_of(book.warnings.begin(), book.warnings.end(), [](const std::string& w) {
    return w.starts_with("picture xl/media/bad.png was skipped: ");
  });
  EXPECT_TRUE(damage_said) << ::testing::PrintToString(book.warnings);
}

// Pictures share one budget per workbook: past it they are skipped, said once, and the
// workbook still opens.
TEST(SheetRecords, PicturesPastTheWorkbookBudgetAreSkipped) {
  // Two pictures make 100 MiB and fit into the 128 MiB. The third would bring the total to 150 and
  // is the one skipped.
  constexpr std::size_t kPicture = 50u << 20;  // three make 150 MiB
  testing::Entries entries = {
      {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData/><drawing r:id="rId1"/></worksheet>)"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="x/drawing" Target="../drawings/d.xml"/></Relationships>)"}};
  std::string anchors, rels;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    anchors += R"(<oneCellAnchor><from><col>0</col><row>)" + n + R"(</row></from><pic><blipFill><blip r:embed="r)" + n + R"("/></blipFill></pic></oneCellAnchor>)";
    rels += R"(<Relationship Id="r)" + n + R"(" Type="x/image" Target="../media/big)" + n + R"(.png"/>)";
  }
  entries.emplace_back("xl/drawings/d.xml", "<wsDr>" + anchors + "</wsDr>");
  entries.emplace_back("xl/drawings/_rels/d.xml.rels", "<Relationships>" + rels + "</Relationships>");
  // The pictures are zeros that are already compressed, so the test file stays small although it
  // unpacks to 150 MiB.
  const std::string zeros = testing::deflated_zeros(kPicture);
  const std::string zero_block(kPicture, '\0');
  // The checksum in a zip is that of the unpacked data, so it is worked out from a full block of
  // zeros and not from the compressed bytes.
  const auto crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(zero_block.data()), zero_block.size()));
  for (int i = 0; i < 3; ++i) entries.emplace_back("xl/media/big" + std::to_string(i) + ".png", zeros);
  // The entries are stored as they are, as compressing the pictures a second time would spoil
  // them. The headers of the three pictures are corrected afterwards to say that the data is
  // compressed.
  std::string zip = make_zip(entries, ZipWriter::Method::Stored);
  // Entries 6 to 8 are the pictures, after the six parts before them. Each needs the method, the
  // unpacked size and the checksum changed, or the reader would refuse it as damaged before the
  // budget matters.
  for (std::size_t index = 6; index < 9; ++index) {
    testing::mark_deflated(zip, index);
    testing::declare_size(zip, index, kPicture);
    const std::size_t central = testing::central_record(zip, index);
    testing::put32_at(zip, central + 16, crc);
    // Offset 42 of the central record holds the position of the local header, lowest byte first.
    // The bytes go through uint8_t because a plain char may be negative and would fill the upper
    // bits. The local header has its own copy of the checksum, at offset 14.
    const std::uint32_t local = static_cast<std::uint8_t>(zip[central + 42]) | static_cast<std::uint8_t>(zip[central + 43]) << 8 |
                                static_cast<std::uint8_t>(zip[central + 44]) << 16 |
                                static_cast<std::uint32_t>(static_cast<std::uint8_t>(zip[central + 45])) << 24;
    testing::put32_at(zip, local + 14, crc);
  }
  const ImportedWorkbook book = read_bytes_ok(zip);
  EXPECT_EQ(book.workbook.sheets[0]->images.size(), 2u);
  EXPECT_TRUE(warned(book.warnings, "pictures past 128 MiB in total were skipped")) << ::testing::PrintToString(book.warnings);
}

TEST(SheetRecords, SparklinesBothWays) {
  const ImportedWorkbook read = read_bytes_ok(book_with_records(
      R"(<extLst><ext uri="{05C60535-1F16-4fd2-B633-F4F36F0B64E0}"><x14:sparklineGroups>)"
      R"(<x14:sparklineGroup type="stacked" markers="1"><x14:colorSeries rgb="FF00B050"/><x14:sparklines>)"
      R"(<x14:sparkline><xm:f>S!A1:E1</xm:f><xm:sqref>F1</xm:sqref></x14:sparkline>)"
      R"(<x14:sparkline><xm:f>S!A2:E2</xm:f><xm:sqref>F2:F3</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>)"
      R"(<x14:sparklineGroup><x14:sparklines><x14:sparkline><xm:sqref>G1</xm:sqref></x14:sparkline></x14:sparklines>)"
      R"(</x14:sparklineGroup></x14:sparklineGroups></ext></extLst>)"));
  // "stacked" in the file is WinLoss in the model. The sheet's own name is removed from the
  // source, so S!A1:E1 becomes A1:E1. The sparkline on F2:F3 is dropped because its place is not a
  // single cell, and the one on G1 without a source is kept with an empty one.
  const std::vector<model::Sparkline> expected = {
      {cell("F1"), "A1:E1", model::SparklineKind::WinLoss, model::Color::rgb(0x00B050), true},
      {cell("G1"), "", model::SparklineKind::Line, {}, false}};
  EXPECT_EQ(read.workbook.sheets[0]->sparklines, expected);

  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  // The blank in the name means that it has to be quoted in references, so the writer must turn
  // B2:F2 into 'My Data'!B2:F2.
  sheet.name = "My Data";
  // The sources come in three forms: without a sheet, with the sparkline's own sheet, and with
  // another sheet. The first has no colour and is written in the default, FF376092.
  sheet.sparklines = {{cell("G2"), "B2:F2", model::SparklineKind::Line, {}, false},
                      {cell("G3"), "'My Data'!B3:F3", model::SparklineKind::Column, model::Color::rgb(0x112233), true},
                      {cell("G4"), "Other!B4:F4", model::SparklineKind::Line, {}, false}};
  const testing::SavedPackage saved = save(workbook);
  EXPECT_TRUE(saved.warnings.empty());
  const std::string& part = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_NE(part.find(R"(<x14:colorSeries rgb="FF376092"/><x14:sparklines><x14:sparkline><xm:f>'My Data'!B2:F2</xm:f><xm:sqref>G2</xm:sqref>)"),
            std::string::npos);
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  // The file names the sheet of every source; one on the sparkline's own sheet reads back plain.
  const std::vector<model::Sparkline>& lines = back.workbook.sheets[0]->sparklines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].source, "B2:F2");
  // The quoted name of its own sheet is gone after reading, so the first two sources end up in the
  // same plain form. The third keeps "Other!" because it points to another sheet.
  EXPECT_EQ(lines[1], (model::Sparkline{cell("G3"), "B3:F3", model::SparklineKind::Column, model::Color::rgb(0x112233), true}));
  EXPECT_EQ(lines[2].source, "Other!B4:F4");
}

TEST(SheetRecords, WorkbookStructurePasswordComesBack) {
  model::Workbook workbook;
  workbook.protected_structure = true;
  // The workbook's password hash has the same form as that of a sheet and is also written as four
  // digits, so 0x0C0F gives "0C0F" with the leading zero.
  workbook.structure_password = model::PasswordHash{model::PasswordHash::Legacy{0x0C0F}};
  const testing::SavedPackage saved = save(workbook);
  EXPECT_NE(saved.part("xl/workbook.xml").find(R"(workbookPassword="0C0F")"), std::string::npos);
  const ImportedWorkbook back = read_bytes_ok(saved.bytes);
  EXPECT_TRUE(back.workbook.protected_structure);
  // The whole PasswordHash is compared, so its kind must come back as well as its number.
  EXPECT_EQ(back.workbook.structure_password, workbook.structure_password);
  EXPECT_TRUE(back.warnings.empty());
}

}  // namespace
}  // namespace tabulon::xlsx
