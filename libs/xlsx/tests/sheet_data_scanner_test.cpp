// The sheet-data scan against the general XML reader: cell by cell the same sheet for what it
// reads, and what it does not read left whole to the general reader, directly and through a
// workbook read in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "workbook/read_context.hpp"
#include "workbook/sheet_data_scanner.hpp"
#include "workbook/sheet_rows.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

// Each case here is a stretch of raw row markup with the outcome expected of the scan, and two
// tests run over the same table. One hands the markup straight to two readers that share a context
// but fill their own sheets, then compares cells, warnings and counters. The other splices it
// between two bands of ordinary rows in a full workbook and compares several read settings with
// one reference read. A case marked as not scanned is checked only for its outcome in the first
// test, so its cells are covered by the second alone.
struct ScanCase {
  const char* name;
  // The second test puts rows 1 to 64 before these and 129 to 192 after them, so a case has to
  // stay within 65 to 128 to keep the row numbers rising.
  std::string rows;  // rows from 65 on, a band start
  bool scanned;      // whether the scan reads them itself
};

// The table is built on the first call and shared by both tests. A new case should end in `</row>`
// or `/>` unless it is meant to end the sheet data, because the second test decides by that ending
// whether more rows follow.
const std::vector<ScanCase>& cases() {
  static const std::vector<ScanCase> kCases = {
      {"numbers, styles and white space",
       "<row r=\"65\">\n  <c r=\"A65\" s=\"1\"><v>1.5</v></c>\r\n\t<c r=\"B65\"><v> -2e3 </v></c></row>", true},
      {"missing r on cells and rows",
       "<row r=\"65\"><c><v>1</v></c><c><v>2</v></c><c r=\"E65\"><v>3</v></c><c><v>4</v></c></row>"
       "<row><c><v>5</v></c></row><row spans=\"1:2\"><c><v>6</v></c></row>",
       true},
      {"references in values and formulas",
       "<row r=\"65\"><c r=\"A65\" t=\"str\"><f>\"a&amp;b\"&amp;\"&#x43;&#68;\"</f><v>a&amp;bCD</v></c>"
       "<c r=\"B65\" t=\"str\"><v>&lt;&unknown;&gt; &amp x</v></c><c r=\"C65\" t=\"str\"><v>one\r\ntwo\rthree</v></c>"
       "<c r=\"D65\"><f>IF(A65&gt;1,&quot;y&quot;,&apos;S&apos;!A1)</f></c></row>",
       true},
      {"text past ASCII and escapes",
       "<row r=\"65\"><c r=\"A65\" t=\"str\"><v>caf\xC3\xA9 \xE2\x82\xAC _x0041_</v></c></row>", true},
      {"rich inline strings",
       "<row r=\"65\"><c r=\"A65\" t=\"inlineStr\"><is><r><rPr><b/><sz val=\"12\"/></rPr><t>bo</t></r>"
       "<r><t xml:space=\"preserve\"> ld &amp; more</t></r></is></c><c r=\"B65\" t=\"inlineStr\"><is><t>plain</t></is></c>"
       "<c r=\"C65\" t=\"inlineStr\"><is/></c><c r=\"D65\"><is><t>not inline</t></is><v>7</v></c></row>",
       true},
      {"empty values and empty cells",
       "<row r=\"65\"><c r=\"A65\"><v/></c><c r=\"B65\"><v></v></c><c r=\"C65\" s=\"2\"/><c r=\"D65\" t=\"s\"><v/></c>"
       "<c r=\"E65\" t=\"str\"><v/></c><c r=\"F65\" t=\"b\"><v></v></c></row>",
       true},
      {"errors, booleans and ISO dates",
       "<row r=\"65\"><c r=\"A65\" t=\"e\"><v>#DIV/0!</v></c><c r=\"B65\" t=\"e\"><v>#N/A</v></c>"
       "<c r=\"C65\" t=\"e\"><v>#BOGUS</v></c><c r=\"D65\" t=\"b\"><v>1</v></c><c r=\"E65\" t=\"b\"><v>0</v></c>"
       "<c r=\"F65\" t=\"d\"><v>2024-03-01T12:00:00</v></c><c r=\"G65\" t=\"d\"><v>2024-13-45</v></c>"
       "<c r=\"H65\" t=\"d\"><v>1899-12-30</v></c><c r=\"I65\"><v>not a number</v></c></row>",
       true},
      {"shared formula masters and children",
       "<row r=\"65\"><c r=\"A65\"><f t=\"shared\" ref=\"A65:A67\" si=\"0\">B65+1</f><v>1</v></c>"
       "<c r=\"B65\"><f t=\"shared\" ref=\"B65:C65\" si=\"1\">$D$1*2</f></c><c r=\"C65\"><f t=\"shared\" si=\"1\"/></c></row>"
       "<row r=\"66\"><c r=\"A66\"><f t=\"shared\" si=\"0\"/><v>2</v></c><c r=\"B66\"><f t=\"shared\" si=\"7\"/><v>9</v></c></row>"
       "<row r=\"67\"><c r=\"A67\"><f t='shared' si='0'></f></c></row>",
       true},
      {"array formulas and repeated formulas",
       "<row r=\"65\"><c r=\"A65\"><f t=\"array\" ref=\"A65:A66\">B65:B66*2</f><v>2</v></c><c r=\"C65\"><f>SUM(D65:E65)</f></c>"
       "<c r=\"F65\" cm=\"1\"><f>SEQUENCE(2)</f></c></row>"
       "<row r=\"66\"><c r=\"A66\"><v>4</v></c><c r=\"C66\"><f>SUM(D66:E66)</f></c></row>"
       "<row r=\"67\"><c r=\"C67\"><f>SUM(D67:E67)</f></c></row>",
       true},
      {"row settings and prefixed attributes",
       "<row r=\"65\" ht=\"30\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"2\" x14ac:dyDescent=\"0.25\" "
       "xmlns:x14ac=\"urn:x\"><c r=\"A65\" x14ac:foo=\"1\"><v>1</v></c></row><row r=\"66\" ht=\"20\" s=\"1\" "
       "customFormat=\"1\"/>",
       true},
      {"cells past the grid and unreadable references",
       "<row r=\"65\"><c r=\"XFE65\"><v>1</v></c><c r=\"1A\"><v>2</v></c><c><v>3</v></c><c r=\"B65\"><v>4</v></c></row>"
       "<row r=\"0\"><c><v>5</v></c></row>",
       true},
      {"references and numbers in their other spellings",
       "<row r=\"65\"><c r=\"a65\"><v>1</v></c><c r=\"$C$65\"><v>-0</v></c><c r=\"D065\"><v>007</v></c>"
       "<c r=\"AAAA65\"><v>1</v></c><c r=\"E10000000\"><v>1</v></c><c r=\"F1048577\"><v>2</v></c>"
       "<c r=\"XFD65\" s=\"1\" t=\"n\"><v>123456789012345</v></c><c r=\"H65\"><f>G65</f><v>5</v></c>"
       "<c r=\"I65\" s=\"2\"/><c r=\"J65\"><v>-12.50</v></c><c r=\"K65\"><v>1e3</v></c>"
       "<c  r=\"L65\"><v>3</v></c><c r=\"M65\" ><v>4</v></c><c r=\"N65\"><v>5</v> </c></row>",
       true},
      {"repeated attributes",
       "<row r=\"65\"><c r=\"A65\" r=\"B65\" t=\"b\" t=\"e\"><v>1</v></c></row>", true},
      {"a value in CDATA", "<row r=\"65\"><c r=\"A65\"><v><![CDATA[12]]></v></c></row>", false},
      {"a comment in a cell", "<row r=\"65\"><c r=\"A65\"><!-- n --><v>12</v></c></row>", false},
      {"prefixed elements",
       "<x:row r=\"65\" xmlns:x=\"urn:x\"><x:c r=\"A65\"><x:v>1</x:v></x:c></x:row>", false},
      {"a prefixed cell in a plain row", "<row r=\"65\"><x:c r=\"A65\"><x:v>1</x:v></x:c></row>", false},
      {"a reference in an attribute", "<row r=\"65\"><c r=\"A65\" s=\"&#49;\"><v>1</v></c></row>", false},
      {"a line end in an attribute", "<row r=\"65\"><c r=\"A65\" t=\"s\ntr\"><v>1</v></c></row>", false},
      {"markup in an attribute", "<row r=\"65\"><c r=\"A65\" s=\"<!-- 1 -->\"><v>1</v></c></row>", false},
      {"the end of the sheet data in an attribute", "<row r=\"65\"><c r=\"A65\" t=\"</sheetData>\"><v>1</v></c></row>", false},
      {"text directly in a cell", "<row r=\"65\"><c r=\"A65\">junk<v>1</v></c></row>", false},
      {"a second value", "<row r=\"65\"><c r=\"A65\"><v>1</v><v>2</v></c></row>", false},
      {"another element in a cell", "<row r=\"65\"><c r=\"A65\"><v>1</v><extLst/></c></row>", false},
      {"another element in a row", "<row r=\"65\"><c r=\"A65\"><v>1</v></c><x/></row>", false},
      {"a mismatched end tag", "<row r=\"65\"><c r=\"A65\"><v>1</c></row>", false},
      {"a row cut off", "<row r=\"65\"><c r=\"A65\"><v>1</v></c>", false},
      {"an unquoted attribute", "<row r=65><c r=\"A65\"><v>1</v></c></row>", false},
  };
  return kCases;
}

