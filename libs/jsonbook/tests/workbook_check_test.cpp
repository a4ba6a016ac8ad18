// The check after reading: hostile files that read but break a rule the model relies on are
// refused with a message naming the member; unusable sizes are put back.
#include <cmath>
#include <fstream>
#include <sstream>

#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/sheet.hpp"
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

std::string minimal_with(std::string_view from, std::string_view to) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/minimal.json", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// What opening the text says: a read error, the check's refusal, or "ok".
std::string verdict(const std::string& text) {
  auto book = parse_workbook_json(text);
  if (!book) return "read: " + book.error().text();
  if (auto refused = check_workbook(*book)) return *refused;
  return "ok";
}

constexpr std::string_view kEmptyCells = R"("cells": {
    "bands": {},
    "len": 0
   })";
constexpr std::string_view kRange = R"({"start": {"row": 0, "col": 0}, "end": {"row": 2, "col": 1}})";
const std::string kBackwards = R"({"start": {"row": 5, "col": 0}, "end": {"row": 2, "col": 1}})";
const std::string kPastEnd = R"({"start": {"row": 0, "col": 0}, "end": {"row": 1048576, "col": 1}})";

TEST(WorkbookCheck, RefusesHostileFiles) {
  const std::string table_head = R"({"id": 1, "name": "T", "range": )" + std::string(kRange) +
                                 R"(, "header_row": true, "totals_row": false, "style": "", "banded_rows": false,
      "banded_cols": false, "first_col": false, "last_col": false, "filter_button": true, "columns": )";
  const std::string two_columns = R"([{"name": "a", "totals": "None"}, {"name": "b", "totals": "None"}])";
  struct Case {
    std::string_view from;
    std::string to;
    std::string_view message;
  };
  const Case kCases[] = {
      {R"("active_sheet": 0)", R"("active_sheet": 1)", "`active_sheet`: sheet 1 is asked for, but the workbook has 1 sheet"},
      {R"("names": [])", R"("names": [{"name": "N", "scope": 3, "formula": "1", "comment": "", "hidden": false}])",
       "`names`: `N` belongs to sheet 3, but the workbook has 1 sheet"},
      {R"("name": "Sheet1")", R"("name": "a/b")", "`sheets`: sheet 1 ('a/b'): "},
      {R"("name": "Sheet1")", R"("name": "")", "`sheets`: sheet 1 (''): "},
      {R"("name": "Sheet1")", R"("name": "Sheet\u00001")", "`sheets`: sheet 1: a sheet name can't contain the NUL character"},
      {R"("merges": [])", "\"merges\": [" + kBackwards + "]",
       "sheet 1 ('Sheet1'): `merges`: the range from row 5, column 0 to row 2, column 1 starts after its end"},
      {R"("merges": [])", "\"merges\": [" + kPastEnd + "]",
       "sheet 1 ('Sheet1'): `merges`: the cell at row 1048576, column 1 lies past the last row or column of a sheet"},
      {R"("view_active": {)", R"("view_active": {"row": 0, "col": 16384}, "unused": {)", "sheet 1 ('Sheet1'): `view_active`: the cell at "},
      {R"("validations": [])",
       R"("validations": [[[)" + kBackwards + R"(], "Any", "Between", "", null, true, true, "", "", true, "", "", "Stop", true]])",
       "sheet 1 ('Sheet1'): `validations`: the range from row 5"},
      {R"("tables": [])", "\"tables\": [" + table_head + "[]}]",
       "sheet 1 ('Sheet1'): `tables`: table `T` has 0 columns for a range 2 columns wide"},
      {R"("tables": [])", "\"tables\": [" + table_head + two_columns + R"(, "filter": [[2, {"AboveAverage": true}]]}])",
       "sheet 1 ('Sheet1'): `tables`: a criterion is set on column 2 of a range 2 columns wide"},
      {R"("tables": [])", R"("autofilter": {"range": )" + std::string(kRange) + R"(, "criteria": [[5, {"AboveAverage": false}]]}, "tables": [])",
       "sheet 1 ('Sheet1'): `autofilter`: a criterion is set on column 5 of a range 2 columns wide"},
      {R"("rows": {})", R"("rows": {"1048576": [null, true, 0, false, null]})",
       "sheet 1 ('Sheet1'): `rows`: row 1048576 lies past the last row"},
      {R"("merges": [])", R"("freeze": [2000000, 0], "merges": [])", "sheet 1 ('Sheet1'): `freeze`: "},
      {R"("print": {)", R"("print": {"print_area": )" + kBackwards + ", ", "sheet 1 ('Sheet1'): `print`: the range from"},
      {R"("row_breaks": [])", R"("row_breaks": [1048576])", "sheet 1 ('Sheet1'): `print`: a page break after row 1048576"},
      {R"("charts": [])", R"("charts": [[1, "Pie", [[0, 99999], 0, 0, 1, 1], null, [], "None", false, false, 0, null, null, null, false]])",
       "sheet 1 ('Sheet1'): `charts`: the cell at row 0, column 99999"},
      {kEmptyCells, R"("cells": {"bands": {"0": {"rows": {"0": {"0": {"value": ["Number", 1], "formula": {"text": "1", "array": )" +
                              kBackwards + R"(}, "style": 0}}}}}, "len": 1})",
       "sheet 1 ('Sheet1'): `cells`: the range from row 5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.to);
    const std::string got = verdict(minimal_with(c.from, c.to));
    EXPECT_TRUE(got.starts_with(c.message)) << got;
  }
}

