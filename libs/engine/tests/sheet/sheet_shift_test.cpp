// Every record kind of a sheet follows inserted and deleted lines and cells; the command
// scripts cannot build these records, so the workbook is set up here.
#include <gtest/gtest.h>

#include "edit_support.hpp"
#include "cmd/sheet/sheet_shift.hpp"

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
  EXPECT_EQ(shift_range(r("A1:A10"), insert), r("A1:A12"));
  EXPECT_EQ(shift_range(r("A1:A10"), ShiftOp{ShiftOp::InsertLines{10, 2, false}}), r("A1:A10"));
  EXPECT_EQ(shift_range(r("A5:B5"), ShiftOp{ShiftOp::DeleteLines{4, 1, false}}), std::nullopt);
  EXPECT_EQ(shift_range(r("A7:A20"), ShiftOp{ShiftOp::DeleteLines{4, 5, false}}), r("A5:A15"));
}

}  // namespace
}  // namespace tabulon::engine
