// Whole legacy workbooks: the fixtures of our own BIFF8 writer (tests/data/xls/make_xls_books.py)
// and the files two independent programs converted from openpyxl sources
// (tests/data/xls/make_interop_books.py).
#include "tabulon/xlsx/xls_reader.hpp"

#include <gtest/gtest.h>

#include <span>
#include <utility>

#include "read_file.hpp"
#include "saved_package.hpp"
#include "zip_fixture.hpp"
#include "tabulon/calc/recalc.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/file_kind.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {
namespace {

std::string xls_fixture(const std::string& name) {
  std::string bytes = testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/xls/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

constexpr std::string_view kSummaryStart = "Imported from a legacy 97-2003 (.xls) workbook: ";

std::string formula_in(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  auto cell = sheet.cells.get(row, col);
  return cell && cell->formula ? cell->formula->text : "";
}

TEST(ReadXls, RefusedFilesSayWhatToDo) {
  struct Case {
    const char* file;
    XlsxError error;
  };
  const Case kCases[] = {
      {"book_stream.xls",
       XlsxError::spreadsheet("XLS: BIFF5 (5.0/95) workbooks are not supported; save the file as .xlsx and try again.")},
      {"encrypted.xls",
       XlsxError::spreadsheet("XLS: this .xls workbook is password-protected (encrypted). Merrow Tessel can't open "
                              "encrypted .xls files; remove the password in the program that made it and try again.")},
      {"only_chart.xls", XlsxError::spreadsheet("XLS: the workbook has no worksheets Merrow Tessel can read")},
      {"truncated.xls", XlsxError::spreadsheet("XLS: truncated record header")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    auto read = read_xls(xls_fixture(c.file));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.error);
  }
  auto not_cfb = read_xls("plain text");
  ASSERT_FALSE(not_cfb);
  EXPECT_EQ(not_cfb.error().message, "XLS: damaged compound file: missing signature");
}

TEST(ReadXls, HostileRecordsReadWhole) {
  auto read = read_xls(xls_fixture("hostile.xls"));
  ASSERT_TRUE(read) << read.error().message;
  const model::Workbook& wb = read->workbook;
  ASSERT_EQ(wb.sheets.size(), 2u);
  const model::Sheet& data = *wb.sheets[0];
  EXPECT_EQ(data.name, "Data");
  EXPECT_EQ(wb.sheets[1]->visibility, model::Visibility::Hidden);
  EXPECT_EQ(data.cells.value_at(0, 0).as_text(), "plain");
  EXPECT_EQ(data.cells.value_at(1, 0).as_text(), "ab\xCE\xB1\xCE\xB2");
  EXPECT_EQ(data.cells.value_at(2, 0).as_text(), "split");
  const double rks[] = {0, -1, 0.03, 0.01};
  for (std::uint32_t row = 0; row < 4; ++row) EXPECT_DOUBLE_EQ(data.cells.value_at(row, 1).as_number(), rks[row]);
  EXPECT_EQ(data.cells.value_at(4, 4), core::Value::number(3));  // the third MULRK entry
  EXPECT_EQ(data.cells.value_at(5, 1), core::Value::error(core::CellError::Num));
  EXPECT_EQ(data.cells.value_at(0, 2).as_text(), "plain");
  EXPECT_EQ(formula_in(data, 0, 2), "A1");
  for (std::uint32_t row = 0; row < 10; ++row) EXPECT_EQ(formula_in(data, row, 3), "B" + std::to_string(row + 1) + "*2");
  auto array = data.cells.get(1, 5);
  ASSERT_TRUE(array && array->formula);
  EXPECT_EQ(array->formula->array, core::RangeRef::parse_a1("F2:G3"));
  EXPECT_EQ(data.cells.value_at(0, 7), core::Value::number(42));
  EXPECT_EQ(formula_in(data, 0, 8), "IFERROR(1/0,2)");
  const auto style_code = [&](std::uint32_t row, std::uint32_t col) {
    return std::string(wb.styles.get(data.cells.get(row, col)->style).number_format());
  };
  EXPECT_EQ(style_code(10, 0), "m/d/yyyy");  // the built-in code of format 14
  EXPECT_EQ(style_code(10, 1), "0.00%");
  EXPECT_EQ(data.cells.get(0, 1)->style, 0u);  // "GENERAL" is the default style
  EXPECT_EQ(data.cols.at(0).size, 70.0f);
  EXPECT_FALSE(data.cols.contains(1));
  EXPECT_EQ(data.merges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("A20:B21")}));
  EXPECT_EQ(data.print.print_area, core::RangeRef::parse_a1("A1:D20"));
  ASSERT_EQ(wb.names.size(), 1u);  // the print area and the prefixed function name make no names
  EXPECT_EQ(wb.names[0].name, "Total");
  EXPECT_EQ(wb.names[0].formula, "Data!$B$1");
  ASSERT_FALSE(read->warnings.empty());
  EXPECT_TRUE(read->warnings[0].starts_with(kSummaryStart));
  const std::vector<std::string> rest(read->warnings.begin() + 1, read->warnings.end());
  EXPECT_EQ(rest, (std::vector<std::string>{
                      "Cell comments in .xls files are not imported yet.",
                      "Some formulas use unknown function; their saved results were kept as values.",
                      "Chart sheets in .xls files are not imported yet and were skipped.",
                      "VBA modules and other non-worksheet sheets were skipped.",
                  }));
}

