// The document: the workbook record in both forms, the sheet and its cell store filed into
// the model, the maps kept by cell, and the generated fixtures read whole.
#include <chrono>
#include <fstream>
#include <tuple>
#include <vector>
#include <sstream>

#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"
#include "test_support.hpp"

namespace tabulon::jsonbook {
namespace {

// Opens in binary so the bytes arrive unchanged, since the messages checked below count lines and
// columns of this text. A file that can't be opened gives an empty string, which then shows up as
// the parser's end-of-input error.
std::string fixture(std::string_view name) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/" + std::string(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Folds success and error into one string, so a single comparison covers both outcomes and a
// mismatch prints the message that came instead.
std::string failure(std::string_view text) {
  auto book = parse_workbook_json(text);
  return book ? std::string("ok") : book.error().text();
}

// The minimal fixture with one member's text replaced, for cases built from a valid book.
std::string minimal_book_with(std::string_view from, std::string_view to) {
  // Replaces the first match alone, so `from` must be specific enough to hit the member that is
  // meant.
  std::string text = fixture("minimal.json");
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The expectation above doesn't stop the function, and `replace` at `npos` would throw, so
  // without this test a fixture that no longer matches would end in an exception.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

constexpr std::string_view kNoCells = R"("cells": {
    "bands": {},
    "len": 0
   })";

// Checks values of every kind the document holds, so a change to `full.json` has to be matched
// here. The two ASSERTs come first because the lines after them dereference the book and both
// sheets.
TEST(WorkbookJson, ReadsTheFullFixture) {
  auto book = parse_workbook_json(fixture("full.json"));
  ASSERT_TRUE(book) << book.error().text();
  ASSERT_EQ(book->sheets.size(), 2u);
  const model::Sheet& data = *book->sheets[0];
  EXPECT_EQ(data.name, "Data");
  EXPECT_EQ(data.cells.size(), 9u);
  EXPECT_EQ(data.value_at(0, 0).as_text(), "Region");
  EXPECT_EQ(data.value_at(2, 1), core::Value::number(80));  // content given before its tag
  EXPECT_EQ(data.cells.get(3, 1)->formula->text, "SUM(B2:B3)");
  EXPECT_EQ(data.value_at(3, 2), core::Value::error(core::CellError::Div0));
  EXPECT_TRUE(data.value_at(130, 3).is_array());
  // A band covers 64 rows. Row 130 falls in band 2 (130 / 64) and the low rows in band 0, so the
  // count is 2: the empty band 1 between them takes no entry.
  EXPECT_EQ(data.cells.bands().size(), 2u);
  EXPECT_EQ(data.cols.at(0).size, 120.0f);
  EXPECT_TRUE(data.rows.at(5).hidden);
  EXPECT_EQ(data.freeze, (std::pair<std::uint32_t, std::uint32_t>{1, 0}));
  EXPECT_EQ(data.view, model::ViewMode::PageLayout);
  EXPECT_EQ(data.cond_formats.size(), 3u);
  // Pins the position of the alternative inside the rule's variant. Adding an alternative ahead of
  // it moves the index and this number with it.
  EXPECT_EQ(data.cond_formats[1].rule.kind.index(), 16u);
  EXPECT_EQ(data.tables.at(0).columns.at(1).totals, model::TotalsFunc::Sum);
  // Map keys are zero-based (row, column) pairs, so {1, 1} is the cell written B2.
  EXPECT_EQ(data.comments.at({1, 1}).replies.size(), 1u);
  EXPECT_EQ(data.hyperlinks.at({1, 0}).target, "https://example.com");
  EXPECT_EQ(data.charts.at(0).series.at(0).trendlines.size(), 1u);
  EXPECT_EQ(data.images.at(0).data.size(), 6u);
  EXPECT_TRUE(data.shapes.at(0).format->bold);
  ASSERT_EQ(data.cell_pictures.size(), 1u);
  EXPECT_EQ(data.cell_pictures.at({10, 0})->alt, "second");  // the later pair for one cell
  EXPECT_TRUE(data.protection.has_value());
  EXPECT_EQ(data.edit_ranges.at(0).title, "Inputs");
  const model::Sheet& report = *book->sheets[1];
  EXPECT_EQ(report.visibility, model::Visibility::Hidden);
  EXPECT_EQ(report.pivots.at(0).values.at(0).name, "Total");
  EXPECT_EQ(report.slicers.at(0).columns, 1u);
  EXPECT_EQ(report.autofilter->criteria.size(), 1u);
  EXPECT_EQ(book->styles.size(), 2u);
  EXPECT_TRUE(book->styles.get(1).font.bold);
  EXPECT_EQ(book->date_system, core::DateSystem::D1904);
  EXPECT_EQ(book->calc.mode, model::CalcMode::Manual);
  EXPECT_EQ(book->active_sheet, 1u);
  EXPECT_EQ(book->names.at(1).scope, std::optional<std::size_t>(1));
  EXPECT_EQ(book->vba_project, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(book->csv_delimiter, std::optional<std::uint8_t>(';'));
  EXPECT_EQ(book->cell_styles.at(0).first, "Warning");
  EXPECT_TRUE(book->protected_structure);
}

TEST(WorkbookJson, MinimalBookAndItsArrayForms) {
  auto book = parse_workbook_json(fixture("minimal.json"));
  ASSERT_TRUE(book) << book.error().text();
  EXPECT_EQ(book->sheets.at(0)->name, "Sheet1");
  // The three optional members must all be empty after reading a book that doesn't set them; one
  // being present is enough to fail the check.
  EXPECT_FALSE(book->structure_password || book->vba_project || book->csv_delimiter);
  EXPECT_EQ(book->sheets.at(0)->view, model::ViewMode::Normal);

  // The workbook's array form: 12, 13 or 14 elements.
  const std::string sheet = R"(["S", {"bands": {}, "len": 0}, [], {}, {}, 64, 20, [], null, null, "Visible", true, true,
      false, true, false, 100, [], [], [], null, {}, {}, [], [], [], [], [], [], null, [],
      ["Portrait", "Letter", [1, 1, 1, 1, 1, 1], null, null, null, 100, null, false, false, false, false, "", "", [], []],
      [0, 0], [0, 0]])";
  const std::string head = "[[" + sheet +
                           R"(], [], [[]], ["T", [0,0,0,0,0,0,0,0,0,0,0,0], "a", "b"], "D1900",
      ["Automatic", false, 100, 0.001, false], 0, ["", "", "", "", "", ""], false)";
  // Nine elements plus three make twelve, the shortest form accepted here. The last two places are
  // simply missing, and the next two cases fill them one at a time.
  EXPECT_EQ(failure(head + ", null, [], []]"), "ok");
  EXPECT_EQ(failure(head + ", null, [], [], null]"), "ok");
  EXPECT_EQ(failure(head + ", null, [], [], null, 44]"), "ok");
  // The length in the message isn't the count of elements given: nine are present and it says 10.
  // In the same way the two-element sheet under `Failures` is reported as 3.
  EXPECT_EQ(failure(head + "]"), "invalid length 10, expected struct Workbook with 14 elements at line 5 column 82");
  // Column 108 is the fifteenth element itself, so the reader stops at the first character it has
  // no place for.
  EXPECT_EQ(failure(head + ", null, [], [], null, 44, 1]"), "trailing characters at line 5 column 108");
}