// What one reader produces. The reader is given the sheet at construction and the warnings through
// `warn_into`, so an object of this type must outlive its reader.
struct ScanRead {
  model::Sheet sheet;
  std::vector<std::string> warnings;
  std::uint64_t rows_seen = 0, dropped = 0;
};

// Walks only the cells of `a` and looks each one up in `b`. That is enough because the sizes are
// compared first: with equal counts, a cell found only in `b` means some cell of `a` is missing
// there.
void expect_same_cells(const model::Sheet& a, const model::Sheet& b) {
  EXPECT_EQ(a.cells.size(), b.cells.size());
  EXPECT_EQ(a.rows, b.rows);
  for (auto entry : a.cells.iter()) {
    SCOPED_TRACE((core::CellRef{entry.row, entry.col}.to_a1()));
    const std::optional<model::Cell> other = b.cells.get(entry.row, entry.col);
    // Fatal because the lines below dereference `other`. It leaves this helper only, so the
    // calling test goes on to its next checks.
    ASSERT_TRUE(other);
    EXPECT_EQ(entry.cell.value, other->value);
    EXPECT_EQ(entry.cell.style, other->style);
    // Presence is compared before content, so a formula on one side only is reported here and the
    // block below never follows a null pointer.
    EXPECT_EQ(entry.cell.formula != nullptr, other->formula != nullptr);
    if (entry.cell.formula && other->formula) {
      EXPECT_EQ(entry.cell.formula->text, other->formula->text);
      // Equal text does not make equal formulas: one entered as an array and a plain one can read
      // the same, so these members are compared as well.
      EXPECT_EQ(entry.cell.formula->legacy, other->formula->legacy);
      EXPECT_EQ(entry.cell.formula->dynamic_form, other->formula->dynamic_form);
      EXPECT_EQ(entry.cell.formula->array, other->formula->array);
    }
    EXPECT_EQ(entry.cell.rich != nullptr, other->rich != nullptr);
    if (entry.cell.rich && other->rich) {
      // Compares the runs themselves, not the pointers, since each read builds its own objects.
      EXPECT_TRUE(*entry.cell.rich == *other->rich);
    }
  }
}