// A print name spelled with the file prefix is the built-in name: it sets the sheet's print
// setting and makes no name of its own, so the save writes each print name once.
TEST(ReadXls, PrintNamesBecomeTheSheetsPrintSettings) {
  auto read = read_xls(xls_fixture("print_names.xls"));
  ASSERT_TRUE(read) << read.error().message;
  const model::Workbook& wb = read->workbook;
  EXPECT_TRUE(wb.names.empty());
  EXPECT_EQ(wb.sheets[0]->print.print_area, core::RangeRef::parse_a1("A1:C3"));
  EXPECT_EQ(wb.sheets[1]->print.print_area, core::RangeRef::parse_a1("B5:D10"));
  EXPECT_EQ(wb.sheets[1]->print.title_rows, (std::optional<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}}));
  const std::string workbook_xml = testing::save(wb).part("xl/workbook.xml");
  const auto count = [&](std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = workbook_xml.find(text); at != std::string::npos; at = workbook_xml.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("name=\"_xlnm.Print_Area\" localSheetId=\"0\""), 1u);
  EXPECT_EQ(count("name=\"_xlnm.Print_Area\" localSheetId=\"1\""), 1u);
  EXPECT_EQ(count("Print_Titles"), 1u);
  EXPECT_EQ(count("print_titles"), 0u);
}

TEST(ReadXls, OpensOnTheFirstVisibleSheet) {
  auto read = read_xls(xls_fixture("hidden_first.xls"));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->workbook.active_sheet, 1u);
  EXPECT_EQ(read->workbook.sheets[0]->visibility, model::Visibility::Hidden);
}

TEST(ReadXls, DetectsTheWorkbookStream) {
  EXPECT_TRUE(cfb_has_workbook_stream(xls_fixture("hostile.xls")));
  EXPECT_TRUE(cfb_has_workbook_stream(xls_fixture("book_stream.xls")));
  EXPECT_FALSE(cfb_has_workbook_stream("not a compound file"));
  FileKindProbes probes = default_file_kind_probes();
  probes.cfb_has_workbook_stream = &cfb_has_workbook_stream;
  EXPECT_EQ(detect_file_kind(xls_fixture("hostile.xls"), probes), FileKind::Xls);
}

// The cells of column A of the functions sheet hold formulas whose source text is in column B,
// compared in normal form. `rewritten` gives what a producer itself wrote differently.
void expect_source_formulas(const std::string& file,
                            std::span<const std::pair<std::string_view, std::string_view>> rewritten = {}) {
  SCOPED_TRACE(file);
  auto read = read_xls(xls_fixture(file));
  ASSERT_TRUE(read) << read.error().message;
  const model::Sheet& sheet = *read->workbook.sheets[0];
  std::size_t compared = 0;
  for (std::uint32_t row = 0;; ++row) {
    const core::Value source = sheet.cells.value_at(row, 1);
    if (!source.is_text()) break;
    SCOPED_TRACE(source.as_text());
    std::string expected = model::Formula::parse(source.as_text()).text;
    for (const auto& [from, to] : rewritten)
      if (expected == from) expected = to;
    EXPECT_EQ(formula_in(sheet, row, 0), expected);
    ++compared;
  }
  EXPECT_GE(compared, 240u);
}

TEST(ReadXls, IndependentProducersFunctionsDecodeAsTheirSource) {
  // Program A writes the functions TRUE() and FALSE() as the constants.
  constexpr std::pair<std::string_view, std::string_view> kProgramA[] = {{"TRUE()", "TRUE"}, {"FALSE()", "FALSE"}};
  expect_source_formulas("functions_a.xls", kProgramA);
  // Program B writes the optional second argument of FIXED as a missing one.
  constexpr std::pair<std::string_view, std::string_view> kProgramB[] = {{"FIXED(1)", "FIXED(1,)"}};
  expect_source_formulas("functions_b.xls", kProgramB);
}

