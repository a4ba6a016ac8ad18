// The OpenDocument reader: cell values and their formats, text gathering, repeats and spans
// against the grid and the import limits, the strict XML it reads, and the package checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "ods/ods_content.hpp"
#include "ods/ods_names.hpp"
#include "ods/ods_values.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/xlsx/ods_reader.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using namespace testing;

// Builds OpenDocument contents as strings, from cells up to rows, tables, a document and a zip
// package, and reads them back as workbooks. The shorter tests state the expected cells, merges,
// notices or error text outright. The long ones turn a read into text with workbook_dump or
// read_outcome and compare it with another read of the same bytes made with other slices, threads
// or packaging, so they prove that the reading paths agree, not that the shared result is right.
// Randomly made contents come from OdsContentMaker, whose one generator also picks the slice
// sizes, so the order of calls on it decides what is tested.
constexpr std::string_view kMime = "application/vnd.oasis.opendocument.spreadsheet";

// The body goes in as raw XML and must be well formed unless a fault is wanted. Fragments may use
// just the four prefixes bound here: office, table, text and calcext.
std::string ods_document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
         "<office:body><office:spreadsheet>" +
         body + "</office:spreadsheet></office:body></office:document-content>";
}

// The name is placed in the attribute as it is, so a caller escapes it where XML needs that. An
// empty name still writes the attribute, with an empty value, which the sheet name test relies on.
std::string ods_table(const std::string& rows, const std::string& name = "Data") {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The order is part of the contract: mimetype is entry 0, content.xml entry 1, and further entries
// follow. The CRC test finds content.xml's directory record by that index.
std::string ods_file(const std::string& content, const Entries& more = {}) {
  Entries entries = {{"mimetype", std::string(kMime)}, {"content.xml", content}};
  for (const auto& entry : more) entries.push_back(entry);
  return make_zip(entries);
}

// Goes through the whole package path, zip included, with the rows in a single sheet named Data.
XlsxResult<ImportedWorkbook> read_rows(const std::string& rows) { return read_ods(ods_file(ods_document(ods_table(rows)))); }

// The attributes are joined straight to the tag name, so a non-empty list must begin with a space.
// The text is raw XML too and may hold elements or references.
std::string text_cell(const std::string& text, const std::string& attrs = "") {
  return "<table:table-cell" + attrs + "><text:p>" + text + "</text:p></table:table-cell>";
}

TEST(OdsValues, TypesAndFormats) {
  struct Case {
    const char* name;
    OdsCellInput input;
    core::Value value;
    std::string_view format;  // "General" for style 0
    // True means exactly one warning is expected, false means none.
    bool notice = false;
  };
  // The expected serials come from the core date function, so these cases check how the reader
  // parses a date and not the serial arithmetic itself.
  const double feb29 = *core::date_to_serial(false, 2024, 2, 29);
  const double jan15 = *core::date_to_serial(false, 2024, 1, 15);
  // A value that cannot be read never becomes a number here: the cell keeps its shown text, or the
  // raw value when nothing is shown, or a bracketed placeholder when there is neither, with the
  // General format and a notice. So 2023-02-29 shown as 29.02.23 keeps "29.02.23", while
  // 1899-12-31 with no shown text keeps its raw form. For the good date and time, 13:45:30.5 is
  // 13*3600 + 45*60 + 30.5 = 49530.5 seconds, divided by the 86400 of a day; PT36H is 1.5 days by
  // the same rule.
  const Case cases[] = {
      {"percentage", {"percentage", "0.125", "12.50%", 1, false}, core::Value::number(0.125), "0.00%"},
      {"currency", {"currency", "12.5", "", 1, false}, core::Value::number(12.5), "General"},
      {"leap day", {"date", "2024-02-29", "", 1, false}, core::Value::number(feb29), "yyyy-mm-dd"},
      {"no leap day", {"date", "2023-02-29", "29.02.23", 1, false}, core::Value::text_from_str("29.02.23"), "General", true},
      {"date before 1900", {"date", "1899-12-31", "", 0, false}, core::Value::text_from_str("1899-12-31"), "General", true},
      {"short month", {"date", "2024-1-05", "", 0, false}, core::Value::text_from_str("2024-1-05"), "General", true},
      {"hour 24", {"date", "2024-01-15T24:00:00", "", 0, false}, core::Value::text_from_str("2024-01-15T24:00:00"),
       "General", true},
      {"date and time", {"date", "2024-01-15T13:45:30.5", "", 0, false},
       core::Value::number(jan15 + 49'530.5 / 86'400), "yyyy-mm-dd hh:mm:ss.000"},
      {"zone", {"date", "2024-01-15T13:45:30Z", "", 0, false}, core::Value::text_from_str("2024-01-15T13:45:30Z"),
       "General", true},
      {"duration", {"time", "PT36H", "36:00:00", 1, false}, core::Value::number(1.5), "[h]:mm:ss.000"},
      {"negative duration", {"time", "-PT1H", "", 0, false}, core::Value::number(-1.0 / 24), "[h]:mm:ss.000"},
      {"a day", {"time", "P1D", "", 0, false}, core::Value::number(1), "[h]:mm:ss.000"},
      {"years", {"time", "P1Y", "", 0, false}, core::Value::text_from_str("P1Y"), "General", true},
      {"empty time part", {"time", "P1DT", "", 0, false}, core::Value::text_from_str("P1DT"), "General", true},
      {"bare seconds point", {"time", "PT1.S", "", 0, false}, core::Value::text_from_str("PT1.S"), "General", true},
      {"boolean", {"boolean", "true", "TRUE", 1, false}, core::Value::boolean(true), "General"},
      {"boolean upper case", {"boolean", "TRUE", "TRUE", 1, false}, core::Value::text_from_str("TRUE"), "General", true},
      {"error text", {"error", "0", "#N/A", 1, true}, core::Value::text_from_str("#N/A"), "General", true},
      {"error raw value", {"error", "0", "", 0, true}, core::Value::text_from_str("0"), "General", true},
      {"formula without a result", {"float", std::nullopt, "", 0, true},
       core::Value::text_from_str("[Unavailable ODS formula result]"), "General", true},
      {"unknown type", {"thing", std::nullopt, "", 0, false}, core::Value::text_from_str("[Unsupported ODS value]"),
       "General", true},
      {"untyped text", {std::nullopt, std::nullopt, "hello", 1, false}, core::Value::text_from_str("hello"), "General"},
      {"untyped empty", {std::nullopt, std::nullopt, "", 0, false}, core::Value(), "General"},
      {"empty string", {"string", std::nullopt, "", 0, false}, core::Value::text_from_str(""), "General"},
      {"void formula", {"void", std::nullopt, "", 0, true}, core::Value::text_from_str("[Unavailable ODS formula result]"),
       "General", true},
      {"float with spaces", {"float", " 1", "1", 1, false}, core::Value::text_from_str("1"), "General", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Formats, styles and warnings are new for each case, so a style or notice made by one case
    // cannot satisfy the next.
    OdsFormatStyles formats;
    model::StyleTable styles = model::StyleTable::with_defaults();
    std::vector<std::string> warnings;
    const OdsCellValue got = ods_cell_value(c.input, formats, styles, warnings);
    // Times are fractions of a day, so numbers get a tolerance; 1e-9 of a day is under a tenth of
    // a millisecond. The kind is asserted first, because as_number is meaningful for numbers only.
    if (c.value.is_number()) {
      ASSERT_TRUE(got.value.is_number());
      EXPECT_NEAR(got.value.as_number(), c.value.as_number(), 1e-9);
    } else {
      EXPECT_EQ(got.value, c.value);
    }
    EXPECT_EQ(styles.get(got.style).number_format(), c.format);
    EXPECT_EQ(warnings.size(), c.notice ? 1u : 0u);
  }
}

// A number's value is the double nearest its decimal text, whether it is read by the short
// path for up to 15 digits or the general one.
TEST(OdsValues, NumbersAreTheNearestDouble) {
  // The list mixes texts of up to 15 digits with longer ones, and adds leading zeros, a bare point
  // at either end, a sign and an exponent. 9007199254740993 is 2^53 + 1, which no double holds: it
  // lies midway between two doubles and rounds to the even one, 9007199254740992.
  const char* const texts[] = {"0.3", "0.1", "2.675", "1.005", "123456789012.345", "999999999999999",
                               "0.000000000000007", "5.", ".5", "007.250", "+4.35", "9007199254740993",
                               "0.30000000000000004", "1e-7", "-0.7", "12345.678901234567"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // std::from_chars does not accept a leading plus sign, though the reader does, so the sign is
    // skipped for the reference value alone.
    const std::string_view digits = text[0] == '+' ? text + 1 : text;
    double nearest = 0;
    ASSERT_EQ(std::from_chars(digits.data(), digits.data() + digits.size(), nearest).ec, std::errc());
    OdsFormatStyles formats;
    model::StyleTable styles = model::StyleTable::with_defaults();
    std::vector<std::string> warnings;
    const OdsCellValue got = ods_cell_value({"float", text, "", 1, false}, formats, styles, warnings);
    ASSERT_TRUE(got.value.is_number());
    // Equality is exact on purpose, since a result one step away from the nearest double is what
    // this test must catch.
    EXPECT_EQ(got.value.as_number(), nearest);
    EXPECT_TRUE(warnings.empty());
  }
}

TEST(OdsImport, ValuesMergesAndTheNoticeOnce) {
  // Row 1 holds two percentages and two impossible dates. Row 2 starts a merge of two by two, and
  // row 3 puts a normal cell with text under that merge. Row 4 gives a string value that differs
  // from its paragraph, to show that the attribute wins.
  const std::string rows =
      "<table:table-row>" + text_cell("12.5 %", " office:value-type=\"percentage\" office:value=\"0.125\"") +
      text_cell("x", " office:value-type=\"percentage\" office:value=\"0.5\"") +
      text_cell("29.02.23", " office:value-type=\"date\" office:date-value=\"2023-02-29\"") +
      text_cell("30.02.23", " office:value-type=\"date\" office:date-value=\"2023-02-30\"") +
      "</table:table-row>"
      "<table:table-row>" +
      text_cell("m", " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"") +
      "<table:covered-table-cell/></table:table-row>"
      "<table:table-row><table:covered-table-cell/>" +
      text_cell("inside") + "</table:table-row>" + "<table:table-row>" +
      text_cell("shown", " office:value-type=\"string\" office:string-value=\"a&amp;b&#x20AC;\"") + "</table:table-row>";
  auto read = read_rows(rows);
  ASSERT_TRUE(read) << read.error().message;
  const model::Workbook& book = read->workbook;
  const model::Sheet& sheet = *book.sheets[0];
  EXPECT_EQ(sheet.name, "Data");
  const auto a1 = sheet.cells.get(0, 0), b1 = sheet.cells.get(0, 1);
  EXPECT_EQ(a1->value, core::Value::number(0.125));
  EXPECT_EQ(book.styles.get(a1->style).number_format(), "0.00%");
  // Both percentages must point at one style, so a format is made once and then reused.
  EXPECT_EQ(b1->style, a1->style);
  EXPECT_EQ(sheet.cells.get(0, 2)->value, core::Value::text_from_str("29.02.23"));
  EXPECT_EQ(sheet.cells.get(1, 0)->value, core::Value::text_from_str("m"));
  // A covered cell without content leaves no entry in the grid, but text in a normal cell under
  // the merge is kept, as the next lines check.
  EXPECT_FALSE(sheet.cells.get(1, 1));
  EXPECT_EQ(sheet.cells.get(2, 1)->value, core::Value::text_from_str("inside"));
  EXPECT_EQ(sheet.cells.get(3, 0)->value, core::Value::text_from_str("a&b\u20AC"));
  // Rows and columns count from zero and both corners belong to the range, so this is A2:B3.
  const std::vector<core::RangeRef> merges = {{{1, 0}, {2, 1}}};
  EXPECT_EQ(sheet.merges, merges);
  // Two dates failed but they share one notice. The other is the data-only notice, which comes
  // first.
  ASSERT_EQ(read->warnings.size(), 2u);
  EXPECT_TRUE(read->warnings[0].starts_with("ODS data-only import"));
  EXPECT_TRUE(read->warnings[1].starts_with("Some ODS values or formula caches were unsupported"));
}

TEST(OdsImport, TextIsGatheredAsShown) {
  struct Case {
    const char* name;
    std::string cell_body;
    std::string text;
  };
  // White space written in a paragraph is collapsed: "  a  \n b " loses both ends and keeps one
  // space between the letters. Spaces from text:s are counted instead, so 3 gives three and 0
  // gives none, and a no-break space is not trimmed even at the start.
  const Case cases[] = {
      {"counted spaces", "<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
      {"white space runs", "<text:p>  a  \n b </text:p>", "a b"},
      {"paragraphs", "<text:p>a</text:p><text:p>b</text:p>", "a\nb"},
      {"spans and breaks", "<text:p><text:span>a</text:span><text:line-break/><text:tab/>b</text:p>", "a\n\tb"},
      {"zero spaces", "<text:p>a<text:s text:c=\"0\"/>b</text:p>", "ab"},
      {"a note is not the text", "<office:annotation><text:p>note</text:p></office:annotation><text:p>v</text:p>", "v"},
      {"character references", "<text:p>&#xA0;&amp;&lt;</text:p>", "\u00A0&<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_rows("<table:table-row><table:table-cell>" + c.cell_body + "</table:table-cell></table:table-row>");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->workbook.sheets[0]->cells.get(0, 0)->value, core::Value::text_from_str(c.text));
  }
}

// A text met again shares the copy made when it was first met, whether written as the
// paragraphs or as the string value; other texts, in whichever order, keep their own.
TEST(OdsImport, RepeatedTextsShareOneCopy) {
  std::string row;
  const char* const texts[] = {"north", "south", "north", "a longer text than a short string holds", "south",
                               "a longer text than a short string holds", "north"};
  for (const char* text : texts) row += text_cell(text);
  // This cell lands in column 7, after the seven texts, and gives "north" by attribute with no
  // paragraph.
  row += "<table:table-cell office:value-type=\"string\" office:string-value=\"north\"/>";
  auto read = read_rows("<table:table-row>" + row + "</table:table-row>");
  ASSERT_TRUE(read) << read.error().message;
  const model::Sheet& sheet = *read->workbook.sheets[0];
  // The contents are checked before the addresses, because shared storage would mean nothing if
  // the text were wrong.
  for (std::uint32_t col = 0; col < std::size(texts); ++col)
    EXPECT_EQ(sheet.cells.get(0, col)->value, core::Value::text_from_str(texts[col])) << col;
  // Returns the address of the text's bytes. The checks below compare these addresses as such, so
  // equal text held in two copies would fail them.
  const auto bytes = [&](std::uint32_t col) { return sheet.cells.get(0, col)->value.as_text().data(); };
  EXPECT_EQ(bytes(0), bytes(2));
  EXPECT_EQ(bytes(0), bytes(6));
  EXPECT_EQ(bytes(0), bytes(7));
  EXPECT_EQ(bytes(3), bytes(5));
  EXPECT_NE(bytes(0), bytes(1));
}

TEST(OdsImport, RepeatsAreCountedBeforeCopiesAreMade) {
  // A thousand empty rows. With the 1048000 that follow in the first two cases the table is
  // 1049000 rows long, 424 more than the 1048576 a sheet has.
  const std::string filler = "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell/></table:table-row>";
  struct Case {
    const char* name;
    std::string rows;
    std::string error;  // empty: accepted
    // Counts the stored cells, so empty cells add nothing however often they repeat.
    std::size_t cells = 0;
  };
  // Empty repeats may run past the sheet's edge and are dropped, but a repeat with text that does
  // so is an error. The cell limit is 67108864, which is 8192 * 8192, so 8193 rows of 8192 cells
  // are just too many; that and the case of 17 billion cells must be refused from the counts
  // alone. A span two rows high repeated across three columns gives merges side by side, while one
  // two columns wide repeated twice would give A1:B1 and B1:C1, which overlap. A count of 0 parses
  // but is out of range, so its error differs from that of -1 or 1.0.
  const Case cases[] = {
      {"empty rows to the bottom", filler + "<table:table-row table:number-rows-repeated=\"1048000\">"
                                            "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>",
       "", 0},
      {"text rows past the bottom", filler + "<table:table-row table:number-rows-repeated=\"1048000\">" +
                                        text_cell("t") + "</table:table-row>",
       "ODS exceeds worksheet height"},
      {"empty cells to the edge", "<table:table-row>" + text_cell("a") +
                                      "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>",
       "", 1},
      {"text past the edge", "<table:table-row>" + text_cell("a") +
                                 text_cell("b", " table:number-columns-repeated=\"16384\"") + "</table:table-row>",
       "ODS row exceeds worksheet width"},
      {"two by three", "<table:table-row table:number-rows-repeated=\"3\">" +
                           text_cell("t", " table:number-columns-repeated=\"2\"") + "</table:table-row>",
       "", 6},
      {"a million cells", "<table:table-row table:number-rows-repeated=\"1000\">" +
                              text_cell("t", " table:number-columns-repeated=\"1000\"") + "</table:table-row>",
       "", 1'000'000},
      {"one cell more", "<table:table-row table:number-rows-repeated=\"1000\">" +
                            text_cell("t", " table:number-columns-repeated=\"1000\"") + "</table:table-row>" +
                            "<table:table-row>" + text_cell("u") + "</table:table-row>",
       "", 1'000'001},
      {"a whole column", "<table:table-row table:number-rows-repeated=\"1048576\">" + text_cell("t") + "</table:table-row>",
       "", 1'048'576},
      {"a long text many times", "<table:table-row table:number-rows-repeated=\"100\">" +
                                     text_cell(std::string(1'000'000, 'x')) + "</table:table-row>",
       "", 100},
      {"past what an .xlsx can hold", "<table:table-row table:number-rows-repeated=\"8193\">" +
                                          text_cell("t", " table:number-columns-repeated=\"8192\"") + "</table:table-row>",
       "ODS expands beyond the import limit of 67108864 cells and merged ranges"},
      {"billions of cells", "<table:table-row table:number-rows-repeated=\"1048576\">" +
                                text_cell("t", " table:number-columns-repeated=\"16384\"") + "</table:table-row>",
       "ODS expands beyond the import limit of 67108864 cells and merged ranges"},
      {"spans side by side", "<table:table-row>" +
                                 text_cell("s", " table:number-rows-spanned=\"2\" table:number-columns-repeated=\"3\"") +
                                 "</table:table-row>",
       "", 3},
      {"repeated column spans", "<table:table-row>" +
                                    text_cell("s", " table:number-columns-spanned=\"2\" table:number-columns-repeated=\"2\"") +
                                    "</table:table-row>",
       "repeated ODS cells have overlapping merges"},
      {"span below the grid", "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell/></table:table-row>"
                              "<table:table-row>" + text_cell("s", " table:number-rows-spanned=\"2\"") + "</table:table-row>",
       "ODS merged cell exceeds worksheet bounds"},
      {"repeat 0", "<table:table-row>" + text_cell("a", " table:number-columns-repeated=\"0\"") + "</table:table-row>",
       "ODS repeat or span exceeds worksheet bounds"},
      {"repeat -1", "<table:table-row>" + text_cell("a", " table:number-columns-repeated=\"-1\"") + "</table:table-row>",
       "invalid ODS repeat or span count"},
      {"repeat 1.0", "<table:table-row>" + text_cell("a", " table:number-columns-repeated=\"1.0\"") + "</table:table-row>",
       "invalid ODS repeat or span count"},
      {"repeat empty", "<table:table-row>" + text_cell("a", " table:number-columns-repeated=\"\"") + "</table:table-row>",
       "invalid ODS repeat or span count"},
      {"repeat +3", "<table:table-row>" + text_cell("a", " table:number-columns-repeated=\"+3\"") + "</table:table-row>",
       "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_rows(c.rows);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      // The size is checked rather than each cell, which keeps the cases of a million cells quick.
      EXPECT_EQ(read->workbook.sheets[0]->cells.size(), c.cells);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.error);
    }
  }
}

// Every sheet's cells with their values and formats, its merges, then the notices.
std::string workbook_dump(const ImportedWorkbook& imported) {
  std::string dump;
  const model::Workbook& book = imported.workbook;
  for (const auto& sheet : book.sheets) {
    dump += "sheet " + sheet->name + "\n";
    // The range spans the whole grid, with the last row and column counted from zero, so a cell
    // stored in the wrong place still appears in the dump.
    for (const model::CellEntry& entry : sheet->cells.iter_range({{0, 0}, {1'048'575, 16'383}})) {
      const core::Value& value = entry.cell.value;
      // Stays empty for a cell without a value, so a cell that holds only a style prints its place
      // and format.
      char number[32] = "";
      // Seventeen significant digits tell any two different finite doubles apart, so dumps are
      // equal only if the numbers are.
      if (value.is_number()) std::snprintf(number, sizeof number, "%.17g", value.as_number());
      // Text carries the mark "t:", so the text "1" differs from the number 1 and the text "TRUE"
      // from the boolean.
      dump += std::to_string(entry.row) + "," + std::to_string(entry.col) + " " +
              (value.is_text() ? "t:" + std::string(value.as_text()) : value.is_bool() ? (value.as_bool() ? "TRUE" : "FALSE") : number) +
              " " + std::string(book.styles.get(entry.cell.style).number_format()) + "\n";
    }
    for (const core::RangeRef& merge : sheet->merges) dump += "merge " + merge.to_a1() + "\n";
  }
  for (const std::string& warning : imported.warnings) dump += warning + "\n";
  return dump;
}

// A row of cells in the shapes a table body is written in, plain and otherwise.
std::string varied_row(int row) {
  // The row number decides the shape, so a call with the same number gives the same bytes. The
  // column of dates uses days 10 to 28, all valid in February, while even rows hold the boolean
  // "maybe", which cannot be read and falls back to text.
  const std::string n = std::to_string(row);
  std::string out = row % 7 == 3 ? "<table:table-row table:number-rows-repeated=\"2\" table:style-name=\"ro1\">" : "<table:table-row>";
  // The span is one row high because a row may also be repeated: row 38 meets both conditions, and
  // a taller span would make its two copies overlap.
  if (row % 11 == 5) out += text_cell("m", " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"1\"") + "<table:covered-table-cell/>";
  out += "<table:table-cell office:value-type=\"float\" office:value=\"" + n + ".5\" calcext:value-type=\"float\"><text:p>" + n +
         "</text:p></table:table-cell>" + text_cell("item  " + n + " of\trow ", " office:value-type=\"string\"") +
         "<table:table-cell table:number-columns-repeated=\"3\"/>" +
         text_cell("x", " office:value-type='percentage' office:value = \"0." + n + "\"") +
         "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-02-" + std::to_string(10 + row % 19) + "\"/>" +
         "<table:table-cell><text:p>one</text:p><text:p/><text:p>a&amp;b &#x20AC;</text:p></table:table-cell>" +
         text_cell("a<text:s text:c=\"2\"/>b<text:span>c</text:span><text:tab/>", " table:number-columns-repeated=\"2\"") +
         "<table:table-cell><office:annotation><text:p>note</text:p></office:annotation><text:p>v</text:p></table:table-cell>" +
         "\n  <table:table-cell>\n  <text:p>pretty" + (row % 50 == 25 ? "\r\n" : " ") + n + "</text:p>" +
         (row % 50 == 0 ? "<!-- c -->" : "") + "\n  </table:table-cell>\n" +
         text_cell("caf\u00e9 \u65e5", std::string(" office:value-type=\"boolean\" office:boolean-value=\"") + (row % 2 ? "true" : "maybe") + "\"");
  return out + "</table:table-row>";
}

// A content of many slices reads the same whole, in the package's slices and in slices too
// small to be cut into pieces for several threads, that cut rows anywhere; now and then a row
// holds what only the event walk reads.
TEST(OdsImport, SlicesReadAsTheWholeContent) {
  std::string rows;
  for (int row = 0; row < 4000; ++row) rows += varied_row(row);
  // The second sheet shows that state from the first does not leak into it. Its row 5 has a merge
  // at the start, which moves its other cells two columns on.
  const std::string content = ods_document(ods_table(rows) + ods_table(varied_row(1) + varied_row(5), "Two"));
  // Guards the size, so that a shorter varied_row cannot quietly turn this into a test of a few
  // slices.
  ASSERT_GT(content.size(), std::size_t{3} << 20);
  auto whole = read_ods_content(content);
  ASSERT_TRUE(whole) << whole.error().message;
  const std::string expected = workbook_dump(*whole);
  // Makes sure the reference holds merges; otherwise a reader that lost them everywhere would
  // still agree with itself.
  EXPECT_NE(expected.find("merge A"), std::string::npos);
  auto packaged = read_ods(ods_file(content));
  ASSERT_TRUE(packaged) << packaged.error().message;
  EXPECT_EQ(workbook_dump(*packaged), expected);
  // Both sizes are prime, so the cuts drift through the content instead of falling at the same
  // place in each row.
  for (std::size_t slice : {997, 4093}) {
    SCOPED_TRACE(slice);
    OdsContentReader walk;
    for (std::size_t at = 0; at < content.size(); at += slice) ASSERT_TRUE(walk.feed(std::string_view(content).substr(at, slice)));
    auto sliced = walk.finish();
    ASSERT_TRUE(sliced) << sliced.error().message;
    EXPECT_EQ(workbook_dump(*sliced), expected);
  }
}

// A fault deep in a large content is the one the event walk finds, at the same byte, whether
// the rows before it were read on several threads or on one.
TEST(OdsImport, FaultsInALargeContentReadAsInSmallSlices) {
  std::string before;
  for (int row = 0; row < 2000; ++row) before += varied_row(row);
  // In order: a closing tag that does not match, a repeat of zero, an entity XML does not define,
  // an attribute given twice, and text repeated over 20000 columns where a sheet has 16384.
  const std::string faults[] = {
      "<table:table-row><table:table-cell><text:p>x</text:span></table:table-cell></table:table-row>",
      "<table:table-row table:number-rows-repeated=\"0\"><table:table-cell/></table:table-row>",
      "<table:table-row><table:table-cell><text:p>&nbsp;</text:p></table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell office:value=\"1\" office:value=\"2\"/></table:table-row>",
      "<table:table-row><table:table-cell table:number-columns-repeated=\"20000\"><text:p>x</text:p></table:table-cell></table:table-row>",
  };
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    // A sound row follows the fault, so a reader that skipped the fault and went on would succeed
    // and fail the test.
    const std::string content = ods_document(ods_table(before + fault + varied_row(7)));
    auto whole = read_ods_content(content);
    ASSERT_FALSE(whole);
    OdsContentReader walk;
    XlsxStatus fed;
    // A default status counts as success, so the loop starts, and it ends at the first slice that
    // fails.
    for (std::size_t at = 0; fed && at < content.size(); at += 4093) fed = walk.feed(std::string_view(content).substr(at, 4093));
    // A fault may show while feeding or only at the end, so the error is taken from whichever call
    // gave it.
    const XlsxError sliced = fed ? walk.finish().error() : fed.error();
    EXPECT_EQ(whole.error(), sliced);
  }
}

// Contents of many shapes, as programs and hands write them, now and then damaged: the rows
// read straight from the bytes must give what the event walk alone gives.
class OdsContentMaker {
 public:
  // `plain`: in the shapes a table body is most often written in, and no other.
  OdsContentMaker(std::uint32_t seed, bool plain) : random_(seed), plain_(plain) {
    // Sets how often rarer shapes appear: never, in 3 or in 25 percent of the places that ask. A
    // plain content stays at 0, so branches behind odd() are closed to it.
    odd_ = plain ? 0 : std::array{0, 3, 25}[pick(3)];
    faulty_ = !plain && chance(15);
    // Chooses how namespaces are bound, so that a reader matching literal prefixes instead of
    // namespaces is caught. In the last choice the table elements have no prefix while their
    // attributes keep one, because in XML a default namespace applies to elements and not to
    // attributes.
    switch (plain ? 0 : pick(4)) {
      case 0: break;
      case 1: table_ = attr_table_ = "t:", text_ = "x:", office_ = "o:", calcext_ = "c:"; break;
      case 2: table_ = attr_table_ = "tb:", decoys_ = true; break;  // "table:" names another namespace
      default: table_ = "", attr_table_ = "tb:", default_table_ = true; break;
    }
  }

  std::string document(int rows) {
    // Prefixes are stored with their colon, as "table:", so they can be joined to a name directly.
    // A declaration needs the bare prefix, so the colon is taken off here.
    const auto ns = [&](std::string prefix, std::string_view uri) {
      if (!prefix.empty()) prefix.pop_back();
      return " xmlns:" + prefix + "=\"" + std::string(uri) + "\"";
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + office_ + "document-content" +
                      ns(office_, kOdsOfficeNs) + ns(attr_table_, kOdsTableNs) + ns(text_, kOdsTextNs) +
                      ns(calcext_, kOdsCalcextNs) + " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    if (default_table_) out += " xmlns=\"" + std::string(kOdsTableNs) + "\"";
    if (decoys_) out += " xmlns:table=\"urn:not:the:table\"";
    out += "><" + office_ + "automatic-styles/><" + office_ + "body><" + office_ + "spreadsheet>" + space();
    // A plain content's long table is its second, after one that meets every number format.
    const int tables = (plain_ ? 2 : 1) + pick(3), longest = plain_ ? 1 : 0;
    for (int t = 0; t < tables; ++t) out += table(t, t == longest ? rows : 1 + rows / 10);
    return out + "</" + office_ + "spreadsheet></" + office_ + "body></" + office_ + "document-content>";
  }

  // A cut, a byte changed or a few dropped, somewhere.
  void damage(std::string& content) {
    // The content must not be empty, since its size is the divisor. A position of 0 is possible,
    // so a cut may leave nothing at all.
    const std::size_t at = random_() % content.size();
    switch (pick(3)) {
      case 0: content.resize(at); break;
      // The literal has 12 characters, and the index may also be 12, which is its terminating
      // zero, so a NUL byte is among the replacements. The bytes 0x80 and 0xff can break the UTF-8
      // as well.
      case 1: content[at] = "<>&\"'/=: \n\x80\xff"[pick(13)]; break;
      default: content.erase(at, 1 + pick(20)); break;
    }
  }

  // Never zero, because callers advance by this amount and would otherwise loop for ever. The
  // smallest choice, 1 to 64 bytes, cuts inside tags, names and references.
  std::size_t slice() { return std::array<std::size_t, 4>{1 + random_() % 64, 4093, 70'000, 300'000}[pick(4)]; }

 private:
  // Gives 0 to n - 1, so n must be above zero. Each call takes one number from the generator, and
  // adding or removing a call changes everything made after it for that seed.
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  bool odd() { return chance(odd_); }
  // Now and then, in a content meant to have faults.
  bool faulty() { return faulty_ && chance(1); }

  // The odd forms bring in carriage returns, which XML turns into line feeds when reading.
  std::string space() {
    if (odd()) return std::array<std::string, 2>{"\r\n", "\n \r\n"}[pick(2)];
    if (chance(70)) return "";
    return std::array<std::string, 4>{"\n", "\n  ", " ", "\t"}[pick(4)];
  }

  // The attributes in any order, each with either quote.
  std::string attributes(std::vector<std::pair<std::string, std::string>> list) {
    // Values are written without escaping and inside either quote, so callers must pass them
    // escaped and free of both quote characters.
    std::shuffle(list.begin(), list.end(), random_);
    std::string out;
    for (const auto& [name, value] : list) {
      out += std::array<std::string, 3>{" ", "\n    ", "\t"}[odd() ? pick(3) : 0] + name;
      out += odd() && chance(30) ? " = " : "=";
      const char quote = chance(20) ? '\'' : '"';
      out += quote + value + quote;
    }
    return out;
  }

  std::string table(int index, int rows) {
    const std::string t = table_, a = attr_table_;
    std::string out = "<" + t + "table" + attributes({{a + "name", "Sheet &amp; " + std::to_string(index)}, {a + "style-name", "ta1"}}) + ">";
    // Declares zero to two columns, whose repeat counts are not tied to the cells that follow.
    for (int c = pick(3); c > 0; --c)
      out += "<" + t + "table-column" +
             attributes({{a + "style-name", "co1"}, {a + "default-cell-style-name", "ce" + std::to_string(c)},
                         {a + "number-columns-repeated", std::to_string(1 + pick(4))}}) + "/>" + space();
    // Each number format first met in a piece sends it back, and the rows after it.
    if (plain_ && index == 0)
      out += "<" + t + "table-row><" + t + "table-cell " + office_ + "value-type=\"percentage\" " + office_ + "value=\"0.5\"/><" + t +
             "table-cell " + office_ + "value-type=\"date\" " + office_ + "date-value=\"2024-02-10\"/><" + t + "table-cell " + office_ +
             "value-type=\"date\" " + office_ + "date-value=\"2024-02-10T10:00:00\"/><" + t + "table-cell " + office_ +
             "value-type=\"time\" " + office_ + "time-value=\"PT1H\"/></" + t + "table-row>";
    int grouped = 0;  // rows left in the open group
    std::string group;
    for (int r = 0; r < rows; ++r) {
      // Opens a group for the next 1 to 20 rows. Groups do not nest, because a new one starts only
      // when none is open, and one still open after the last row is closed below the loop.
      if (grouped == 0 && chance(2)) {
        group = t + (chance(50) ? "table-row-group" : "table-header-rows");
        out += "<" + group + ">";
        grouped = 1 + pick(20);
      }
      out += row() + space();
      // Here "table:" is bound to a foreign namespace, so these elements look like rows and cells
      // but are not, and a reader that goes by the prefix would take in an extra 9.
      if (decoys_ && chance(3))
        out += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"9\"/></table:table-row>";
      if (grouped > 0 && --grouped == 0) out += "</" + group + ">";
    }
    if (grouped > 0) out += "</" + group + ">";
    // A long run of empty cells, as spreadsheets write below their data. After more than 576 rows
    // it passes the end of the sheet, which is allowed because it holds nothing.
    if (chance(30))
      out += "<" + t + "table-row" + attributes({{a + "number-rows-repeated", "1048000"}}) + "><" + t + "table-cell" +
             attributes({{a + "number-columns-repeated", "1024"}}) + "/></" + t + "table-row>";
    return out + "</" + t + "table>";
  }

  std::string row() {
    const std::string t = table_, a = attr_table_;
    std::vector<std::pair<std::string, std::string>> list;
    if (chance(50)) list.emplace_back(a + "style-name", "ro1");
    // Decided before the cells are made, because cell() looks at it when it chooses how many rows
    // a span may cover.
    row_repeated_ = chance(10);
    if (row_repeated_) list.emplace_back(a + "number-rows-repeated", std::to_string(std::array{2, 3, 17}[pick(3)]));
    // Two million is above the 1048576 rows of a sheet. If the row already has a repeat, the
    // attribute also appears twice.
    if (faulty() && chance(2)) list.emplace_back(a + "number-rows-repeated", "2000000");
    std::string saved_text = text_;
    if (odd() && chance(10)) {
      list.emplace_back("xmlns:q", std::string(kOdsTextNs));
      text_ = "q:";
    }
    if (odd() && chance(5)) return "<" + t + "table-row" + attributes(list) + "/>";
    std::string out = "<" + t + "table-row" + attributes(list) + ">";
    for (int c = 1 + pick(12); c > 0; --c) {
      out += space() + cell();
      // Comments and processing instructions between cells must not change what is read or shift a
      // column.
      if (odd() && chance(5)) out += chance(50) ? "<!-- between -->" : "<?mark here?>";
    }
    text_ = saved_text;
    return out + space() + "</" + t + "table-row>";
  }

  std::string words() {
    static const std::array<std::string, 8> kWords = {"item", "42", "caf\u00e9", "\u65e5\u672c", "a>b", "x", "of", "row 7"};
    std::string out;
    for (int n = pick(7); n > 0; --n) {
      // The draw's range decides the shapes: 0 to 6 gives words and single spaces for a plain
      // content, up to 9 adds counted spaces, spans and an ampersand, and the odd range up to 21
      // opens the rest. A number over 20 falls to the default.
      switch (odd() ? pick(22) : pick(plain_ ? 7 : 10)) {
        case 0: case 1: case 2: case 3: case 4: case 5: out += kWords[pick(8)]; break;
        case 6: out += " "; break;
        case 7: out += "<" + text_ + "s/>"; break;
        case 8: out += "<" + text_ + "span" + attributes({{text_ + "style-name", "T1"}}) + ">" + kWords[pick(8)] + "</" + text_ + "span>"; break;
        case 9: out += "&amp;"; break;
        case 10: out += "  "; break;
        case 11: out += std::array<std::string, 3>{"\t", "\n", "\r\n"}[pick(3)]; break;
        case 12: out += "<" + text_ + "s" + attributes({{text_ + "c", std::to_string(pick(5))}}) + "/>"; break;
        case 13: out += "<" + text_ + "tab/>"; break;
        case 14: out += "<" + text_ + "line-break/>"; break;
        case 15: out += std::array<std::string, 4>{"&lt;", "&#65;", "&#x20AC;", "&quot;"}[pick(4)]; break;
        // Inside CDATA the "<" and "&" are plain characters, so a reader that scans for markup
        // without knowing the section would go wrong here.
        case 16: out += "<![CDATA[a<b & c]]>"; break;
        case 17: out += "<!-- note -->"; break;
        case 18: out += "<" + text_ + "a xlink:href=\"http://x\">link</" + text_ + "a>"; break;
        case 19: out += "<" + text_ + "span><" + text_ + "span>deep " + kWords[pick(8)] + "</" + text_ + "span></" + text_ + "span>"; break;
        // An element from a foreign namespace inside a paragraph, with text of its own.
        case 20: out += "<dc:date>2024</dc:date>"; break;
        default: out += "&#10;&amp;&#xD;"; break;
      }
    }
    return out;
  }

  // Paragraphs of text, mostly one.
  std::string paragraphs() {
    std::string out;
    // Seven times in ten there is one paragraph, otherwise zero to three, so the result can be
    // empty and the cell is then often written self-closed.
    for (int n = chance(70) ? 1 : pick(4); n > 0; --n) {
      const std::string p = text_ + (chance(95) ? "p" : "h");
      if (chance(10)) {
        out += "<" + p + "/>";
        continue;
      }
      out += "<" + p + (chance(15) ? attributes({{text_ + "style-name", "P1"}}) : "") + ">" + words() + "</" + p + ">" + space();
    }
    return out;
  }

  std::string shown(std::string_view text) { return "<" + text_ + "p>" + std::string(text) + "</" + text_ + "p>"; }

  std::string cell() {
    const std::string t = table_, a = attr_table_, o = office_;
    std::vector<std::pair<std::string, std::string>> list;
    std::string content;
    std::string name = "table-cell";
    if (chance(30)) list.emplace_back(a + "style-name", "ce" + std::to_string(pick(4)));
    const bool repeated = chance(8);
    // Repeats are mostly 2 to 5 columns and now and then 1000. A row has at most 12 cells, so even
    // twelve long repeats take 12000 columns and stay within the 16384 of a sheet.
    if (repeated) list.emplace_back(a + "number-columns-repeated", std::to_string(chance(5) ? 1000 : 2 + pick(4)));
    // Adds the type and value attributes and replaces the content. In one case of ten the
    // paragraphs are unrelated to the value, so a reader that takes the wrong one of the two gives
    // a visible difference.
    const auto typed = [&](std::string type, std::string attribute, std::string value) {
      list.emplace_back(o + "value-type", type);
      if (chance(50)) list.emplace_back(calcext_ + "value-type", type);
      if (!attribute.empty()) list.emplace_back(o + attribute, value);
      content = chance(90) ? shown(value) : paragraphs();
    };
    // The cases a plain content may draw. Currency, boolean, formula, error and annotation cells
    // are left out.
    constexpr int kPlain[] = {0, 1, 2, 4, 5, 7, 9, 10, 13};
    switch (plain_ ? kPlain[pick(9)] : pick(14)) {
      case 0: break;
      // "abc" is not a number and 1e400 is too large for a double, so both reading paths must
      // handle a float cell that yields no finite number in the same way.
      case 1: typed("float", "value", std::array<std::string, 7>{"12.5", "-3", "1e3", "0.1", "abc", "1e400", "4"}[pick(7)]); break;
      case 2: typed("percentage", "value", "0.125"); break;
      case 3:
        typed("currency", "value", "12.5");
        list.emplace_back(o + "currency", "EUR");
        break;
      // Mixes two good dates with one before 1900, one with month 13 and one without separators.
      case 4: typed("date", "date-value", std::array<std::string, 5>{"2024-02-10", "2024-02-29T13:45:10", "1899-12-30", "2024-13-01", "20240210"}[pick(5)]); break;
      case 5: typed("time", "time-value", std::array<std::string, 4>{"PT12H30M00S", "PT36H", "P1DT2H", "bad"}[pick(4)]); break;
      case 6: typed("boolean", "boolean-value", std::array<std::string, 3>{"true", "false", "maybe"}[pick(3)]); break;
      case 7:
        list.emplace_back(o + "value-type", "string");
        if (chance(30)) list.emplace_back(o + "string-value", "kept &amp; &#x41;&lt;");
        content = paragraphs();
        break;
      case 8:
        list.emplace_back(a + "formula", "of:=SUM([.A1:.B2])&amp;&quot;x&quot;");
        // Of the formulas, 60 percent have a numeric result, about 20 percent only paragraphs, and
        // the rest neither, which is a formula without a stored result.
        if (chance(60)) typed("float", "value", "3");
        else if (chance(50)) content = paragraphs();
        break;
      case 9:
        name = "covered-table-cell";
        if (chance(30)) content = paragraphs();
        break;
      case 10:
        // Repeated cells may not span (the reader refuses overlapping merges): now and then.
        list.emplace_back(a + "number-columns-spanned", std::to_string(repeated && !faulty() ? 1 : 1 + pick(3)));
        // A repeated row keeps its spans one row high unless a fault is wanted: with a height of
        // 2, the merge from the first copy would reach into the second.
        list.emplace_back(a + "number-rows-spanned", std::to_string(row_repeated_ && !faulty() ? 1 : 1 + pick(3)));
        content = paragraphs();
        break;
      case 11:
        // An error cell as written by programs that use the calcext namespace: a float of 0 whose
        // second type says error and whose shown text names it.
        list.emplace_back(o + "value-type", "float");
        list.emplace_back(o + "value", "0");
        list.emplace_back(calcext_ + "value-type", "error");
        content = shown("#DIV/0!");
        break;
      case 12:
        // The note has a paragraph of its own ahead of the cell's, and that text must not end up
        // in the value.
        content = "<" + o + "annotation><dc:creator>me</dc:creator>" + shown("note") + "</" + o + "annotation>" + paragraphs();
        break;
      default: content = paragraphs(); break;
    }
    // A later attribute of the same name, which the reader refuses.
    if (faulty() && !list.empty()) list.push_back(list.front());
    const std::string start = "<" + t + name + attributes(list);
    // An empty cell is self-closed in most cases and otherwise written as a pair of tags that may
    // have white space between them; both mean the same cell.
    if (content.empty() && chance(70)) return start + "/>";
    return start + ">" + space() + content + "</" + t + name + ">";
  }

  // The engine's numbers are fixed by the C++ standard but the way std::shuffle uses them is not,
  // so a seed names the same content only under the same standard library.
  std::mt19937 random_;
  int odd_ = 0;  // percent of the rarer shapes
  bool faulty_ = false;
  bool plain_ = false;
  std::string table_ = "table:", attr_table_ = "table:", text_ = "text:", office_ = "office:", calcext_ = "calcext:";
  bool decoys_ = false, default_table_ = false;
  // Set by row() and read by cell(), for the row being made.
  bool row_repeated_ = false;
};

// Puts failure and success into one string, so a comparison also catches one path refusing what
// the other accepts, or refusing it for another reason.
std::string read_outcome(const XlsxResult<ImportedWorkbook>& read) {
  if (!read) return "fault " + std::to_string(static_cast<int>(read.error().kind)) + ": " + read.error().message;
  return workbook_dump(*read);
}

// Draws its slice sizes from the maker's generator, so two calls in a row with the same maker cut
// the content in different places.
XlsxResult<ImportedWorkbook> read_in_slices(std::string_view content, OdsContentMaker& maker, const OdsWalkOptions& options) {
  OdsContentReader walk(options);
  std::size_t slices = 0;
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t size = maker.slice();
    // Now and then a slice with room before it, which the walk takes over when what it has
    // not read yet fits there, and copies when not.
    if (++slices % 2 == 0) {
      // The room cycles with the even slices: slice 2 gets 16 bytes, slice 4 gets 4096, slice 6
      // none, and then again.
      const std::size_t room = std::array<std::size_t, 3>{0, 16, 4096}[slices / 2 % 3];
      // The room is filled with a visible character, so bytes of it read by mistake would change
      // the outcome instead of passing unseen.
      std::string taken = std::string(room, '#') + std::string(content.substr(at, size));
      TB_TRY_STATUS(walk.feed_taking(taken, room));
    } else {
      TB_TRY_STATUS(walk.feed(content.substr(at, size)));
    }
    at += size;
  }
  return walk.finish();
}

// Where two dumps first differ, with a little of each.
std::string first_difference(const std::string& a, const std::string& b) {
  // std::mismatch gets both ends, so a dump that is a prefix of the other is handled and the
  // position is then its length. The start taken from it lies within both strings, as substr
  // requires.
  const std::size_t at = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  const std::size_t from = at < 80 ? 0 : at - 80;
  return "at " + std::to_string(at) + ":\n" + a.substr(from, 200) + "\n----\n" + b.substr(from, 200);
}

TEST(OdsImport, DirectRowsReadAsTheEventWalk) {
  // The reference: the event walk alone on one thread, against which the direct reading of rows is
  // measured.
  const OdsWalkOptions walk_only{.direct = false, .threads = 1};
  int read_whole = 0, packaged = 0;
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    OdsContentMaker maker(seed, seed % 3 == 0);
    // Twenty of the 300 seeds give long contents. Those divisible by 30 are also divisible by 3
    // and so plain, while 13, 43 and so on are not, which gives ten long contents of each sort.
    const bool long_content = seed % 30 == 0 || seed % 30 == 13;
    std::string content = maker.document(long_content ? 1000 : 40);
    // Damages 83 of the 300 contents: 75 by the first condition and 8 by the second. The reference
    // is read after the damage, so both sides see the same bytes.
    if (seed % 4 == 1 || seed % 40 == 0) maker.damage(content);
    const std::string expected = read_outcome(read_ods_content(content, walk_only));
    read_whole += !expected.starts_with("fault");
    for (const unsigned threads : {1u, 4u}) {
      const std::string direct = read_outcome(read_ods_content(content, {.threads = threads}));
      EXPECT_EQ(direct, expected) << threads << " threads " << first_difference(direct, expected);
    }
    // Slicing and direct reading are tested together here. The walk alone in slices, further down
    // for one seed in seven, helps to tell which of the two is at fault.
    const std::string sliced = read_outcome(read_in_slices(content, maker, {.threads = 4}));
    EXPECT_EQ(sliced, expected) << "in slices " << first_difference(sliced, expected);
    // A long content once through the package, inflated on a thread of its own; a package
    // without sheets is refused where the content alone is not.
    if (long_content && !expected.starts_with("fault") && expected.find("sheet ") != std::string::npos) {
      ++packaged;
      const std::string threaded = read_outcome(read_ods(ods_file(content), OdsWalkOptions{.threads = 4}));
      EXPECT_EQ(threaded, expected) << "inflated on its own thread " << first_difference(threaded, expected);
    }
    if (seed % 7 == 0) {
      const std::string walked = read_outcome(read_in_slices(content, maker, walk_only));
      EXPECT_EQ(walked, expected) << "walked in slices " << first_difference(walked, expected);
    }
  }
  // Most contents must read, or the comparison says little.
  EXPECT_GT(read_whole, 150);
  // Keeps the package path from dropping out unnoticed if the conditions above stop being met.
  EXPECT_GT(packaged, 3);
}

// Rows read in pieces are stored on the pool, a run of whole bands to each job: rows repeated
// across band starts, empty runs between, and the shapes that send them to be stored one by
// one (a merge, a repeat past the sheet's end, one that fills it) read as one pass reads them.
TEST(OdsImport, PieceRowsStoredOnThePoolAsOnePass) {
  // Row r holds its number, one of 13 names, sometimes a gap of four empty cells, then one to
  // three equal texts. Rows thus differ in width, and most texts have been met before.
  const auto row = [](int r, int repeated) {
    const std::string n = std::to_string(r);
    std::string out = repeated > 1 ? "<table:table-row table:number-rows-repeated=\"" + std::to_string(repeated) + "\">"
                                   : "<table:table-row>";
    out += "<table:table-cell office:value-type=\"float\" office:value=\"" + n + ".25\"><text:p>" + n + "</text:p></table:table-cell>";
    out += text_cell("name " + std::to_string(r % 13), " office:value-type=\"string\"");
    if (r % 5 == 0) out += "<table:table-cell table:number-columns-repeated=\"4\"/>";
    out += text_cell("same", " table:number-columns-repeated=\"" + std::to_string(1 + r % 3) + "\"");
    return out + "</table:table-row>";
  };
  // Applied to one row in three. Since 3 and 16 have no common factor, each entry is reached in
  // turn. The values 63, 64 and 65 sit on both sides of a power of two, and 200 runs past several
  // multiples of 64.
  constexpr int kRepeats[] = {1, 1, 1, 2, 1, 3, 1, 1, 17, 1, 63, 1, 64, 65, 1, 200};
  const auto table = [&](const std::string& at_middle, const std::string& at_end) {
    std::string rows;
    for (int r = 0; r < 4000; ++r) {
      if (r == 2000) rows += at_middle;
      // One row in 97 becomes 130 empty ones, which leaves holes in the grid that must keep later
      // rows in place.
      rows += r % 97 == 50 ? "<table:table-row table:number-rows-repeated=\"130\"><table:table-cell/></table:table-row>"
                           : row(r, r % 3 == 0 ? kRepeats[r % 16] : 1);
    }
    return ods_document(ods_table(rows + at_end));
  };
  // As many rows as a whole sheet has, added after thousands of others, so the run passes the
  // bottom; being empty, it must not cause an error.
  const std::string empty_rows = "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/></table:table-row>";
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"plain", table("", "")},
      {"a merge midway", table(text_cell("m", " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>", "")},
      {"empty rows to the sheet's end", table("", empty_rows)},
      {"a repeat past the sheet's end", table("<table:table-row table:number-rows-repeated=\"1048000\">" + text_cell("x") +
                                                  "</table:table-row>", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A small content is not cut into pieces for several threads, so the size is checked before
    // the comparison is trusted.
    ASSERT_GT(c.content.size(), std::size_t{1} << 20);
    const std::string expected = read_outcome(read_ods_content(c.content, {.threads = 1}));
    for (const unsigned threads : {2u, 4u, 8u}) {
      const std::string pieces = read_outcome(read_ods_content(c.content, {.threads = threads}));
      EXPECT_EQ(pieces, expected) << threads << " threads " << first_difference(pieces, expected);
    }
    const std::string packaged = read_outcome(read_ods(ods_file(c.content), OdsWalkOptions{.threads = 4}));
    EXPECT_EQ(packaged, expected) << "packaged " << first_difference(packaged, expected);
  }
}

// A content long enough for many rounds of pieces, whose readers read again in the rounds
// after: a second sheet, texts met again rounds later, a format first needed midway (a piece
// that makes one is left to the walk) and a row the pieces leave to the walk read as one pass.
TEST(OdsImport, PieceReadersReadAgainAsNew) {
  // Makes count rows starting at number first. The 29 names come round again throughout both
  // sheets, and the middle row of each call holds an XML comment, so rows 15000, 45000 and, on the
  // second sheet, 20000 go to the walk.
  const auto rows = [](int first, int count, bool percent) {
    std::string out;
    for (int r = first; r < first + count; ++r) {
      const std::string n = std::to_string(r);
      out += "<table:table-row>";
      out += "<table:table-cell office:value-type=\"float\" office:value=\"" + n + ".5\"><text:p>" + n +
             "</text:p></table:table-cell>";
      out += text_cell("name " + std::to_string(r % 29), " office:value-type=\"string\"");
      // Only the second half of the first sheet asks for percentages, so the format is first
      // needed at row 30002, long after the piece readers have begun.
      if (percent && r % 7 == 0) out += text_cell("50%", " office:value-type=\"percentage\" office:value=\"0.5\"");
      if (r == first + count / 2) out += "<table:table-cell><text:p>a<!-- left to the walk -->b</text:p></table:table-cell>";
      out += "</table:table-row>";
    }
    return out;
  };
  const std::string content =
      ods_document(ods_table(rows(0, 30000, false) + rows(30000, 30000, true), "One") +
                   ods_table(rows(0, 40000, false), "Two"));
  ASSERT_GT(content.size(), std::size_t{20} << 20);
  const std::string expected = read_outcome(read_ods_content(content, {.threads = 1}));
  for (const unsigned threads : {4u, 8u}) {
    const std::string pieces = read_outcome(read_ods_content(content, {.threads = threads}));
    EXPECT_EQ(pieces, expected) << threads << " threads " << first_difference(pieces, expected);
  }
  const std::string packaged = read_outcome(read_ods(ods_file(content), OdsWalkOptions{.threads = 8}));
  EXPECT_EQ(packaged, expected) << "packaged " << first_difference(packaged, expected);
}

// What `read` gives, or "out of memory" for that exception; "hung" when it has not returned
// after a time far past its own, so that a hang fails the test instead of the whole run.
std::string outcome_within(std::function<XlsxResult<ImportedWorkbook>()> read) {
  // Shared, because a hung thread outlives this function and must still have a promise to write
  // to. A future taken from a promise does not wait in its destructor, as one from std::async
  // would, so returning "hung" is possible.
  auto done = std::make_shared<std::promise<std::string>>();
  std::future<std::string> outcome = done->get_future();
  std::thread([done, read = std::move(read)] {
    // Only running out of memory is turned into a result. Another exception would leave the
    // thread's function and end the program.
    try {
      done->set_value(read_outcome(read()));
    } catch (const std::bad_alloc&) {
      done->set_value("out of memory");
    }
  }).detach();
  // On a timeout the detached thread goes on running, so what it reads must not belong to the
  // caller's stack.
  if (outcome.wait_for(std::chrono::minutes(2)) != std::future_status::ready) return "hung";
  return outcome.get();
}

// Out of memory on any thread of the import (a hostile file) reaches the caller once the
// other threads have stopped, as for .xlsx: it neither ends the program nor leaves the import
// waiting for a thread that is gone.
TEST(OdsImport, AnExceptionOnAnyThreadReachesTheCaller) {
  // Long enough that slices the walk no longer takes would fill the queue between them.
  std::string rows;
  for (int row = 0; row < 12000; ++row) rows += varied_row(row);
  // Held by shared pointers that the reading functions copy, so the bytes stay alive for a thread
  // that is still running after the test has given up on it.
  const auto content = std::make_shared<const std::string>(ods_document(ods_table(rows)));
  const auto file = std::make_shared<const std::string>(ods_file(*content));
  struct Case {
    const char* what;
    bool packaged;
    OdsWalkOptions options;
  };
  // Each case sets one throwing point, by slice for the inflating side or by piece for the reading
  // side. With one thread the content inflates on the walking thread, with more on its own, so the
  // exception starts in a different place each time.
  const Case cases[] = {
      {"inflating on the walking thread", true, {.threads = 1, .throw_at_slice = 2}},
      {"inflating on its own thread", true, {.threads = 4, .throw_at_slice = 1}},
      {"inflating on its own thread, later", true, {.threads = 4, .throw_at_slice = 3}},
      {"a piece, the inflating thread waiting", true, {.threads = 4, .throw_at_piece = 1}},
      {"a later piece, the inflating thread waiting", true, {.threads = 8, .throw_at_piece = 20}},
      {"a piece of a content held whole", false, {.threads = 4, .throw_at_piece = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied out of the case so that the functions below own their options and do not refer to the
    // table.
    const OdsWalkOptions options = c.options;
    const std::string outcome =
        c.packaged ? outcome_within([file, options] { return read_ods(*file, options); })
                   : outcome_within([content, options] { return read_ods_content(*content, options); });
    EXPECT_EQ(outcome, "out of memory");
  }
  // The same reader reads the file whole on as many threads once nothing throws.
  EXPECT_EQ(outcome_within([file] { return read_ods(*file, OdsWalkOptions{.threads = 8}); }),
            read_outcome(read_ods_content(*content)));
}

// Damage the content's CRC shows is reported as the package's, before any fault of the
// document, whether the content inflates on the walking thread or on one of its own (whose
// bytes are checked beside the walk), and whether the walk read to the end or stopped early.
TEST(OdsImport, AWrongContentCrcIsReportedOnAnyThreads) {
  std::string rows;
  for (int row = 0; row < 12000; ++row) rows += varied_row(row);
  const std::string fault = "<table:table-row><table:table-cell><text:p>x</text:span></table:table-cell></table:table-row>";
  // The fault goes before the rows, so that walk stops near the start of a long content and most
  // of the bytes are never walked, yet the checksum must still be judged over all of them.
  for (const std::string& late : {std::string(), fault}) {
    SCOPED_TRACE(late.empty() ? "whole" : "a fault in the document");
    const std::string content = ods_document(ods_table(late + rows));
    const std::string intact = ods_file(content);
    // Only the declared checksum is changed. The compressed data stays intact, so nothing but the
    // comparison of checksums can reveal the damage.
    std::string damaged = intact;
    damaged[central_record(damaged, 1) + 16] ^= 1;  // content.xml's CRC, as its directory entry declares it
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      auto read = read_ods(damaged, OdsWalkOptions{.threads = threads});
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind, XlsxErrorKind::Zip);
      EXPECT_EQ(read.error().message, "content.xml: CRC mismatch");
      // The same content with its checksum intact shows that the error came from the checksum: it
      // reads when there is no fault, and is refused for the document's own fault when there is
      // one.
      auto good = read_ods(intact, OdsWalkOptions{.threads = threads});
      EXPECT_EQ(good.has_value(), late.empty());
    }
  }
}

TEST(OdsImport, SheetNames) {
  // Four names to repair or keep: quotes around a name are taken off, an empty name becomes Sheet2
  // from its position, "data" stays, and "DATA" gets a number because names that differ only in
  // case clash.
  const std::string doc = ods_document(ods_table("", "'Q1'") + ods_table("", "") + ods_table("", "data") +
                                       "<table:table table:name=\"DATA\"/>");
  auto read = read_ods(ods_file(doc));
  ASSERT_TRUE(read) << read.error().message;
  std::vector<std::string> names;
  for (const auto& sheet : read->workbook.sheets) names.push_back(sheet->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Q1", "Sheet2", "data", "DATA (2)"}));
  // Three names were changed, yet there are two notices in all.
  EXPECT_EQ(read->warnings.size(), 2u);
  std::string many;
  // One table more than the limit of 1024, each without a name or rows, so only the count of
  // sheets can be refused.
  for (int i = 0; i < 1025; ++i) many += "<table:table/>";
  EXPECT_EQ(read_ods(ods_file(ods_document(many))).error(), XlsxError::too_large("ODS contains more than 1024 sheets"));
}

TEST(OdsImport, DocumentAndPackageFaults) {
  const std::string table = ods_table("<table:table-row>" + text_cell("a") + "</table:table-row>");
  const std::string good = ods_document(table);
  struct Case {
    const char* name;
    std::string file;
    std::string error;  // empty: accepted
  };
  // A package may lack the manifest, but one that lists encryption data is refused, and the
  // mimetype must match to the byte, so a trailing line feed fails. The document cases separate a
  // root with no content, a body of another document type, two spreadsheets, and a spreadsheet
  // without tables, each with its own message. The space count of 1048577 is one more than 1 MiB.
  const Case cases[] = {
      {"no manifest", ods_file(good), ""},
      {"plain manifest", ods_file(good, {{"META-INF/manifest.xml",
                                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:"
                                          "manifest:1.0\"><manifest:file-entry/></manifest:manifest>"}}),
       ""},
      {"encrypted", ods_file(good, {{"META-INF/manifest.xml",
                                     "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:"
                                     "1.0\"><manifest:file-entry><manifest:encryption-data/></manifest:file-entry>"
                                     "</manifest:manifest>"}}),
       "encrypted ODS files are not supported"},
      {"mimetype with a line feed", make_zip({{"mimetype", std::string(kMime) + "\n"}, {"content.xml", good}}),
       "missing or invalid ODS mimetype"},
      {"no content", make_zip({{"mimetype", std::string(kMime)}}), "ODS content.xml is missing"},
      {"nbsp entity", ods_file(ods_document(ods_table("<table:table-row>" + text_cell("&nbsp;") + "</table:table-row>"))),
       "ODS: unsupported XML entity"},
      {"doctype", ods_file("<!DOCTYPE x>" + good), "ODS: DOCTYPE is not supported"},
      {"text document",
       ods_file("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
                "<office:body><office:text/></office:body></office:document-content>"),
       "ODS: incomplete ODS document"},
      {"two spreadsheets",
       ods_file("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
                "<office:body><office:spreadsheet/><office:spreadsheet/></office:body></office:document-content>"),
       "ODS: multiple spreadsheets in one document"},
      {"empty root",
       ods_file("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>"),
       "ODS: expected office:document-content with a spreadsheet"},
      {"no table", ods_file(ods_document("")), "ODS contains no worksheets"},
      {"repeated spaces", ods_file(ods_document(ods_table(
                              "<table:table-row>" + text_cell("<text:s text:c=\"1048577\"/>") + "</table:table-row>"))),
       "ODS repeated spaces exceed 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_ods(c.file);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error().message;
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.error);
    }
  }
  EXPECT_TRUE(package_is_ods(ods_file(good)));
  // A table without rows is still a sheet, unlike a spreadsheet with no table, which is refused
  // above.
  auto empty_table = read_ods(ods_file(ods_document(ods_table(""))));
  ASSERT_TRUE(empty_table);
  EXPECT_EQ(empty_table->workbook.sheets.size(), 1u);
}

}  // namespace
}  // namespace tabulon::xlsx