TEST(WorkbookJson, Failures) {
  // The position is where the reader stood when it gave up. For the repeated `sheets` it is the
  // closing quote of the second key, column 23, before that key's value is looked at. A leading
  // byte order mark isn't skipped: its first byte is refused at column 1.
  const testing::FailureCase kCases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `sheets` at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"5", "invalid type: integer `5`, expected struct Workbook at line 1 column 1"},
      {R"({"sheets": [], "sheets": []})", "duplicate field `sheets` at line 1 column 23"},
      {R"({"sheets": [["S", {"bands": {}, "len": 0}]]})",
       "invalid length 3, expected struct Sheet with 35 elements at line 1 column 42"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure(c.input), c.message);
  }
  EXPECT_EQ(failure(fixture("minimal.json") + "{}"), "trailing characters at line 162 column 1");
  // Variant names are compared with case, so `d1900` isn't taken for `D1900`. These replacements
  // stay on the line they edit, which keeps the line numbers of the fixture valid in the messages.
  EXPECT_EQ(failure(minimal_book_with(R"("date_system": "D1900")", R"("date_system": "d1900")")),
            "unknown variant `d1900`, expected `D1900` or `D1904` at line 141 column 23");
  EXPECT_EQ(failure(minimal_book_with(R"("mode": "Automatic")", R"("mode": "Auto")")),
            "unknown variant `Auto`, expected one of `Automatic`, `AutomaticExceptTables`, `Manual` at line 143 column 16");
  EXPECT_EQ(failure(minimal_book_with(R"("custom_lists": [])", R"("vba_project": "-", "custom_lists": [])")),
            "invalid base64 at line 159 column 19");
  EXPECT_EQ(failure(minimal_book_with(R"("cell_styles": [])", R"("cell_styles": [["x"]])")),
            "invalid length 1, expected a tuple of size 2 at line 160 column 22");
  // 65536 is one more than a 16-bit unsigned number can hold, so it must be refused rather than
  // wrapped to 0.
  EXPECT_EQ(failure(minimal_book_with(R"("zoom": 100)", R"("zoom": 65536)")),
            "invalid value: integer `65536`, expected u16 at line 20 column 16");
}