TEST(WorkbookCheck, PutsUnusableSizesBack) {
  auto book = parse_workbook_json(minimal_with(R"("rows": {})", R"("rows": {"3": [null, false, 0, false, null]}, "zoom_x": 0)"));
  ASSERT_TRUE(book) << book.error().text();
  model::Sheet& sheet = *book->sheet_mut(0);
  sheet.default_col_width = std::nanf("");
  sheet.default_row_height = -4;
  sheet.rows[3].size = std::numeric_limits<float>::infinity();
  sheet.zoom = 0;
  sheet.print.scale = 1000;
  sheet.print.margins[2] = std::nanf("");
  sheet.images.push_back(model::Image{});
  sheet.images[0].anchor.width = std::numeric_limits<float>::infinity();
  book->calc.max_iterations = 4'000'000'000u;
  EXPECT_EQ(check_workbook(*book), std::nullopt);
  EXPECT_EQ(book->sheets[0]->default_col_width, model::kDefaultColWidth);
  EXPECT_EQ(book->sheets[0]->default_row_height, model::kDefaultRowHeight);
  EXPECT_EQ(book->sheets[0]->rows.at(3).size, std::nullopt);
  EXPECT_EQ(book->sheets[0]->zoom, 10);
  EXPECT_EQ(book->sheets[0]->print.scale, 400);
  EXPECT_EQ(book->sheets[0]->print.margins, model::kNormalMargins);
  EXPECT_EQ(book->sheets[0]->images[0].anchor.width, 0.0f);
  EXPECT_EQ(book->calc.max_iterations, model::kMaxIterationsLimit);
}