TEST(SheetDataScanner, ReadsAsTheGeneralReaderOrLeavesTheRowsToIt) {
  auto package = open_package(testing::make_zip({{"x.xml", "<x/>"}}));
  ASSERT_TRUE(package);
  for (const ScanCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new context for each case keeps anything a read leaves in it away from the next case.
    WorkbookReadContext ctx(*package);
    // Each index maps to itself. The highest style the rows name is `s="2"`, so three entries
    // cover them; a case with a higher number would fall outside the map.
    ctx.style_map = {0, 1, 2};
    ScanRead scanned, general;
    SheetReader scan_reader(ctx, scanned.sheet), general_reader(ctx, general.sheet);
    scan_reader.warn_into(scanned.warnings);
    general_reader.warn_into(general.warnings);
    const SheetScan got = scan_sheet_rows(c.rows, scan_reader);
    EXPECT_EQ(got, c.scanned ? SheetScan::Read : SheetScan::Unread);
    // The general reader gets the same bytes, row by row. This also runs for cases the scan
    // refuses, where the markup may be broken, so `root` is not checked until those have been
    // skipped.
    auto root = parse_xml_fragment(
        c.rows, kRowElement, [&](XmlElement&& row) { return general_reader.read_row(row); },
        [&](const XmlElement& child) { return general_reader.keep_row_child(child); });
    if (got != SheetScan::Read) continue;
    ASSERT_TRUE(root);
    // Two empty sheets would compare equal and prove nothing. Rows count too, so a case holding
    // only row settings would pass.
    EXPECT_GT(general.sheet.cells.size() + general.sheet.rows.size(), 0u);
    expect_same_cells(scanned.sheet, general.sheet);
    EXPECT_EQ(scanned.warnings, general.warnings);
    // Equal sheets and warnings do not prove equal counts, so both counters are compared
    // separately.
    EXPECT_EQ(scan_reader.rows_seen(), general_reader.rows_seen());
    EXPECT_EQ(scan_reader.dropped(), general_reader.dropped());
  }
}