TEST(WorkbookJson, CellStoreIsFiledIntoTheModel) {
  const auto with_cells = [](std::string_view cells) {
    return minimal_book_with(kNoCells, R"("cells": )" + std::string(cells));
  };
  // A later row or column key replaces the earlier one; the count is the store's own.
  auto book = parse_workbook_json(with_cells(R"({"bands": {"1": {"rows": {
      "65": {"3": {"value": ["Number", 1], "style": 0}, "3": {"value": ["Number", 2], "style": 4}},
      "64": {"0": {"value": ["Text", "a"], "style": 0}},
      "65": {"1": {"value": ["Bool", true], "style": 0}}}}}, "len": 99})"));
  ASSERT_TRUE(book) << book.error().text();
  const model::Sheet& sheet = *book->sheets[0];
  // The text gives four cells and a `len` of 99. The second row 65 replaces the first one whole,
  // and with it both cells of column 3, leaving (64, 0) and (65, 1).
  EXPECT_EQ(sheet.cells.size(), 2u);
  EXPECT_EQ(sheet.value_at(64, 0).as_text(), "a");
  EXPECT_EQ(sheet.value_at(65, 1), core::Value::boolean(true));
  EXPECT_FALSE(sheet.cells.holds(65, 3));

  const testing::FailureCase kCases[] = {
      {R"({"bands": {"0": {"rows": {}}, "0": {"rows": {}}}, "len": 0})",
       "band 0 is given twice in `bands`; the cells of one would be lost at line 5 column 45"},
      {R"({"bands": {"0": {"rows": {"64": {}}}}, "len": 0})",
       "row 64 is filed in band 0, which holds rows 0 to 63 at line 5 column 42"},
      {R"({"bands": {"16384": {"rows": {}}}, "len": 0})",
       "band 16384 is past the last row of a sheet at line 5 column 30"},
      {R"({"bands": {"0": {"rows": {"0": {"16384": {"value": ["Empty", null], "style": 0}}}}}, "len": 0})",
       "column 16384 is past the last column of a sheet (16383) at line 5 column 51"},
      {R"({"bands": {"0": {"rows": {"0": {"0": {"value": ["Empty", null]}}}}}, "len": 0})",
       "missing field `style` at line 5 column 75"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(failure(with_cells(c.input)), c.message);
  }
}

