// Every reader fixture opens, saves and opens again to the same model: values, formulas (text
// and form), styles, sizes, views, names, calculation settings and every sheet record kind.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <random>

#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "model_print.hpp"
#include "read_file.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx {
namespace {

using testing::read_file;

bool well_formed(const std::string& xml) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

void expect_parts_well_formed(const std::string& bytes) {
  auto package = open_package(bytes);
  ASSERT_TRUE(package);
  for (std::string_view name : package->part_names()) {
    // Picture files and kept binary parts are not markup.
    if (!name.ends_with(".xml") && !name.ends_with(".rels") && !name.ends_with(".vml")) continue;
    SCOPED_TRACE(name);
    auto part = read_part_bytes(*package, name, 1u << 30);
    ASSERT_TRUE(part && *part);
    EXPECT_TRUE(well_formed(**part));
  }
}

// With `read_forms`, also whether it was read with or without dynamic arrays: a workbook made
// in memory may save a formula either way, one read from a file must come back as read.
std::string formula_text(const model::Cell& cell, bool read_forms) {
  if (!cell.formula) return "";
  std::string text = cell.formula->text;
  if (cell.formula->array) text += " {" + cell.formula->array->to_a1() + "}";
  if (read_forms && cell.formula->legacy) text += " (legacy)";
  return text;
}

// Compares two reads of a workbook; each difference is one failure naming where it is.
void expect_same_model(const model::Workbook& a, const model::Workbook& b, bool read_forms = false) {
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.calc, b.calc);
  EXPECT_EQ(a.date_system, b.date_system);
  EXPECT_EQ(a.active_sheet, b.active_sheet);
  EXPECT_EQ(a.theme, b.theme);
  EXPECT_EQ(a.props, b.props);
  ASSERT_EQ(a.sheet_count(), b.sheet_count());
  for (std::size_t i = 0; i < a.sheet_count(); ++i) {
    const model::Sheet& sa = *a.sheet(i);
    const model::Sheet& sb = *b.sheet(i);
    SCOPED_TRACE(sa.name);
    EXPECT_EQ(sa.name, sb.name);
    EXPECT_EQ(sa.visibility, sb.visibility);
    EXPECT_EQ(sa.cols, sb.cols);
    EXPECT_EQ(sa.rows, sb.rows);
    EXPECT_EQ(sa.default_col_width, sb.default_col_width);
    EXPECT_EQ(sa.default_row_height, sb.default_row_height);
    EXPECT_EQ(sa.freeze, sb.freeze);
    EXPECT_EQ(sa.split, sb.split);
    EXPECT_EQ(sa.zoom, sb.zoom);
    EXPECT_EQ(sa.view_active, sb.view_active);
    EXPECT_EQ(sa.view_top_left, sb.view_top_left);
    EXPECT_EQ(sa.view, sb.view);
    EXPECT_EQ(sa.tab_color, sb.tab_color);
    EXPECT_EQ(sa.show_gridlines, sb.show_gridlines);
    EXPECT_EQ(sa.show_zeros, sb.show_zeros);
    EXPECT_EQ(sa.merges, sb.merges);
    EXPECT_EQ(sa.hyperlinks, sb.hyperlinks);
    EXPECT_EQ(sa.print, sb.print);
    EXPECT_EQ(sa.protection, sb.protection);
    EXPECT_EQ(sa.edit_ranges, sb.edit_ranges);
    EXPECT_EQ(sa.autofilter, sb.autofilter);
    EXPECT_EQ(sa.validations, sb.validations);
    EXPECT_TRUE(sa.cond_formats == sb.cond_formats);
    EXPECT_EQ(sa.tables, sb.tables);
    EXPECT_EQ(sa.comments, sb.comments);
    EXPECT_EQ(sa.images, sb.images);
    EXPECT_EQ(sa.charts, sb.charts);
    EXPECT_EQ(sa.pivots, sb.pivots);
    EXPECT_EQ(sa.cells.size(), sb.cells.size());
    for (auto entry : sa.cells.iter()) {
      SCOPED_TRACE((core::CellRef{entry.row, entry.col}.to_a1()));
      const std::optional<model::Cell> other = sb.cells.get(entry.row, entry.col);
      ASSERT_TRUE(other);
      EXPECT_EQ(entry.cell.value, other->value);
      EXPECT_EQ(formula_text(entry.cell, read_forms), formula_text(*other, read_forms));
      EXPECT_TRUE(a.styles.get(entry.cell.style) == b.styles.get(other->style));
    }
  }
}

TEST(RoundTrip, EveryReaderFixtureReadsBackTheSame) {
  for (std::string_view name : {"openpyxl_book.xlsx", "reader_formulas.xlsx",
                                "reader_formulas_1904.xlsx", "reader_styles.xlsx",
                                "sheet_records.xlsx", "charts_pivots.xlsx", "passthrough.xlsx"}) {
    SCOPED_TRACE(name);
    auto first = read_xlsx(read_file(TABULON_TEST_DATA_DIR "/tests/data/" + std::string(name)));
    ASSERT_TRUE(first);
    auto saved = write_xlsx(first->workbook, XlsxVariant::Xlsx);
    ASSERT_TRUE(saved) << saved.error().display();
    expect_parts_well_formed(saved->bytes);
    auto second = read_xlsx(saved->bytes);
    ASSERT_TRUE(second);
    expect_same_model(first->workbook, second->workbook, true);
    // Saving what was read back gives the same bytes again.
    auto again = write_xlsx(second->workbook, XlsxVariant::Xlsx);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->bytes == saved->bytes);
  }
}

