// Every record kind of a sheet follows inserted and deleted lines and cells; the command
// scripts cannot build these records, so the workbook is set up here.
#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "helpers/line_support.hpp"
#include "helpers/sheet_shift.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine {
namespace {

using core::RangeRef;
using edit_testing::doc;
using edit_testing::run;

RangeRef r(std::string_view a1) { return *RangeRef::parse_a1(a1); }
core::CellRef c(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

model::Sheet& sheet0(Engine& engine) {
  return model::sheet_make_mut(workbook_make_mut(doc(engine).workbook).sheets[0]);
}

// One record of each kind on Sheet1, each at a place row 3 (index 2) affects.
void add_records(Engine& engine) {
  model::Workbook& book = workbook_make_mut(doc(engine).workbook);
  model::Sheet& s = model::sheet_make_mut(book.sheets[0]);
  s.merges = {r("A5:B5"), r("C5:C6")};
  s.cond_formats.push_back(model::CondFormat{});
  s.cond_formats.back().ranges = {r("A1:A1048576")};
  s.validations.push_back(model::Validation{});
  s.validations.back().ranges = {r("D3:D3"), r("D8:D9")};
  model::Table table;
  table.id = 1;
  table.name = "T";
  table.range = r("F4:H10");
  table.columns = {{"Name"}, {"Column3"}, {"Total"}};
  s.tables.push_back(table);
  // The header cells hold the column names, as every table's do.
  std::uint32_t col = 5;
  for (std::string_view header : {"Name", "Column3", "Total"})
    s.set_cell(3, col++, model::Cell{core::Value::text_from_str(header), nullptr, 0});
  s.autofilter = model::AutoFilter{r("J4:L20"), {{2, model::FilterCriterion{}}}};
  s.comments[c("B5")] = model::Comment{"me", "hi"};
  s.hyperlinks[c("B3")] = model::Hyperlink{"https://example.invalid"};
  model::Chart chart;
  chart.id = 2;
  chart.anchor.cell = c("B4");
  chart.anchor.height = 100;
  chart.series.push_back(model::Series{});
  chart.series.back().values = "Sheet1!$A$4:$A$9";
  s.charts.push_back(chart);
  model::Image image;
  image.id = 3;
  image.anchor = {c("B4"), 0, 0, 10, 10, model::AnchorMode::Absolute};
  s.images.push_back(image);
  s.sparklines.push_back(model::Sparkline{c("E6"), "Sheet1!A4:C4"});
  s.edit_ranges.push_back(model::EditRange{"Edit", {r("A2:B4")}});
  s.print.print_area = r("A1:H20");
  s.print.title_rows = std::pair{3u, 4u};
  s.print.title_cols = std::pair{0u, 1u};
  model::PivotTable pivot;
  pivot.source = "Sheet1!$A$4:$C$9";
  pivot.anchor = c("N5");
  pivot.last_range = r("N5:O8");
  s.pivots.push_back(pivot);
  book.names.push_back({"Total", std::nullopt, "Sheet1!$A$4:$A$9", "", false});
  book.names.push_back({"Local", std::nullopt, "$A$4:$A$9", "", false});
}

TEST(SheetShift, EveryRecordFollowsInsertedRows) {
  Engine engine = edit_testing::engine_with_book();
  add_records(engine);
  ASSERT_TRUE(run(engine, "home.insertRows", R"({"rows":"3:4"})"));
  const model::Workbook& book = *doc(engine).workbook;
  const model::Sheet& s = *book.sheet(0);
  EXPECT_EQ(s.merges, (std::vector<RangeRef>{r("A7:B7"), r("C7:C8")}));
  EXPECT_EQ(s.cond_formats[0].ranges, std::vector<RangeRef>{r("A1:A1048576")});  // capped at the last row
  EXPECT_EQ(s.validations[0].ranges, (std::vector<RangeRef>{r("D5:D5"), r("D10:D11")}));
  EXPECT_EQ(s.tables[0].range, r("F6:H12"));
  EXPECT_EQ(s.autofilter->range, r("J6:L22"));
  EXPECT_TRUE(s.comments.contains(c("B7")));
  EXPECT_TRUE(s.hyperlinks.contains(c("B5")));
  EXPECT_EQ(s.charts[0].anchor.cell, c("B6"));
  EXPECT_EQ(s.charts[0].series[0].values, "Sheet1!$A$6:$A$11");
  EXPECT_EQ(s.images[0].anchor.cell, c("B4"));  // Absolute never moves
  EXPECT_EQ(s.sparklines[0].cell, c("E8"));
  EXPECT_EQ(s.sparklines[0].source, "Sheet1!A6:C6");
  EXPECT_EQ(s.edit_ranges[0].ranges, std::vector<RangeRef>{r("A2:B6")});
  EXPECT_EQ(s.print.print_area, r("A1:H22"));
  EXPECT_EQ(s.print.title_rows, (std::pair{5u, 6u}));
  EXPECT_EQ(s.print.title_cols, (std::pair{0u, 1u}));
  EXPECT_EQ(s.pivots[0].source, "Sheet1!$A$6:$C$11");
  EXPECT_EQ(s.pivots[0].anchor, c("N7"));
  EXPECT_EQ(s.pivots[0].last_range, r("N7:O10"));
  EXPECT_EQ(book.names[0].formula, "Sheet1!$A$6:$A$11");
  EXPECT_EQ(book.names[1].formula, "$A$4:$A$9");  // no sheet prefix: never adjusted
}

// The records above, with values and formulas reaching across the places rows go in at, a
// second sheet reading this one, a conditional format over a block and line settings a new
// row copies.
Engine engine_with_blocks() {
  Engine engine = edit_testing::engine_with_book(2);
  add_records(engine);
  model::Workbook& book = workbook_make_mut(doc(engine).workbook);
  model::Sheet& s = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t row = 0; row < 14; ++row) s.set_cell(row, 0, model::Cell{core::Value::number(row), nullptr, 0});
  book.names.push_back({"Block", std::nullopt, "Sheet1!$A$3:$A$9,Sheet1!$B$5", "", false});
  s.cond_formats.push_back(model::CondFormat{});
  s.cond_formats.back().ranges = {r("A2:C6"), r("E9:E12")};
  s.rows[1].size = 30.0f;
  s.rows[1].custom = true;
  s.rows[4].style = 0;
  s.rows[6].outline = 2;
  s.rows[6].hidden = true;
  s.rows[12].size = 8.0f;
  return engine;
}

void put_formulas(Engine& engine) {
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"B1", "=SUM(A2:A9)"},       {"B2", "=A3+A6+$A$9"},   {"B12", "=SUM(A$1:A11)*Block"},
           {"C14", "=A13-A1+ROWS(6:7)"}, {"D2", "=SUM(A:A)"},     {"G20", "=Sheet1!A5"}}) {
    ASSERT_TRUE(engine.run("cell.set", JsonValue{{"cell", cell}, {"input", input}}));
  }
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"Sheet2!A1","input":"=SUM(Sheet1!A2:A7)+Sheet1!B12"})"));
}