// Through a whole read: a band of plain rows, the case's rows, another band of plain rows, read
// in pieces (scanned, or left to the general reader) and in one pass.
TEST(SheetDataScanner, PiecesGiveWhatOnePassGives) {
  std::string before, after;
  // Row 3, for example, holds the number 3 in A3 and the formula `A3*2` in B3.
  for (int r = 1; r <= 64; ++r)
    before += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
              "</v></c><c r=\"B" + std::to_string(r) + "\"><f>A" + std::to_string(r) + "*2</f></c></row>";
  // Every row here has a shared formula child with index 0 but no master. Only the shared formula
  // case supplies one, at A65, so there a piece holding these rows depends on a master from
  // earlier in the sheet; in the other cases the child has none.
  for (int r = 129; r <= 192; ++r)
    after += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"str\"><v>t" +
             std::to_string(r) + "</v></c><c r=\"C" + std::to_string(r) + "\"><f t=\"shared\" si=\"0\"/></c></row>";
  for (const ScanCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // A case row cut off would swallow the band after it: it ends the data instead.
    const std::string tail = c.rows.ends_with("</row>") || c.rows.ends_with("/>") ? after : "";
    // The prefixed case ends in `</x:row>`, which matches neither ending tested above, so its data
    // also stops without the later band.
    const std::string sheet = "<worksheet xmlns=\"urn:main\"><sheetData>" + before + c.rows + tail +
                              "</sheetData></worksheet>";
    const std::string bytes = testing::make_zip(
        {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
         {"xl/worksheets/sheet1.xml", sheet},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"}});
    // One pass while inflated builds each row's tree of elements: what the scan must match,
    // in pieces and as the one piece a single thread reads a held part in.
    auto whole = read_xlsx(bytes, {.threads = 1, .stream_bytes = 0});
    // A piece size of one byte is smaller than any row, so the first two settings ask for the
    // finest cutting, on four threads. The third differs from the reference read only in leaving
    // `stream_bytes` at its default.
    for (const ReadOptions& options :
         {ReadOptions{.piece_bytes = 1, .threads = 4}, ReadOptions{.piece_bytes = 1, .threads = 4, .stream_bytes = 0},
          ReadOptions{.threads = 1}}) {
      auto cut = read_xlsx(bytes, options);
      // Damaged rows may make a read fail, which is accepted as long as both reads fail alike.
      // Only then is it right to skip the comparison, as there is no workbook to look into.
      ASSERT_EQ(whole.has_value(), cut.has_value());
      if (!whole) continue;
      expect_same_cells(*whole->workbook.sheets[0], *cut->workbook.sheets[0]);
      // The vectors are compared in order, so warnings from pieces read on several threads must
      // come out in the sequence one pass gives.
      EXPECT_EQ(whole->warnings, cut->warnings);
    }
  }
}

}  // namespace
}  // namespace tabulon::xlsx