// Settings the fixtures do not all carry: sizes, views, names and calculation settings.
// A shared formula is read as one group; what is saved is each cell's own formula, byte
// for byte what the same cells holding standalone formulas save.
// A workbook of random cells: numbers, texts (some on two lines), booleans, errors, styled
// cells, formulas repeated down columns and formulas of their own, row settings.
model::Workbook random_book(std::uint32_t seed, std::uint32_t rows) {
  std::mt19937 rng(seed);
  model::Workbook wb;
  model::Style large;
  large.font.size = 14.0f;
  const std::uint32_t tall = wb.styles.intern(large);
  model::Sheet& sheet = model::sheet_make_mut(wb.sheets[0]);
  for (std::uint32_t row = 0; row < rows; ++row) {
    const std::string r = std::to_string(row + 1);
    for (std::uint32_t col = 0; col < 8; ++col) {
      switch (rng() % 9) {
        case 0: sheet.put_value(row, col, core::Value::number(static_cast<double>(rng() % 1000) / 8)); break;
        case 1: sheet.put_value(row, col, core::Value::text_from_str(rng() % 4 ? "t" + r : "two\nlines")); break;
        case 2: sheet.put_value(row, col, core::Value::boolean(rng() % 2 == 0)); break;
        case 3: sheet.put_value(row, col, core::Value::error(core::CellError::NA)); break;
        case 4: sheet.set_cell(row, col, model::Cell{core::Value::number(1), nullptr, tall}); break;
        case 5: sheet.set_cell(row, col, model::Cell{core::Value(), model::share(model::Formula::parse("=SUM($A$1:A" + r + ")")), 0}); break;
        default: break;
      }
    }
    // Columns I and J: a formula repeated down them, as a fill makes them.
    sheet.set_cell(row, 8, model::Cell{core::Value(), model::share(model::Formula::parse("=A" + r + "*2+B" + r)), 0});
    if (rng() % 5) sheet.set_cell(row, 9, model::Cell{core::Value(), model::share(model::Formula::parse("=I" + r + "&\"x\"")), 0});
    if (rng() % 50 == 0) sheet.rows[row].size = 30.0f;
    if (rng() % 70 == 0) sheet.rows[row].hidden = true;
  }
  return wb;
}

std::string one_sheet_package(const std::string& sheet_xml) {
  return testing::make_zip(
      {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
       {"xl/worksheets/sheet1.xml", sheet_xml}});
}

// Rows 1..n of `cells(r)`, with r= on every row unless `numbered` is false.
template <class F>
std::string rows_xml(std::uint32_t n, F cells, bool numbered = true) {
  std::string xml = "<worksheet><sheetData>";
  for (std::uint32_t r = 1; r <= n; ++r)
    xml += (numbered ? "<row r=\"" + std::to_string(r) + "\">" : std::string("<row >")) + cells(r) + "</row>";
  return xml + "</sheetData><mergeCells><mergeCell ref=\"K1:L2\"/></mergeCells></worksheet>";
}

// Two reads of the same bytes agree: the same error, or the same model and warnings. True
// when both read.
bool expect_same_read(const XlsxResult<ImportedWorkbook>& one, const XlsxResult<ImportedWorkbook>& other) {
  EXPECT_EQ(one.has_value(), other.has_value());
  if (!one || !other) {
    if (!one && !other) {
      EXPECT_EQ(one.error(), other.error());
    }
    return false;
  }
  expect_same_model(one->workbook, other->workbook, true);
  EXPECT_EQ(one->warnings, other->warnings);
  return true;
}