// What a workbook file can't hold is cut or dropped as a file's reader does, each kind of
// change said once; a workbook within the limits is left as it is.
TEST(WorkbookLimits, CutsTextsResetsStylesAndDropsOverlappingMerges) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  const auto styles = static_cast<std::uint32_t>(book.styles.size());
  std::string longest;
  for (int i = 0; i < 32'767; ++i) longest += "\u00e9";
  sheet.put_value(0, 0, core::Value::text_from_string(longest + "\u00e9x"));
  sheet.put_value(1, 0, core::Value::text_from_str(longest));
  sheet.put_value(2, 0, core::Value::text_from_string(std::string(40'000, 'a')));
  sheet.cells.set(3, 0, model::Cell{core::Value::number(1), nullptr, styles + 4});
  sheet.cells.set(4, 0, model::Cell{core::Value(), nullptr, styles});
  sheet.cells.set(5, 0, model::Cell{core::Value::number(2), nullptr, styles - 1});
  sheet.rows[7].style = styles + 1;
  sheet.cols[2].style = 0;
  sheet.cols[3].style = styles;
  const auto range = [](std::string_view a1) { return *core::RangeRef::parse_a1(a1); };
  // C3:D4 is listed first but starts lower, so A1:C3 stays.
  sheet.merges = {range("C3:D4"), range("A1:C3"), range("F1:G2"), range("G2:H3"), range("F1:G2"),
                  range("A5:B6"), range("J1:J9"), range("I5:K5")};
  model::Workbook untouched = book;

  EXPECT_EQ(fit_workbook_limits(book),
            (std::vector<std::string>{
                "some texts were longer than the 32,767 characters a cell holds and were cut",
                "some cells, rows or columns had a style past the style table and were given the default style",
                "some merged ranges overlapped one before them and were dropped"}));
  const model::Sheet& fitted = *book.sheets[0];
  // Compared whole but not printed: a failure would show 64 KB.
  EXPECT_TRUE(fitted.value_at(0, 0).as_text() == longest);
  EXPECT_TRUE(fitted.value_at(1, 0).as_text() == longest);
  EXPECT_TRUE(fitted.value_at(2, 0).as_text() == std::string(32'767, 'a'));
  EXPECT_EQ(fitted.cells.style_at(3, 0), 0u);
  EXPECT_FALSE(fitted.cells.holds(4, 0));
  EXPECT_EQ(fitted.cells.style_at(5, 0), styles - 1);
  EXPECT_EQ(fitted.rows.at(7).style, std::nullopt);
  EXPECT_EQ(fitted.cols.at(2).style, 0u);
  EXPECT_EQ(fitted.cols.at(3).style, std::nullopt);
  EXPECT_EQ(fitted.merges, (std::vector<core::RangeRef>{range("A1:C3"), range("F1:G2"), range("A5:B6"), range("J1:J9")}));

  // Once fitted, nothing more changes.
  EXPECT_EQ(fit_workbook_limits(book), std::vector<std::string>{});
  model::Sheet& clean = *untouched.sheet_mut(0);
  clean = model::Sheet("Sheet1");
  clean.put_value(0, 0, core::Value::text_from_str(longest));
  clean.merges = {range("A1:B2"), range("C1:D2"), range("A3:D3")};
  EXPECT_EQ(fit_workbook_limits(untouched), std::vector<std::string>{});
  EXPECT_EQ(untouched.sheets[0]->merges.size(), 3u);
}

TEST(WorkbookCheck, NumbersWrittenAsNullRead) {
  // A writer puts null for a number that is not finite; such a file opens.
  auto book = parse_workbook_json(minimal_with(R"("default_col_width": 64)", R"("default_col_width": null)"));
  ASSERT_TRUE(book) << book.error().text();
  EXPECT_TRUE(std::isnan(book->sheets[0]->default_col_width));
  EXPECT_EQ(check_workbook(*book), std::nullopt);
  EXPECT_EQ(book->sheets[0]->default_col_width, model::kDefaultColWidth);
  auto bar = read_json<model::CfValue>(R"({"Number": null})");
  ASSERT_TRUE(bar) << bar.error().text();
  EXPECT_TRUE(std::isnan(std::get<model::CfValue::Number>(bar->kind).value));
  // Only the file form takes null for a number: a parsed parameter still refuses it.
  EXPECT_EQ(testing::parsed_failure<model::Anchor>(R"([[0, 0], null, 0, 1, 1])"),
            "invalid type: null, expected f32");
}

}  // namespace
}  // namespace tabulon::jsonbook