TEST(ReadXls, IndependentProducersValuesAndFormulas) {
  for (const char* file : {"interop_a.xls", "interop_b.xls"}) {
    SCOPED_TRACE(file);
    auto read = read_xls(xls_fixture(file));
    ASSERT_TRUE(read) << read.error().message;
    const model::Workbook& wb = read->workbook;
    const model::Sheet& values = *wb.sheets[0];
    EXPECT_EQ(values.cells.value_at(0, 0), core::Value::number(1.5));
    EXPECT_EQ(values.cells.value_at(0, 1).as_text(), "text \xC3\xA9");
    EXPECT_EQ(values.cells.value_at(0, 2), core::Value::boolean(true));
    EXPECT_EQ(formula_in(values, 1, 1), "A1*2");
    EXPECT_EQ(formula_in(values, 2, 0), "SUM(A1:A2)");
    EXPECT_EQ(formula_in(values, 2, 2), "IFERROR(1/0,-1)");
    EXPECT_EQ(formula_in(values, 3, 0), "Hidden!A1+1");
    for (std::uint32_t row = 5; row < 15; ++row) EXPECT_EQ(formula_in(values, row, 1), "A" + std::to_string(row + 1) + "*2+1");
    EXPECT_EQ(values.merges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("D6:E7")}));
    EXPECT_EQ(wb.sheets[1]->visibility, model::Visibility::Hidden);
    ASSERT_FALSE(wb.names.empty());
    EXPECT_EQ(wb.names[0].formula, "Values!$F$1");
    for (const std::string& warning : read->warnings) EXPECT_NE(warning, "Macro names were skipped.");
  }
  auto old = read_xls(xls_fixture("interop_b_biff5.xls"));
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().message,
            "XLS: BIFF5 (5.0/95) workbooks are not supported; save the file as .xlsx and try again.");
}

// The formulas of legacy_formulas.xls with the results their producer saved, which has no
// dynamic arrays: a range where one value is wanted meets the formula's row or column, an
// array gives its first element, and only ARRAY records make array formulas.
struct LegacyCase {
  std::string_view cell;
  core::Value saved;
  bool array = false;
};

std::vector<LegacyCase> legacy_cases() {
  using core::CellError;
  using core::Value;
  const auto n = [](double x) { return Value::number(x); };
  const auto e = [](CellError code) { return Value::error(code); };
  return {
      {"M1", e(CellError::Value)},      // C7+G7:J7 in a column the range does not cover
      {"H12", n(12)},                   // C7+G7:J7 through H7
      {"M2", e(CellError::Value)},      // K7:L10&D7&F7: a block meets no single cell
      {"M3", e(CellError::Ref)},        // INDEX(threeByThree,5,1): past the rows
      {"M4", e(CellError::Value)},      // INDEX(threeByThree,S1,1): the whole column, off its rows
      {"M21", n(5)},                    // INDEX(threeByThree,S1,2) on a row the column has
      {"M5", Value::boolean(true)},     // ISBLANK(E4:E9): E5, which is empty
      {"M12", Value::boolean(false)},   // ISBLANK(E4:E9) off its rows: #VALUE! is not blank
      {"M6", n(20)},                    // TREND(…,FALSE): the first element
      {"M7", n(19)},                    // MMULT: the top-left element
      {"M8", n(-2)},                    // MINVERSE: the top-left element
      {"M9", n(77)},                    // INDIRECT("Indirect!8:8",TRUE): the cell in column M
      {"M10", e(CellError::NA)},        // ERROR.TYPE({1,2,3})
      {"G17", n(2)},                    // VLOOKUP(G7:J7,A20:C22,2,FALSE) looks up G7
      {"M17", e(CellError::Value)},     // the same where no cell of G7:J7 is met
      {"G13", n(2)}, {"J13", n(8)}, {"K13", e(CellError::Value)},  // shared $G$7:$J$7*2
      {"G14", n(2)}, {"J14", n(8)}, {"K14", n(2)},                 // shared G$7:J$7*2, moved
      {"G15", n(2), true}, {"J15", n(8), true},                    // {G7:J7*2} over G15:J15
      {"M15", n(2), true},              // {G7:J7*2} over one cell: the first element
      {"M16", n(2), true},              // {SUM(IF(G7:J7>2,1,0))} over one cell
  };
}

bool same_value(const core::Value& a, const core::Value& b) {
  if (a.is_number() && b.is_number()) return std::abs(a.as_number() - b.as_number()) <= 1e-9;
  return a == b;
}


