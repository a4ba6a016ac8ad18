// The OpenDocument reader: cell values and their formats, text gathering, repeats and spans
// against the grid and the import limits, the strict XML it reads, and the package checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ods/ods_content.hpp"
#include "ods/ods_values.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/xlsx/ods_reader.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using namespace testing;

constexpr std::string_view kMime = "application/vnd.oasis.opendocument.spreadsheet";

std::string ods_document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
         "<office:body><office:spreadsheet>" +
         body + "</office:spreadsheet></office:body></office:document-content>";
}

std::string ods_table(const std::string& rows, const std::string& name = "Data") {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

std::string ods_file(const std::string& content, const Entries& more = {}) {
  Entries entries = {{"mimetype", std::string(kMime)}, {"content.xml", content}};
  for (const auto& entry : more) entries.push_back(entry);
  return make_zip(entries);
}

XlsxResult<ImportedWorkbook> read_rows(const std::string& rows) { return read_ods(ods_file(ods_document(ods_table(rows)))); }

std::string text_cell(const std::string& text, const std::string& attrs = "") {
  return "<table:table-cell" + attrs + "><text:p>" + text + "</text:p></table:table-cell>";
}

TEST(OdsValues, TypesAndFormats) {
  struct Case {
    const char* name;
    OdsCellInput input;
    core::Value value;
    std::string_view format;  // "General" for style 0
    bool notice = false;
  };
  const double feb29 = *core::date_to_serial(false, 2024, 2, 29);
  const double jan15 = *core::date_to_serial(false, 2024, 1, 15);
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
    OdsFormatStyles formats;
    model::StyleTable styles = model::StyleTable::with_defaults();
    std::vector<std::string> warnings;
    const OdsCellValue got = ods_cell_value(c.input, formats, styles, warnings);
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

TEST(OdsImport, ValuesMergesAndTheNoticeOnce) {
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
  EXPECT_EQ(b1->style, a1->style);
  EXPECT_EQ(sheet.cells.get(0, 2)->value, core::Value::text_from_str("29.02.23"));
  EXPECT_EQ(sheet.cells.get(1, 0)->value, core::Value::text_from_str("m"));
  EXPECT_FALSE(sheet.cells.get(1, 1));
  EXPECT_EQ(sheet.cells.get(2, 1)->value, core::Value::text_from_str("inside"));
  EXPECT_EQ(sheet.cells.get(3, 0)->value, core::Value::text_from_str("a&b\u20AC"));
  const std::vector<core::RangeRef> merges = {{{1, 0}, {2, 1}}};
  EXPECT_EQ(sheet.merges, merges);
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
  row += "<table:table-cell office:value-type=\"string\" office:string-value=\"north\"/>";
  auto read = read_rows("<table:table-row>" + row + "</table:table-row>");
  ASSERT_TRUE(read) << read.error().message;
  const model::Sheet& sheet = *read->workbook.sheets[0];
  for (std::uint32_t col = 0; col < std::size(texts); ++col)
    EXPECT_EQ(sheet.cells.get(0, col)->value, core::Value::text_from_str(texts[col])) << col;
  const auto bytes = [&](std::uint32_t col) { return sheet.cells.get(0, col)->value.as_text().data(); };
  EXPECT_EQ(bytes(0), bytes(2));
  EXPECT_EQ(bytes(0), bytes(6));
  EXPECT_EQ(bytes(0), bytes(7));
  EXPECT_EQ(bytes(3), bytes(5));
  EXPECT_NE(bytes(0), bytes(1));
}

TEST(OdsImport, RepeatsAreCountedBeforeCopiesAreMade) {
  const std::string filler = "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell/></table:table-row>";
  struct Case {
    const char* name;
    std::string rows;
    std::string error;  // empty: accepted
    std::size_t cells = 0;
  };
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
    for (const model::CellEntry& entry : sheet->cells.iter_range({{0, 0}, {1'048'575, 16'383}})) {
      const core::Value& value = entry.cell.value;
      char number[32] = "";
      if (value.is_number()) std::snprintf(number, sizeof number, "%.17g", value.as_number());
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
  const std::string n = std::to_string(row);
  std::string out = row % 7 == 3 ? "<table:table-row table:number-rows-repeated=\"2\" table:style-name=\"ro1\">" : "<table:table-row>";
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
  const std::string content = ods_document(ods_table(rows) + ods_table(varied_row(1) + varied_row(5), "Two"));
  ASSERT_GT(content.size(), std::size_t{3} << 20);
  auto whole = read_ods_content(content);
  ASSERT_TRUE(whole) << whole.error().message;
  const std::string expected = workbook_dump(*whole);
  EXPECT_NE(expected.find("merge A"), std::string::npos);
  auto packaged = read_ods(ods_file(content));
  ASSERT_TRUE(packaged) << packaged.error().message;
  EXPECT_EQ(workbook_dump(*packaged), expected);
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
  const std::string faults[] = {
      "<table:table-row><table:table-cell><text:p>x</text:span></table:table-cell></table:table-row>",
      "<table:table-row table:number-rows-repeated=\"0\"><table:table-cell/></table:table-row>",
      "<table:table-row><table:table-cell><text:p>&nbsp;</text:p></table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell office:value=\"1\" office:value=\"2\"/></table:table-row>",
      "<table:table-row><table:table-cell table:number-columns-repeated=\"20000\"><text:p>x</text:p></table:table-cell></table:table-row>",
  };
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    const std::string content = ods_document(ods_table(before + fault + varied_row(7)));
    auto whole = read_ods_content(content);
    ASSERT_FALSE(whole);
    OdsContentReader walk;
    XlsxStatus fed;
    for (std::size_t at = 0; fed && at < content.size(); at += 4093) fed = walk.feed(std::string_view(content).substr(at, 4093));
    const XlsxError sliced = fed ? walk.finish().error() : fed.error();
    EXPECT_EQ(whole.error(), sliced);
  }
}

TEST(OdsImport, SheetNames) {
  const std::string doc = ods_document(ods_table("", "'Q1'") + ods_table("", "") + ods_table("", "data") +
                                       "<table:table table:name=\"DATA\"/>");
  auto read = read_ods(ods_file(doc));
  ASSERT_TRUE(read) << read.error().message;
  std::vector<std::string> names;
  for (const auto& sheet : read->workbook.sheets) names.push_back(sheet->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Q1", "Sheet2", "data", "DATA (2)"}));
  EXPECT_EQ(read->warnings.size(), 2u);
  std::string many;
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
  auto empty_table = read_ods(ods_file(ods_document(ods_table(""))));
  ASSERT_TRUE(empty_table);
  EXPECT_EQ(empty_table->workbook.sheets.size(), 1u);
}

}  // namespace
}  // namespace tabulon::xlsx