// Reading a large sheet in pieces on several threads, and a workbook's sheets at once, gives
// the model one pass gives, for every fixture (the reader's and the damaged files of the fuzz
// corpora), random books and sheets whose pieces depend on each other (those go back to one
// pass): pieces cut from a part inflated whole and pieces cut while it is inflated, one pass
// while inflated, and sheets at once cut only where large.
TEST(RoundTrip, PiecesReadAsOnePass) {
  const ReadOptions one_pass{.threads = 1};
  const ReadOptions kOthers[] = {{.piece_bytes = 1, .threads = 4},
                                 {.piece_bytes = 16 << 10, .threads = 4, .stream_bytes = 0},
                                 {.piece_bytes = 1, .threads = 4, .stream_bytes = 0},
                                 {.threads = 1, .stream_bytes = 0},
                                 {.threads = 8}};
  // The last read in pieces, while inflated.
  const auto expect_same_reads = [&](const std::string& bytes) -> std::optional<ImportedWorkbook> {
    auto whole = read_xlsx(bytes, one_pass);
    std::optional<ImportedWorkbook> streamed;
    for (const ReadOptions& options : kOthers) {
      SCOPED_TRACE(options.stream_bytes == 0
                       ? (options.threads == 1 ? "one pass streamed"
                                               : options.piece_bytes == 1 ? "pieces streamed"
                                                                          : "pieces streamed, shorter near the end")
                       : (options.piece_bytes == 1 ? "pieces" : "sheets at once"));
      auto cut = read_xlsx(bytes, options);
      if (!expect_same_read(whole, cut)) continue;
      if (options.threads != 1 && options.stream_bytes == 0) streamed = std::move(*cut);
    }
    return streamed;
  };
  std::size_t fixtures = 0;
  for (const char* dir : {"/tests/data", "/../../fuzz/corpus/xlsx_reader", "/../../fuzz/corpus/xlsx_reader/crashes",
                          "/../../fuzz/corpus/xlsx_round_trip"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TABULON_TEST_DATA_DIR) + dir)) {
      if (entry.path().extension() != ".xlsx") continue;
      SCOPED_TRACE(entry.path().string());
      expect_same_reads(read_file(entry.path().string()));
      ++fixtures;
    }
  }
  EXPECT_GE(fixtures, 20u);
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    auto saved = write_xlsx(random_book(seed, 700), XlsxVariant::Xlsx);
    ASSERT_TRUE(saved);
    auto cut = expect_same_reads(saved->bytes);
    ASSERT_TRUE(cut);
    // Each piece read apart begins the repeated column anew; joined, the column is the one
    // group one pass makes of it, across the cuts.
    const auto whole = read_xlsx(saved->bytes, one_pass);
    ASSERT_TRUE(whole);
    const auto far = cut->workbook.sheet(0)->cells.formula_at(650, 8);
    ASSERT_TRUE(far.formula && far.formula->anchor);
    EXPECT_EQ(far.formula->anchor, whole->workbook.sheet(0)->cells.formula_at(650, 8).formula->anchor);
    EXPECT_LT(far.formula->anchor->row, 64u);
  }
  {
    // A sheet inflated in several slices, cut into pieces as they come.
    auto saved = write_xlsx(random_book(9, 12'000), XlsxVariant::Xlsx);
    ASSERT_TRUE(saved);
    auto package = open_package(saved->bytes);
    ASSERT_TRUE(package);
    ASSERT_GT(part_declared_size(*package, "xl/worksheets/sheet1.xml").value_or(0), 2u << 20);
    auto cut = expect_same_reads(saved->bytes);
    ASSERT_TRUE(cut);
    const auto whole = read_xlsx(saved->bytes, one_pass);
    ASSERT_TRUE(whole);
    EXPECT_EQ(cut->workbook.sheet(0)->cells.formula_at(11'990, 8).formula->anchor,
              whole->workbook.sheet(0)->cells.formula_at(11'990, 8).formula->anchor);
  }
  const auto number = [](std::uint32_t r) { return "<c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>"; };
  struct Case {
    const char* name;
    std::string sheet;
  };
  const Case kCases[] = {
      {"plain rows", rows_xml(600, number)},
      {"a shared formula across pieces", rows_xml(600, [&](std::uint32_t r) {
         return number(r) + (r == 1 ? R"(<c r="B1"><f t="shared" ref="B1:B600" si="0">A1*2</f></c>)"
                                    : "<c r=\"B" + std::to_string(r) + R"("><f t="shared" si="0"/></c>)");
       })},
      {"a shared index given a new master in a later piece", rows_xml(600, [&](std::uint32_t r) {
         const std::string at = "B" + std::to_string(r);
         if (r == 1) return number(r) + R"(<c r="B1"><f t="shared" ref="B1:B600" si="0">A1*2</f></c>)";
         if (r == 300) return number(r) + R"(<c r="B300"><f t="shared" ref="B300:B600" si="0">A300+$A$1</f></c>)";
         return number(r) + "<c r=\"" + at + R"("><f t="shared" si="0"/></c>)";
       })},
      {"a shared formula without its master", rows_xml(600, [&](std::uint32_t r) {
         return number(r) + (r == 200 ? R"(<c r="B200"><f t="shared" si="4"/><v>1</v></c>)" : std::string());
       })},
      {"an array across pieces", rows_xml(600, [&](std::uint32_t r) {
         return number(r) + (r == 2 ? R"(<c r="C2"><f t="array" ref="C2:C500">A2:A500</f><v>2</v></c>)"
                                    : "<c r=\"C" + std::to_string(r) + "\"><v>9</v></c>");
       })},
      {"rows without numbers", rows_xml(600, [](std::uint32_t) { return std::string("<c><v>1</v></c>"); }, false)},
      {"a cell outside its row", rows_xml(600, [&](std::uint32_t r) {
         return r == 300 ? std::string(R"(<c r="D5"><v>7</v></c>)") : number(r);
       })},
      {"a comment among the rows", rows_xml(600, [&](std::uint32_t r) { return r == 400 ? number(r) + "<!-- x -->" : number(r); })},
      {"rows past the end of the sheet data", rows_xml(600, [&](std::uint32_t r) {
         return r == 300 ? number(r) + "</row></sheetData><sheetData><row r=\"301\">" : number(r);
       })},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_same_reads(one_sheet_package(c.sheet));
  }
  {
    // Pieces streamed are checked against the part's CRC only once all are read: a sheet
    // whose bytes do not make it up is the damage a streamed pass reports, not a model read
    // as whole. (Held whole, such a part is not read at all.)
    SCOPED_TRACE("a sheet with a wrong CRC");
    std::string damaged = one_sheet_package(rows_xml(600, number));
    damaged[testing::central_record(damaged, 2) + 16] ^= 1;
    const auto streamed = read_xlsx(damaged, {.threads = 1, .stream_bytes = 0});
    const auto read = read_xlsx(damaged, {.piece_bytes = 1, .threads = 4, .stream_bytes = 0});
    ASSERT_TRUE(expect_same_read(streamed, read));
    EXPECT_TRUE(std::ranges::any_of(read->warnings, [](const std::string& warning) {
      return warning.find("is damaged (the file is not a valid zip package: xl/worksheets/sheet1.xml: CRC "
                          "mismatch); kept 600 rows") != std::string::npos;
    })) << ::testing::PrintToString(read->warnings);
  }
  {
    // A sheet held whole (under the streaming size) yet large enough to be cut as it is
    // inflated, damaged: its CRC wrong, or its declared size short of or past its bytes.
    const std::string intact = one_sheet_package(rows_xml(100'000, number));
    auto package = open_package(intact);
    ASSERT_TRUE(package);
    const std::uint64_t size = part_declared_size(*package, "xl/worksheets/sheet1.xml").value_or(0);
    ASSERT_GT(size, 4u << 20);
    struct Damage {
      const char* name;
      std::function<void(std::string&)> apply;
    };
    const Damage kDamages[] = {
        {"intact", [](std::string&) {}},
        {"a wrong CRC", [](std::string& zip) { zip[testing::central_record(zip, 2) + 16] ^= 1; }},
        {"declared smaller", [](std::string& zip) { testing::declare_size(zip, 2, 3u << 19); }},
        {"declared larger", [&](std::string& zip) { testing::declare_size(zip, 2, static_cast<std::uint32_t>(size + 5'000'000)); }},
    };
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(damage.name);
      std::string bytes = intact;
      damage.apply(bytes);
      const auto alone = read_xlsx(bytes, {.threads = 1});
      for (const ReadOptions& options : {ReadOptions{.threads = 4}, ReadOptions{.piece_bytes = 1, .threads = 3}})
        expect_same_read(alone, read_xlsx(bytes, options));
    }
  }
}

// The rows of several sheets read at once give what reading them one after another gives:
// the model, the warnings in sheet order (a sheet without a part, a missing one, cells past
// the grid and text cut to a cell's size among them) and the sheet names settled before reading.
TEST(RoundTrip, SheetsReadAtOnceAsOnePass) {
  const ReadOptions one_pass{.threads = 1};
  const ReadOptions kAtOnce[] = {{.threads = 8}, {.piece_bytes = 1, .threads = 4}, {.threads = 3, .stream_bytes = 0}};
  const auto expect_same_reads = [&](const std::string& bytes) -> std::optional<ImportedWorkbook> {
    auto serial = read_xlsx(bytes, one_pass);
    for (const ReadOptions& options : kAtOnce) {
      SCOPED_TRACE(options.threads);
      expect_same_read(serial, read_xlsx(bytes, options));
    }
    return serial ? std::optional<ImportedWorkbook>(std::move(*serial)) : std::nullopt;
  };
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    model::Workbook wb = random_book(seed, 300);
    for (std::uint32_t k = 1; k <= 4; ++k) {
      model::Sheet sheet = *random_book(seed * 10 + k, 150 * k).sheet(0);
      sheet.name = "S" + std::to_string(k);
      wb.sheets.emplace_back(std::move(sheet));
    }
    auto saved = write_xlsx(wb, XlsxVariant::Xlsx);
    ASSERT_TRUE(saved);
    auto read = expect_same_reads(saved->bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->workbook.sheet_count(), 5u);
  }
  const std::string long_text(40'000, 'x');
  const std::string sheet_xml = R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>9</v></c>)"
                                R"(<c r="C1" t="inlineStr"><is><t>)" + long_text + R"(</t></is></c></row></sheetData></worksheet>)";
  const std::string package = testing::make_zip(
      {{"xl/workbook.xml",
        R"(<workbook><sheets><sheet name="A" r:id="rId1"/><sheet name="Lost" r:id="rId9"/><sheet name="A" r:id="rId2"/>)"
        R"(<sheet name="" r:id="rId3"/><sheet name="Gone" r:id="rId4"/><sheet name="Chart" r:id="rId5"/>)"
        R"(<sheet name="Z" r:id="rId6"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="x/worksheet" Target="worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId3" Type="x/worksheet" Target="worksheets/sheet3.xml"/>)"
        R"(<Relationship Id="rId4" Type="x/worksheet" Target="worksheets/missing.xml"/>)"
        R"(<Relationship Id="rId5" Type="x/chartsheet" Target="chartsheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId6" Type="x/worksheet" Target="worksheets/sheet4.xml"/>)"
        R"(<Relationship Id="rId7" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
       {"xl/sharedStrings.xml", R"(<sst><si><t>first</t></si></sst>)"},
       {"xl/worksheets/sheet1.xml", sheet_xml},
       {"xl/worksheets/sheet2.xml", R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></d></row></sheetData></worksheet>)"},
       {"xl/worksheets/sheet3.xml", sheet_xml},
       {"xl/worksheets/sheet4.xml", R"(<worksheet><sheetData><row r="2000000"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)"}});
  auto read = expect_same_reads(package);
  ASSERT_TRUE(read);
  std::vector<std::string> names;
  for (std::size_t s = 0; s < read->workbook.sheet_count(); ++s) names.push_back(read->workbook.sheet(s)->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A (2)", "Sheet4", "Gone", "Z"}));
  EXPECT_EQ(read->workbook.sheet(0)->cell(0, 0)->value, core::Value::text_from_str("first"));
  for (const char* part : {"sheet \"Lost\" has no part", "sheet \"Gone\" could not be read",
                           "some cells refer to missing shared strings", "texts were longer", "sheet \"Z\": 1 cells", "\"Chart\" was skipped"})
    EXPECT_TRUE(std::ranges::any_of(read->warnings, [&](const std::string& w) { return w.find(part) != std::string::npos; }))
        << part;
}

// The shared strings read beside the sheets give what one pass gives: cells naming strings
// anywhere in a large table (from pieces read at once, which wait for them), or past its
// end; a table that is damaged, cut short, missing, not UTF-8, too large or unreadable, or
// one given up because the styles fail beside it; and
// the warnings in one-pass order (a missing styles part before the table's, a text cut in
// the table before the same warning from a sheet).
TEST(RoundTrip, SharedStringsReadBesideSheetsAsOnePass) {
  constexpr std::uint32_t kStrings = 6000;
  const auto table = [&](std::uint32_t count, std::string_view head, std::string_view tail) {
    std::string xml(head);
    xml += "<sst>";
    for (std::uint32_t i = 0; i < count; ++i)
      xml += i == 10 ? "<si><t>" + std::string(40'000, 'y') + "</t></si>"
                     : "<si><r><t>text " + std::to_string(i) + "</t></r><r><t xml:space=\"preserve\"> run</t></r></si>";
    return xml += tail;
  };
  // Rows naming strings spread over the table, one past its end on row 300.
  const auto sheet = [](std::uint32_t step, bool long_inline) {
    std::string xml = "<worksheet><sheetData>";
    for (std::uint32_t r = 1; r <= 700; ++r) {
      const std::string row = std::to_string(r);
      const std::uint32_t index = r == 300 ? kStrings + 5 : (r * step) % kStrings;
      xml += "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c><c r=\"B" + row +
             "\"><v>" + row + "</v></c>";
      if (long_inline && r == 2) xml += "<c r=\"C2\" t=\"inlineStr\"><is><t>" + std::string(33'000, 'z') + "</t></is></c>";
      xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
  };
  // With `styles`, a styles part after the table.
  const auto package = [&](const std::string& strings, bool with_part = true, bool styles = false) {
    testing::Entries entries{
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="A" r:id="rId1"/><sheet name="B" r:id="rId2"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         std::string(R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
                     R"(<Relationship Id="rId2" Type="x/worksheet" Target="worksheets/sheet2.xml"/>)"
                     R"(<Relationship Id="rId3" Type="x/sharedStrings" Target="sharedStrings.xml"/>)") +
             (styles ? R"(<Relationship Id="rId4" Type="x/styles" Target="styles.xml"/>)" : "") + "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet(7, false)},
        {"xl/worksheets/sheet2.xml", sheet(kStrings - 13, true)}};
    if (with_part) entries.emplace_back("xl/sharedStrings.xml", strings);
    if (styles) entries.emplace_back("xl/styles.xml", "<styleSheet/>");
    return testing::make_zip(entries);
  };
  const std::string whole = table(kStrings, "", "</sst>");
  // The table is the last entry: its sizes and bytes are changed in place.
  std::string too_large = package(whole);
  testing::declare_size(too_large, 4, 600'000'000);
  // The styles fail while the table is being read beside them: the table's reading stops.
  std::string styles_too_large = package(whole, true, true);
  testing::declare_size(styles_too_large, 5, 600'000'000);
  std::string unreadable = package(whole);
  const std::size_t data = unreadable.find("xl/sharedStrings.xml") + 20;
  for (std::size_t at = data + 400; at < data + 440; ++at) unreadable[at] = static_cast<char>(0xFF);
  std::string latin = table(kStrings, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "</sst>");
  latin.replace(latin.find("text 5<"), 6, "t\xE9xt 5");
  struct Case {
    const char* name;
    std::string bytes;
    const char* warning;  // one the read gives, else empty
  };
  const Case kCases[] = {
      {"whole", package(whole), "some cells refer to missing shared strings"},
      {"damaged", package(table(kStrings / 2, "", "<si><t>lo\xFFst</t></si></sst>")), "shared strings are damaged"},
      {"cut short", package(table(kStrings / 2, "", "<si><t>half")), "their text ends early"},
      {"missing", package("", false), "missing part xl/sharedStrings.xml"},
      {"not UTF-8", package(latin), "texts were longer"},
      {"too large", too_large, ""},
      {"styles too large", styles_too_large, ""},
      {"unreadable", unreadable, ""},
  };
  const ReadOptions kBeside[] = {{.threads = 2},
                                 {.piece_bytes = 1, .threads = 4},
                                 {.piece_bytes = 1, .threads = 3, .stream_bytes = 0},
                                 {.piece_bytes = 1, .threads = 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto serial = read_xlsx(c.bytes, {.threads = 1});
    for (const ReadOptions& options : kBeside) {
      SCOPED_TRACE(options.threads);
      expect_same_read(serial, read_xlsx(c.bytes, options));
    }
    if (*c.warning == '\0') {
      ASSERT_FALSE(serial);
      EXPECT_EQ(serial.error().kind, std::string_view(c.name).ends_with("too large") ? XlsxErrorKind::TooLarge : XlsxErrorKind::Zip);
      continue;
    }
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->warnings.front(), "no styles part");
    EXPECT_TRUE(std::ranges::any_of(serial->warnings, [&](const std::string& w) { return w.find(c.warning) != std::string::npos; }))
        << ::testing::PrintToString(serial->warnings);
  }
  auto read = read_xlsx(kCases[0].bytes, {.piece_bytes = 1, .threads = 4});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->workbook.sheet(0)->cell(698, 0)->value, core::Value::text_from_str("text " + std::to_string(699 * 7 % kStrings) + " run"));
  EXPECT_FALSE(read->workbook.sheet(1)->cell(299, 0));
}

// One import reads on at most `threads` threads, the caller among them, however many sheets
// and pieces there are: each sheet does not start threads of its own. Counted by the threads
// that ran during the read, since the process's pool may already hold idle workers from
// earlier reads.
TEST(RoundTrip, ReadingKeepsToItsThreads) {
  model::Workbook wb = random_book(5, 2000);
  for (std::uint32_t k = 1; k <= 5; ++k) {
    model::Sheet sheet = *random_book(50 + k, 2000).sheet(0);
    sheet.name = "S" + std::to_string(k);
    wb.sheets.emplace_back(std::move(sheet));
  }
  auto saved = write_xlsx(wb, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  // Each thread's time on a processor so far, in nanoseconds, by thread id.
  const auto run_times = [] {
    std::map<std::string, std::uint64_t> times;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream in(task.path() / "schedstat");
      std::uint64_t ns = 0;
      if (in >> ns) times[task.path().filename().string()] = ns;
    }
    return times;
  };
  for (unsigned threads : {2u, 3u}) {
    SCOPED_TRACE(threads);
    const auto before = run_times();
    auto read = read_xlsx(saved->bytes, {.piece_bytes = 1 << 14, .threads = threads});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->workbook.sheet_count(), 6u);
    std::size_t ran = 0;
    for (const auto& [id, ns] : run_times()) {
      const auto was = before.find(id);
      // A thread that only woke and slept again is not a reader: a piece takes far longer.
      if (ns > (was == before.end() ? 0 : was->second) + 200'000) ++ran;
    }
    EXPECT_LE(ran, threads);
    EXPECT_GT(ran, 1u);
  }
}

// A formula group is saved once, as a shared formula whose first member carries the text
// and the members' bounds; the others name it by index. It reads back as the group, and the
// cells are those the same formulas written one by one give.
TEST(RoundTrip, SharedFormulaGroupSavesAsSharedFormula) {
  auto read = read_xlsx(read_file(TABULON_TEST_DATA_DIR "/tests/data/reader_formulas.xlsx"));
  ASSERT_TRUE(read);
  const model::Sheet& sheet = *read->workbook.sheet(0);
  const model::StoredFormula c1 = sheet.cells.formula_at(0, 2);
  const model::StoredFormula c4 = sheet.cells.formula_at(3, 2);
  ASSERT_TRUE(c1.formula && c1.formula->is_group());
  EXPECT_EQ(c4.formula, c1.formula);
  EXPECT_EQ(sheet.cell(3, 2)->formula->text, "A4*2");

  model::Workbook standalone = read->workbook;
  model::Sheet& plain = model::sheet_make_mut(standalone.sheets[0]);
  std::vector<model::CellEntry> cells;
  for (model::CellEntry entry : plain.cells.iter()) cells.push_back(std::move(entry));
  for (model::CellEntry& entry : cells) plain.cells.set(entry.row, entry.col, std::move(entry.cell));
  ASSERT_FALSE(plain.cells.formula_at(3, 2).formula->is_group());

  auto grouped_bytes = write_xlsx(read->workbook, XlsxVariant::Xlsx);
  auto plain_bytes = write_xlsx(standalone, XlsxVariant::Xlsx);
  ASSERT_TRUE(grouped_bytes && plain_bytes);
  auto package = open_package(grouped_bytes->bytes);
  ASSERT_TRUE(package);
  auto part = read_part_bytes(*package, "xl/worksheets/sheet1.xml", 1u << 20);
  ASSERT_TRUE(part && *part);
  EXPECT_NE((*part)->find(R"(<c r="C1"><f t="shared" ref="C1:C5" si="0">A1*2</f><v>2</v></c>)"), std::string::npos);
  EXPECT_NE((*part)->find(R"(<c r="C4"><f t="shared" si="0"/><v>8</v></c>)"), std::string::npos);

  auto grouped_back = read_xlsx(grouped_bytes->bytes);
  auto plain_back = read_xlsx(plain_bytes->bytes);
  ASSERT_TRUE(grouped_back && plain_back);
  expect_same_model(grouped_back->workbook, plain_back->workbook);
  EXPECT_EQ(grouped_back->workbook.sheet(0)->cells.formula_at(4, 2).formula,
            grouped_back->workbook.sheet(0)->cells.formula_at(0, 2).formula);
}

TEST(RoundTrip, SizesViewsNamesAndSettingsComeBack) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.name = "Data & Co";
  sheet.put_value(0, 0, core::Value::number(1.5));
  sheet.put_value(1, 0, core::Value::text_from_str(" padded\ttext "));
  model::Style style;
  style.font.italic = true;
  style.fill = {model::PatternType::Solid, model::Color::theme(4, -250), {}};
  style.borders.bottom = {model::BorderStyle::Double, model::Color::rgb(0x00B050)};
  style.align = {model::HAlign::Center, model::VAlign::Top, true, false, 2, 45};
  style.num_fmt = model::make_format_code("#,##0.000");
  sheet.set_cell(2, 1, {core::Value::boolean(false), nullptr, workbook.styles.intern(style)});
  sheet.cols[1] = {.size = 100.0f};  // a column's "custom" is not stored in files
  sheet.cols[3] = {.hidden = true};
  sheet.rows[2] = {.size = 40.0f, .custom = true};
  sheet.rows[4] = {.hidden = true};
  sheet.default_row_height = 24.0f;
  sheet.freeze = {{1, 1}};
  sheet.view_top_left = {1, 1};  // a frozen view scrolls from the freeze point at least
  sheet.view_active = {3, 2};
  sheet.zoom = 150;
  sheet.show_gridlines = false;
  sheet.tab_color = model::Color::rgb(0x123456);
  auto second = workbook.insert_sheet(1, "Hidden");
  ASSERT_TRUE(second);
  workbook.sheet_mut(1)->visibility = model::Visibility::Hidden;
  workbook.names.push_back({"Rate", std::nullopt, "'Data & Co'!$A$1", "", false});
  workbook.names.push_back({"Local", 1, "LET(x,2,x*3)", "", false});
  workbook.calc.iterative = true;
  workbook.calc.set_max_iterations(50);
  workbook.calc.max_change = 0.01;
  workbook.calc.mode = model::CalcMode::AutomaticExceptTables;
  workbook.date_system = core::DateSystem::D1904;
  workbook.props.title = "Round & trip";
  workbook.props.company = "Quill";

  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  expect_parts_well_formed(saved->bytes);
  auto read = read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  expect_same_model(workbook, read->workbook);
}

// XML reading makes a raw carriage return a line feed: every place text is written keeps it.
TEST(RoundTrip, CarriageReturnsComeBack) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::text_from_str("a\rb\r\n"));
  sheet.set_cell(1, 0, {core::Value::text_from_str("x\r"),
                        model::share(model::Formula::parse("=\"x\"&CHAR(13)")), 0});
  sheet.set_cell(2, 0, {core::Value::text_from_str("y\r"),
                        model::share(model::Formula::parse("=\"y\r\"")), 0});
  workbook.names.push_back({"Cr", std::nullopt, "\"p\rq\"", "one\rtwo", false});
  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  auto read = read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  expect_same_model(workbook, read->workbook);
  EXPECT_EQ(read->workbook.sheet(0)->cell(2, 0)->formula->text, "\"y\r\"");
}

// A one-sheet package around a worksheet part, for forms only a hand-made file holds.
std::string package_with_sheet(std::string_view sheet_xml) {
  return testing::make_zip(
      {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
       {"xl/worksheets/sheet1.xml", std::string(sheet_xml)}});
}

// Reads, saves and reads again; the two reads must hold the same formulas and values.
model::Workbook expect_stable_round_trip(const std::string& bytes) {
  auto first = read_xlsx(bytes);
  EXPECT_TRUE(first);
  if (!first) return {};
  auto saved = write_xlsx(first->workbook, XlsxVariant::Xlsx);
  EXPECT_TRUE(saved);
  if (!saved) return {};
  auto second = read_xlsx(saved->bytes);
  EXPECT_TRUE(second);
  if (!second) return {};
  expect_same_model(first->workbook, second->workbook, true);
  return second->workbook;
}

// Errors another program stores for data it fetches are read as themselves and saved with
// their own text, so formulas that test them agree with that program's saved answers; an
// error text no program writes still reads as #VALUE!.
TEST(RoundTrip, StoredErrorsOfOtherProgramsComeBackAsTheyWere) {
  struct Case {
    std::string_view text;
    core::CellError error;
  };
  constexpr Case kCases[] = {{"#CONNECT!", core::CellError::Connect}, {"#BLOCKED!", core::CellError::Blocked},
                             {"#UNKNOWN!", core::CellError::Unknown}, {"#FIELD!", core::CellError::Field},
                             {"#BUSY!", core::CellError::Busy},       {"#EXTERNAL!", core::CellError::External},
                             {"#NOSUCH!", core::CellError::Value}};
  std::string cells;
  for (std::size_t col = 0; col < std::size(kCases); ++col) {
    const std::string ref = std::string(1, static_cast<char>('A' + col)) + "1";
    cells += "<c r=\"" + ref + "\" t=\"e\"><v>" + std::string(kCases[col].text) + "</v></c>";
  }
  const model::Workbook book = expect_stable_round_trip(package_with_sheet(
      "<worksheet><sheetData><row r=\"1\">" + cells + "</row>" +
      R"(<row r="2"><c r="A2" t="e"><f>B1</f><v>#BLOCKED!</v></c></row></sheetData></worksheet>)"));
  const model::Sheet& sheet = *book.sheet(0);
  for (std::size_t col = 0; col < std::size(kCases); ++col) {
    SCOPED_TRACE(kCases[col].text);
    EXPECT_EQ(sheet.value_at(0, static_cast<std::uint32_t>(col)), core::Value::error(kCases[col].error));
  }
  EXPECT_EQ(sheet.value_at(1, 0), core::Value::error(core::CellError::Blocked));

  auto saved = write_xlsx(book, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  auto package = open_package(saved->bytes);
  ASSERT_TRUE(package);
  auto part = read_part_bytes(*package, "xl/worksheets/sheet1.xml", 1u << 20);
  ASSERT_TRUE(part && *part);
  EXPECT_NE((*part)->find(R"(<c r="B1" t="e"><v>#BLOCKED!</v></c>)"), std::string::npos) << **part;
  EXPECT_NE((*part)->find(R"(<c r="F1" t="e"><v>#EXTERNAL!</v></c>)"), std::string::npos);
  EXPECT_NE((*part)->find(R"(<c r="A2" t="e"><f>B1</f><v>#BLOCKED!</v></c>)"), std::string::npos);
}

// A dynamic-array formula read in the array form goes back in that form, so no "@" appears
// when it is read again, whether its result is one value or many.
TEST(RoundTrip, DynamicArrayFormulasKeepTheirForm) {
  const model::Workbook book = expect_stable_round_trip(package_with_sheet(
      R"(<worksheet><sheetData>)"
      R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"
      R"(<row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c></row>)"
      R"(<row r="4"><c r="A4" cm="1"><f t="array" ref="A4">SUM(A1:A2*B1:B2)</f><v>14</v></c>)"
      R"(<c r="B4" cm="1"><f t="array" ref="B4">A1:A2</f><v>1</v></c>)"
      R"(<c r="C4" cm="1"><f t="array" ref="C4:C5">A1:A2+0</f><v>1</v></c></row>)"
      R"(<row r="5"><c r="C5"><v>3</v></c></row>)"
      R"(</sheetData></worksheet>)"));
  const model::Sheet& sheet = *book.sheet(0);
  EXPECT_EQ(sheet.cell(3, 0)->formula->text, "SUM(A1:A2*B1:B2)");
  EXPECT_FALSE(sheet.cell(3, 0)->formula->legacy);
  EXPECT_EQ(sheet.cell(3, 1)->formula->text, "A1:A2");
  EXPECT_EQ(sheet.cell(3, 2)->formula->text, "A1:A2+0");
}

// A damaged sheet whose rows come out of order puts a constant inside an array formula's
// range before the formula is read. Reading takes every value inside an array formula's range
// for the formula's own, so the save writes the formula for its own cell and keeps the constant.
TEST(RoundTrip, ConstantInsideAnArrayFormulaReadOutOfOrderIsKept) {
  auto first = read_xlsx(package_with_sheet(
      R"(<worksheet><sheetData>)"
      R"(<row r="2"><c r="B2"><v>5</v></c></row>)"
      R"(<row r="1"><c r="A1"><f t="array" ref="A1:B2">C1:D2</f><v>0</v></c></row>)"
      R"(</sheetData></worksheet>)"));
  ASSERT_TRUE(first);
  ASSERT_EQ(first->workbook.sheet(0)->value_at(1, 1), core::Value::number(5));
  auto saved = write_xlsx(first->workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->warnings, std::vector<std::string>{
                                 "the array formula at S!A1 covered other values and was saved for its own cell only"});
  auto second = read_xlsx(saved->bytes);
  ASSERT_TRUE(second);
  const model::Sheet& sheet = *second->workbook.sheet(0);
  EXPECT_EQ(sheet.value_at(1, 1), core::Value::number(5));
  EXPECT_EQ(formula_text(*sheet.cell(0, 0), true), "C1:D2 {A1}");
}

// Page setup with a fit to pages and scale, and split (not frozen) panes.
TEST(RoundTrip, PageSetupPanesAndTableStylesComeBack) {
  struct Case {
    std::string_view what, sheet_xml;
    std::uint16_t scale;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> fit_to;
  };
  const Case kCases[] = {
      {"fit to width only",
       R"(<worksheet><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetData/>)"
       R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
       R"(<pageSetup scale="80" fitToWidth="2" fitToHeight="0" orientation="landscape"/></worksheet>)",
       80, std::pair<std::uint16_t, std::uint16_t>{2, 0}},
      {"scale",
       R"(<worksheet><sheetData/><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
       R"(<pageSetup scale="55"/></worksheet>)", 55, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const model::Workbook book = expect_stable_round_trip(package_with_sheet(c.sheet_xml));
    EXPECT_EQ(book.sheet(0)->print.scale, c.scale);
    EXPECT_EQ(book.sheet(0)->print.fit_to, c.fit_to);
  }
  const model::Workbook split = expect_stable_round_trip(package_with_sheet(
      R"(<worksheet><sheetViews><sheetView workbookViewId="0"><pane xSplit="2400" ySplit="1500.5" )"
      R"(topLeftCell="C4" activePane="bottomRight"/><selection pane="bottomRight" activeCell="D5" sqref="D5"/>)"
      R"(</sheetView></sheetViews><sheetData/></worksheet>)"));
  EXPECT_EQ(split.sheet(0)->split, (model::SplitView{2400, 1500.5, {3, 2}, "bottomRight"}));
  EXPECT_EQ(split.sheet(0)->view_active, (core::CellRef{4, 3}));
  EXPECT_FALSE(split.sheet(0)->freeze);
}

// A name whose reference was deleted keeps its sheet; one into another workbook keeps its
// text, and the save says that the link itself is not kept.
TEST(RoundTrip, NamesWithDeletedOrExternalReferences) {
  model::Workbook workbook;
  workbook.names.push_back({"Gone", std::nullopt, "Sheet1!#REF!", "", false});
  workbook.names.push_back({"GoneRange", std::nullopt, "SUM(Sheet1!#REF!)", "", false});
  workbook.names.push_back({"Outside", std::nullopt, "[1]Rates!$A$1", "", false});
  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->warnings,
            std::vector<std::string>{"names that refer to other workbooks were saved without the links to those workbooks"});
  auto read = read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->workbook.names, workbook.names);
}

TEST(RoundTrip, CheckboxFormatsComeBack) {
  model::Workbook workbook;
  model::Style checkbox;
  checkbox.num_fmt = model::make_format_code("checkbox");
  workbook.sheet_mut(0)->set_cell(0, 0, {core::Value::boolean(true), nullptr,
                                         workbook.styles.intern(checkbox)});
  auto saved = write_xlsx(workbook, XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  expect_parts_well_formed(saved->bytes);
  auto read = read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  const std::optional<model::Cell> cell = read->workbook.sheet(0)->cell(0, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(read->workbook.styles.get(cell->style).number_format(), "checkbox");
}

}  // namespace
}  // namespace tabulon::xlsx