// Each case's formula recalculated in a copy gives the result saved with it.
void expect_saved_results(const model::Workbook& read, std::string_view what) {
  SCOPED_TRACE(what);
  model::Workbook copy = read;
  calc::CalcGraph graph;
  calc::recalc_all(graph, copy);
  for (const LegacyCase& c : legacy_cases()) {
    SCOPED_TRACE(c.cell);
    const auto at = *core::CellRef::parse_a1(c.cell);
    const core::Value got = copy.sheets[0]->value_at(at.row, at.col);
    EXPECT_TRUE(same_value(got, c.saved)) << got.to_display_text();
    // The cells an array formula covers get their values from it; the others hold their
    // formula and the result saved with it.
    const model::Sheet& sheet = *read.sheets[0];
    const model::FormulaPtr formula = sheet.cells.formula_at(at.row, at.col).formula;
    if (!formula && c.array) continue;
    ASSERT_TRUE(formula);
    EXPECT_TRUE(same_value(sheet.cells.value_at(at.row, at.col), c.saved));
    EXPECT_EQ(formula->legacy, !c.array);
    EXPECT_EQ(formula->array.has_value(), c.array);
  }
}

TEST(ReadXls, LegacyFormulasGiveTheirSavedResults) {
  auto read = read_xls(xls_fixture("legacy_formulas.xls"));
  ASSERT_TRUE(read) << read.error().message;
  expect_saved_results(read->workbook, "read from .xls");
  const model::Sheet& sheet = *read->workbook.sheets[0];
  EXPECT_EQ(formula_in(sheet, 0, 12), "C7+@G7:J7");
  EXPECT_EQ(formula_in(sheet, 4, 12), "ISBLANK(@E4:E9)");
  EXPECT_EQ(formula_in(sheet, 5, 12), "TREND(P2:P4,Q2:Q4,R2:R4,FALSE)");
  EXPECT_EQ(sheet.cells.get(14, 12)->formula->array, core::RangeRef::parse_a1("M15"));

  // Saved as .xlsx, the formulas go without the dynamic-array mark and without the "@" their
  // reading added, so they read back as legacy formulas with the same results.
  const testing::SavedPackage saved = testing::save(read->workbook);
  const std::string& sheet_xml = saved.part("xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet_xml.find(" cm=\""), std::string::npos);
  EXPECT_EQ(sheet_xml.find("SINGLE"), std::string::npos);
  EXPECT_NE(sheet_xml.find("<f>C7+G7:J7</f>"), std::string::npos);
  EXPECT_NE(sheet_xml.find("<f t=\"array\" ref=\"M15\">G7:J7*2</f>"), std::string::npos);
  auto back = read_xlsx(saved.bytes);
  ASSERT_TRUE(back) << back.error().message;
  expect_saved_results(back->workbook, "read back from the saved .xlsx");
}

// The errors sheet of legacy_formulas.xls (every error code as a cell and as a formula's
// saved result, then two logical values) reads as its twin saved as .xlsx does.
TEST(ReadXls, SavedErrorsReadAsTheirXlsxTwin) {
  constexpr std::string_view kSaved[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?",
                                         "#NUM!",  "#N/A",    "#GETTING_DATA", "TRUE", "FALSE"};
  std::string rows;
  for (std::size_t row = 0; row < std::size(kSaved); ++row) {
    const std::string r = std::to_string(row + 1);
    const std::string type = row < 8 ? "e" : "b";
    const std::string v = row < 8 ? std::string(kSaved[row]) : row == 8 ? "1" : "0";
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"" + type + "\"><v>" + v + "</v></c><c r=\"B" + r +
            "\" t=\"" + type + "\"><f>A" + r + "</f><v>" + v + "</v></c></row>";
  }
  const std::string twin = testing::make_zip(
      {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="Errors" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
  auto xlsx = read_xlsx(twin);
  ASSERT_TRUE(xlsx) << xlsx.error().message;
  auto xls = read_xls(xls_fixture("legacy_formulas.xls"));
  ASSERT_TRUE(xls) << xls.error().message;
  const model::Sheet& from_xlsx = *xlsx->workbook.sheets[0];
  const model::Sheet& from_xls = *xls->workbook.sheets[2];
  EXPECT_EQ(from_xls.name, from_xlsx.name);
  for (std::uint32_t row = 0; row < std::size(kSaved); ++row) {
    for (std::uint32_t col = 0; col < 2; ++col) {
      SCOPED_TRACE(std::string(kSaved[row]) + (col == 0 ? " as a cell" : " as a result"));
      const core::Value value = from_xls.cells.value_at(row, col);
      EXPECT_EQ(value, from_xlsx.cells.value_at(row, col));
      EXPECT_EQ(value.to_display_text(), kSaved[row]);
      EXPECT_EQ(formula_in(from_xls, row, col), formula_in(from_xlsx, row, col));
    }
  }
}

}  // namespace
}  // namespace tabulon::xlsx