TEST(SheetShift, RowsInsertedAtSeveralPlacesAsOneByOne) {
  // (first, count) pairs; the single inserts run from the last place up.
  const std::vector<std::vector<sheet::LineSpan>> cases = {
      {{2, 1}, {5, 1}, {9, 2}},
      {{0, 1}, {1, 1}, {6, 3}, {13, 1}},
      {{4, 2}},
      {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
  };
  for (const std::vector<sheet::LineSpan>& places : cases) {
    Engine one_by_one = engine_with_blocks();
    put_formulas(one_by_one);
    Engine at_once = engine_with_blocks();
    put_formulas(at_once);
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      const std::string rows = sheet::lines_a1(false, place->first, place->first + place->count - 1);
      ASSERT_TRUE(one_by_one.run("home.insertRows", JsonValue{{"rows", rows}}));
    }
    ASSERT_TRUE(sheet::insert_lines_at(at_once, 0, false, places));
    EXPECT_EQ(jsonbook::serialize_workbook_json(*doc(at_once).workbook),
              jsonbook::serialize_workbook_json(*doc(one_by_one).workbook))
        << "first place " << places.front().first;
  }
}

TEST(SheetShift, ObjectsOverRowsInsertedAtSeveralPlacesGrowAsOneByOne) {
  // A new row inside a moved-and-sized chart copies the custom height of the row above it; the
  // chart grows by the rows' height before that copy, as a single insert sizes it.
  const auto engine_with_chart = [] {
    Engine engine = edit_testing::engine_with_book();
    model::Sheet& s = sheet0(engine);
    s.rows[3].size = 40.0f;
    s.rows[3].custom = true;
    s.rows[9].size = 12.0f;
    s.rows[9].custom = true;
    model::Chart chart;
    chart.id = 2;
    chart.anchor.cell = c("B3");
    chart.anchor.dy = 5;
    chart.anchor.height = 100;
    s.charts.push_back(chart);
    return engine;
  };
  const std::vector<std::vector<sheet::LineSpan>> cases = {{{4, 1}, {10, 2}}, {{4, 2}}, {{1, 1}, {4, 1}}};
  for (const std::vector<sheet::LineSpan>& places : cases) {
    Engine one_by_one = engine_with_chart();
    Engine at_once = engine_with_chart();
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      const std::string rows = sheet::lines_a1(false, place->first, place->first + place->count - 1);
      ASSERT_TRUE(one_by_one.run("home.insertRows", JsonValue{{"rows", rows}}));
    }
    ASSERT_TRUE(sheet::insert_lines_at(at_once, 0, false, places));
    EXPECT_EQ(doc(at_once).workbook->sheet(0)->rows, doc(one_by_one).workbook->sheet(0)->rows);
    const model::Anchor& got = doc(at_once).workbook->sheet(0)->charts[0].anchor;
    const model::Anchor& want = doc(one_by_one).workbook->sheet(0)->charts[0].anchor;
    EXPECT_EQ(got.cell, want.cell) << "first place " << places.front().first;
    EXPECT_FLOAT_EQ(got.height, want.height) << "first place " << places.front().first;
    EXPECT_EQ(got, want);
  }
}