// The cells of a sheet as (row, column, number) in stored order.
std::vector<std::tuple<std::uint32_t, std::uint32_t, double>> numbers_of(const model::Sheet& sheet) {
  // Carries the position along with the number, so comparing the lists catches a cell filed in the
  // wrong place or order as well as a wrong value.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, double>> cells;
  for (const model::CellEntry& entry : sheet.cells.iter())
    cells.emplace_back(entry.row, entry.col, entry.cell.value.as_number());
  return cells;
}

// `std::to_string` writes six decimals, so 5 becomes 5.000000. The tests pass whole numbers, which
// survive that form exactly.
std::string number_cell(double n) { return R"({"value": ["Number", )" + std::to_string(n) + R"(], "style": 0})"; }

// A row key given again keeps only its later cells; a column given again in a row keeps its
// later cell; columns and rows in any order are filed in order. Repeats cost no search.
TEST(WorkbookJson, RepeatedRowAndColumnKeysKeepTheLaterCells) {
  using Cells = std::vector<std::tuple<std::uint32_t, std::uint32_t, double>>;
  const auto c = [](double n) { return number_cell(n); };
  struct Case {
    std::string rows;
    Cells cells;
  };
  // Each case pairs the rows of band 0 with the cells expected in row, then column order. In the
  // fourth, row 1 comes twice: columns 0 and 7 of the first are dropped, and the later 4 and 2 are
  // stored as 2 and 4. In the fifth, an empty repeat of row 3 still erases the cell given before
  // it.
  const Case kCases[] = {
      {R"("0": {"5": )" + c(1) + R"(, "2": )" + c(2) + R"(, "9": )" + c(3) + "}", {{0, 2, 2}, {0, 5, 1}, {0, 9, 3}}},
      {R"("0": {"5": )" + c(1) + R"(, "2": )" + c(2) + R"(, "5": )" + c(3) + "}", {{0, 2, 2}, {0, 5, 3}}},
      {R"("0": {"1": )" + c(1) + R"(, "1": )" + c(2) + R"(, "1": )" + c(3) + "}", {{0, 1, 3}}},
      {R"("1": {"0": )" + c(1) + R"(, "7": )" + c(5) + R"(}, "0": {"3": )" + c(2) + R"(}, "1": {"4": )" + c(3) +
           R"(, "2": )" + c(4) + "}",
       {{0, 3, 2}, {1, 2, 4}, {1, 4, 3}}},
      {R"("3": {"1": )" + c(1) + R"(}, "3": {}, "2": {"0": )" + c(2) + "}", {{2, 0, 2}}},
      {R"("0": {"9": )" + c(1) + R"(, "3": )" + c(2) + R"(}, "0": {"8": )" + c(3) + R"(, "8": )" + c(4) + "}",
       {{0, 8, 4}}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.rows);
    auto book = parse_workbook_json(
        minimal_book_with(kNoCells, R"("cells": {"bands": {"0": {"rows": {)" + test.rows + R"(}}}, "len": 0})"));
    ASSERT_TRUE(book) << book.error().text();
    EXPECT_EQ(numbers_of(*book->sheets[0]), test.cells);
  }

  // A full row beside a row key given 1,000,000 times, and full rows with their columns
  // backwards: each repeat once cost a search through the band, seconds in all.
  std::string rows = R"("0": {)";
  // Row 0 holds every column from 0 to 16383, each with its column number as value, so a misplaced
  // cell shows in what it contains.
  for (std::uint32_t col = 0; col <= core::kLastCol; ++col) rows += (col ? ", \"" : "\"") + std::to_string(col) + "\": " + c(col);
  rows += "}";
  for (int repeat = 0; repeat < 1'000'000; ++repeat) rows += R"(, "1": {})";
  // The last repeat of row 1 is the one that holds a cell, so exactly this value has to survive
  // the million empty ones.
  rows += R"(, "1": {"0": )" + c(299'999) + "}";
  for (std::uint32_t row = 2; row < 6; ++row) {
    rows += ", \"" + std::to_string(row) + "\": {";
    // The test compares before it decrements, so the body sees 16383 down to 0 and the unsigned
    // counter never wraps inside it. The comma is left off at column 0, the last one written.
    for (std::uint32_t col = core::kLastCol + 1; col-- > 0;)
      rows += "\"" + std::to_string(col) + "\": " + c(row) + (col ? ", " : "");
    rows += "}";
  }
  const std::string text =
      minimal_book_with(kNoCells, R"("cells": {"bands": {"0": {"rows": {)" + rows + R"(}}}, "len": 0})");
  auto book = parse_workbook_json(text);
  ASSERT_TRUE(book) << book.error().text();
  const model::Sheet& sheet = *book->sheets[0];
  // Five full rows (0 and 2 to 5) of 16384 cells plus the single cell in row 1: 81,921.
  EXPECT_EQ(sheet.cells.size(), 5u * (core::kLastCol + 1) + 1);
  EXPECT_EQ(sheet.value_at(1, 0).as_number(), 299'999);
  EXPECT_EQ(sheet.value_at(0, 16383).as_number(), 16383);
  EXPECT_EQ(sheet.value_at(5, 0).as_number(), 5);
}

TEST(WorkbookJson, CellKeyedMaps) {
  const auto with_comments = [](std::string_view comments) {
    return minimal_book_with(R"("comments": {})", R"("comments": )" + std::string(comments));
  };
  const std::string note = R"({"author": "", "text": "T", "replies": [], "threaded": false, "resolved": false, "visible": false})";
  const auto noted = [&](std::string_view text) {
    std::string out = note;
    // Searches for the quoted `"T"`, three characters, so the T inside other words of the note
    // isn't touched. It edits a copy; `note` itself is used again below.
    out.replace(out.find("\"T\""), 3, "\"" + std::string(text) + "\"");
    return out;
  };
  // Of several keys for one cell the key sorting last wins; a key given twice keeps its later value.
  auto book = parse_workbook_json(with_comments("{\"B2\": " + noted("upper") + ", \"b2\": " + noted("lower") +
                                                ", \"$C$3\": " + noted("dollar") + ", \"C3\": " + noted("plain") +
                                                ", \"XFD1048576\": " + noted("first") + ", \"XFD1048576\": " +
                                                noted("second") + "}"));
  ASSERT_TRUE(book) << book.error().text();
  const auto& comments = book->sheets[0]->comments;
  // Six keys name three cells. `b2` sorts after `B2` because lower case has the higher byte
  // values, and `C3` after `$C$3` because `$` sorts before letters. XFD1048576 is the last cell of
  // a sheet, zero-based (1048575, 16383).
  EXPECT_EQ(comments.size(), 3u);
  EXPECT_EQ(comments.at({1, 1}).text, "lower");
  EXPECT_EQ(comments.at({2, 2}).text, "plain");
  EXPECT_EQ(comments.at({1048575, 16383}).text, "second");
  // One case for each way a key can fail: a row past the last, row zero, a column past XFD, four
  // letters, a range, a sheet prefix, and a space before or after.
  for (const std::string_view bad : {"A1048577", "A0", "XFE1", "AAAA1", "A1:B2", "Sheet1!A1", " A1", "A1 "}) {
    SCOPED_TRACE(bad);
    const std::string message = failure(with_comments("{\"" + std::string(bad) + "\": " + note + "}"));
    // The column in the message depends on the length of the key, so just the part ahead of the
    // position is compared.
    EXPECT_TRUE(message.starts_with("invalid cell reference `" + std::string(bad) + "` at line ")) << message;
  }
}

}  // namespace
}  // namespace tabulon::jsonbook