TEST(SheetShift, RowsInsertedAtSeveralPlacesKeepCellsOnTheSheet) {
  Engine engine = edit_testing::engine_with_book();
  ASSERT_TRUE(run(engine, "cell.set", R"({"cell":"A1048570","input":"7"})"));
  const std::vector<sheet::LineSpan> places = {{3, 2}, {1048560, 5}};
  const auto refused = sheet::insert_lines_at(engine, 0, false, places);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "To prevent possible loss of data, Merrow Tessel cannot shift nonblank cells off of the worksheet.");
  EXPECT_EQ(doc(engine).workbook->sheet(0)->value_at(1048569, 0), core::Value::number(7));
  const std::vector<sheet::LineSpan> fits = {{3, 2}, {1048560, 4}};
  ASSERT_TRUE(sheet::insert_lines_at(engine, 0, false, fits));
  EXPECT_EQ(doc(engine).workbook->sheet(0)->value_at(1048575, 0), core::Value::number(7));
}

TEST(SheetShift, DeletedRowsDropWhatTheyHeld) {
  Engine engine = edit_testing::engine_with_book();
  add_records(engine);
  ASSERT_TRUE(run(engine, "home.deleteRows", R"({"rows":"5:6"})"));
  const model::Sheet& s = *doc(engine).workbook->sheet(0);
  EXPECT_TRUE(s.merges.empty());  // A5:B5 lost, C5:C6 lost
  EXPECT_EQ(s.cond_formats[0].ranges, std::vector<RangeRef>{r("A1:A1048574")});
  EXPECT_EQ(s.validations[0].ranges, (std::vector<RangeRef>{r("D3:D3"), r("D6:D7")}));
  EXPECT_EQ(s.tables[0].range, r("F4:H8"));
  EXPECT_FALSE(s.comments.contains(c("B5")));
  EXPECT_TRUE(s.comments.empty());
  EXPECT_EQ(s.sparklines[0].cell, c("E6"));  // a deleted cell stays where it was
  EXPECT_EQ(s.pivots[0].anchor, c("N5"));
  EXPECT_EQ(s.print.title_rows, (std::pair{3u, 3u}));  // row 5 of rows 4:5 went
  // A moved-and-sized chart over the deleted rows shrinks by their height.
  EXPECT_FLOAT_EQ(s.charts[0].anchor.height, 60.0f);
}

TEST(SheetShift, TableColumnsAndFilterCriteriaFollowColumns) {
  Engine engine = edit_testing::engine_with_book();
  add_records(engine);
  ASSERT_TRUE(run(engine, "home.insertColumns", R"({"cols":"G:G"})"));
  const model::Sheet& s = *doc(engine).workbook->sheet(0);
  ASSERT_EQ(s.tables[0].columns.size(), 4u);
  // The new column's header cell is blank, so the header synchronisation names it by its place.
  EXPECT_EQ(s.tables[0].columns[1].name, "Column2");
  EXPECT_EQ(s.tables[0].range, r("F4:I10"));
  EXPECT_EQ(s.print.title_rows, (std::pair{3u, 4u}));  // whole rows keep their rows
  ASSERT_TRUE(run(engine, "home.insertColumns", R"({"cols":"L:L"})"));  // inside the AutoFilter K:M
  const model::Sheet& after = *doc(engine).workbook->sheet(0);
  EXPECT_EQ(after.autofilter->range, r("K4:N20"));
  EXPECT_EQ(after.autofilter->criteria[0].first, 3u);  // its column M moved to N
  ASSERT_TRUE(run(engine, "home.deleteColumns", R"({"cols":"N:N"})"));
  EXPECT_TRUE(doc(engine).workbook->sheet(0)->autofilter->criteria.empty());
  // Inserting at the table's first column only moves it.
  ASSERT_TRUE(run(engine, "home.insertColumns", R"({"cols":"F:F"})"));
  EXPECT_EQ(doc(engine).workbook->sheet(0)->tables[0].columns.size(), 4u);
}

TEST(SheetShift, CellBlocksMoveRecordsInTheirBand) {
  model::Sheet s("Sheet1");
  s.merges = {r("B2:B3")};
  s.comments[c("B5")] = model::Comment{};
  s.comments[c("C5")] = model::Comment{};
  shift_sheet_records_for_cells(s, ShiftOp{ShiftOp::DeleteCells{2, 1, 2, 1, false}});  // B3, shift up
  EXPECT_TRUE(s.merges.empty());
  EXPECT_TRUE(s.comments.contains(c("B4")));
  EXPECT_TRUE(s.comments.contains(c("C5")));
}

TEST(SheetShift, TablesRefuseCellShiftsThatCutThem) {
  Engine engine = edit_testing::engine_with_book();
  model::Table table;
  table.id = 1;
  table.name = "T";
  table.range = r("A5:C10");
  table.columns = {{"a"}, {"b"}, {"c"}};
  sheet0(engine).tables.push_back(table);
  constexpr std::string_view kRefusal = "This operation isn't allowed: it would shift cells in a table on your worksheet.";
  EXPECT_EQ(run(engine, "home.insertCells", R"({"range":"A2:B2"})").error(), kRefusal);
  ASSERT_TRUE(run(engine, "home.insertCells", R"({"range":"A2:C2"})"));
  EXPECT_EQ(doc(engine).workbook->sheet(0)->tables[0].range, r("A6:C11"));
  EXPECT_EQ(run(engine, "home.deleteCells", R"({"range":"A6:C7","shift":"up"})").error(), kRefusal);
  ASSERT_TRUE(run(engine, "home.deleteCells", R"({"range":"A6:C11","shift":"up"})"));
  EXPECT_TRUE(doc(engine).workbook->sheet(0)->tables.empty());
}

TEST(SheetShift, MovedColumnsTakeTheirWidthsAndObjects) {
  Engine engine = edit_testing::engine_with_book();
  model::Sheet& s = sheet0(engine);
  s.cols[1].size = 100.0f;  // B
  model::Image moving;
  moving.id = 1;
  moving.anchor.cell = c("C2");
  model::Image fixed = moving;
  fixed.id = 2;
  fixed.anchor.mode = model::AnchorMode::Absolute;
  s.images = {moving, fixed};
  s.comments[c("B3")] = model::Comment{};
  ASSERT_TRUE(run(engine, "sheet.moveColumns", R"({"cols":"B:C","before":5})"));
  const model::Sheet& after = *doc(engine).workbook->sheet(0);
  EXPECT_FLOAT_EQ(after.col_width(3), 100.0f);  // D
  EXPECT_FLOAT_EQ(after.col_width(1), model::kDefaultColWidth);
  EXPECT_EQ(after.images[0].anchor.cell, c("E2"));
  EXPECT_EQ(after.images[1].anchor.cell, c("C2"));
  EXPECT_TRUE(after.comments.contains(c("D3")));
}

TEST(SheetShift, ShiftRangeIsTheFormulaRule) {
  const ShiftOp insert{ShiftOp::InsertLines{4, 2, false}};
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> lines = {{9, 1}, {4, 2}, {9, 1}};
  const ShiftOp set{ShiftOp::InsertLineSet::of(lines, false)};
  EXPECT_EQ(shift_range(r("A1:A10"), set), r("A1:A14"));  // 2 before row 5, 2 before row 10
  EXPECT_EQ(shift_range(r("A5:A9"), set), r("A7:A11"));
  EXPECT_EQ(shift_range(r("A10:B10"), set), r("A14:B14"));
  EXPECT_EQ(shift_range(r("A1048575:A1048576"), set), std::nullopt);
  EXPECT_EQ(shift_range(r("A1:A10"), insert), r("A1:A12"));
  EXPECT_EQ(shift_range(r("A1:A10"), ShiftOp{ShiftOp::InsertLines{10, 2, false}}), r("A1:A10"));
  EXPECT_EQ(shift_range(r("A5:B5"), ShiftOp{ShiftOp::DeleteLines{4, 1, false}}), std::nullopt);
  EXPECT_EQ(shift_range(r("A7:A20"), ShiftOp{ShiftOp::DeleteLines{4, 5, false}}), r("A5:A15"));
}

}  // namespace
}  // namespace tabulon::engine
