// Placing a report on its sheet: where it goes, what refuses it, what a refresh clears, the
// styles and widths written, and the PivotCharts rebuilt from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "cmd/pivot/pivot_charts.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_report.hpp"
#include "core/row_fit.hpp"
#include "pivot/pivot_fixture.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using model::Color;
using testing::book_of;
using testing::Rows;

// Data!A1:C21: twenty cities in two regions.
model::Workbook sales_book() {
  Rows rows = {{"Region", "City", "Sales"}};
  for (int i = 0; i < 20; ++i) {
    // Even numbers are East and odd ones West, and sales run from 1 to 20. East therefore sums to
    // 100, West to 110 and the whole to 210.
    rows.push_back({i % 2 ? "West" : "East", ("City" + std::to_string(10 + i)).c_str(), i + 1});
  }
  model::Workbook book = book_of(rows);
  EXPECT_TRUE(book.insert_sheet(1, "Sheet1"));
  return book;
}

// The returned reference points into the sheet's pivot vector, so adding another pivot may
// invalidate it.
model::PivotTable& add_pivot(model::Workbook& book, std::string rows_field, std::string anchor = "A1") {
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[1]);
  model::PivotTable pivot;
  pivot.source = "Data!A1:C21";
  pivot.anchor = *CellRef::parse_a1(anchor);
  pivot.rows.push_back({std::move(rows_field)});
  pivot.values.push_back({"Sales", model::PivotFunc::Sum, "Sum of Sales"});
  sheet.pivots.push_back(std::move(pivot));
  return sheet.pivots.back();
}

// Looks the pivot up afresh through a writable sheet, so tests need not hold a reference across a
// placement or a copy of the book.
model::PivotTable& pivot_at(model::Workbook& book, std::size_t index) {
  return model::sheet_make_mut(book.sheets[1]).pivots[index];
}

std::string text_at(const model::Workbook& book, std::string_view a1) {
  const CellRef at = *CellRef::parse_a1(a1);
  const Value v = book.sheets[1]->value_at(at.row, at.col);
  // The cast cuts off decimals, so this suits only whole-number expectations.
  return v.is_number() ? std::to_string(static_cast<long long>(v.as_number())) : std::string(v.as_text());
}

// Success turns into a word of its own, which lets a table of cases hold both outcomes in one
// message column.
std::string failure(const core::Result<RangeRef>& placed) { return placed ? "placed" : placed.error().message; }

TEST(PivotPlace, FilterRowsStandAboveTheAnchorWhenThereIsRoom) {
  // Two filter rows and a spacer need three rows. Above A4 there is just room for them; above A1
  // there is none, so the body moves down instead. Both anchors end at the same rectangle: three
  // rows on top, then a header, two regions and the total in rows 4 to 7.
  for (const std::string_view anchor : {"A1", "A4"}) {
    model::Workbook book = sales_book();
    model::PivotTable& pivot = add_pivot(book, "Region", std::string(anchor));
    pivot.filters = {{"City", std::nullopt}, {"Sales", std::nullopt}};
    const auto placed = refresh_and_place(book, 1, 0, false);
    ASSERT_TRUE(placed) << failure(placed);
    EXPECT_EQ(placed->to_a1(), "A1:B7") << anchor;
    EXPECT_EQ(text_at(book, "A1"), "City");
    EXPECT_EQ(text_at(book, "B2"), "(All)");
    EXPECT_FALSE(book.sheets[1]->cell(2, 0).has_value());  // the spacer row
    EXPECT_EQ(text_at(book, "A4"), "Row Labels");
    EXPECT_EQ(text_at(book, "A7"), "Grand Total");
    EXPECT_EQ(text_at(book, "B7"), "210");
  }
}

TEST(PivotPlace, RefusalsLeaveTheSheetAsItWas) {
  struct Case {
    std::string name;
    std::function<void(model::Workbook&)> setup;
    std::string message;
  };
  // The plain report is two columns wide and four rows high, A1:B4 from the default anchor.
  // Starting at column index 16,382 it ends exactly on the last column, 16,383, and one further it
  // does not fit. From row index 1,048,574 only two rows remain for the four it needs.
  const std::vector<Case> kCases = {
      {"reaches XFD", [](model::Workbook& b) { pivot_at(b, 0).anchor = {0, 16'382}; }, "placed"},
      {"one column more", [](model::Workbook& b) { pivot_at(b, 0).anchor = {0, 16'383}; },
       std::string(kWillNotFit)},
      {"past the last row", [](model::Workbook& b) { pivot_at(b, 0).anchor = {1'048'574, 0}; },
       std::string(kWillNotFit)},
      {"protected", [](model::Workbook& b) { model::sheet_make_mut(b.sheets[1]).protection.emplace(); },
       std::string(kProtectedSheet)},
      {"source on this sheet",
       [](model::Workbook& b) {
         // Sharing a sheet with the source is no refusal in itself; only meeting cells are. The
         // source's one header is H, so Region and Sales are not to be found in it.
         model::sheet_make_mut(b.sheets[1]).put_value(2, 1, Value::text_from_str("H"));
         pivot_at(b, 0).source = "Sheet1!B3:B9";
       },
       "placed"},
      {"source under the report",
       [](model::Workbook& b) {
         model::sheet_make_mut(b.sheets[1]).put_value(2, 1, Value::text_from_str("H"));
         model::sheet_make_mut(b.sheets[1]).put_value(3, 1, Value::number(1));
         pivot_at(b, 0).source = "Sheet1!B3:B4";
         // The value field is pointed at H so that the report still has something to sum. Anchored
         // at B2, right above the source's header in B3, it runs into the source with its second
         // row.
         pivot_at(b, 0).values[0].source_col = "H";
         pivot_at(b, 0).rows.clear();
         pivot_at(b, 0).anchor = {1, 1};
       },
       std::string(kOverlapsSource)},
      {"a table",
       [](model::Workbook& b) {
         model::Table table;
         // The table shares only B2:B3 with the report, and a partial overlap is enough to refuse.
         table.range = *RangeRef::parse_a1("B2:C3");
         model::sheet_make_mut(b.sheets[1]).tables.push_back(table);
       },
       std::string(kOverlapsTable)},
      {"a constant", [](model::Workbook& b) { model::sheet_make_mut(b.sheets[1]).put_value(3, 1, Value::number(5)); },
       "There's already data in Sheet1!B4. Do you want to replace it? (Run again with replace: true to overwrite.)"},
      {"an empty-text formula",
       [](model::Workbook& b) {
         // The cell shows nothing, yet it holds a formula that would be lost, so it counts as
         // data. A cell with only a style, tried in the next case, does not.
         model::Cell cell = model::Cell::from_formula(model::Formula::parse("=\"\""));
         cell.value = Value::text_from_str("");
         model::sheet_make_mut(b.sheets[1]).set_cell(1, 0, std::move(cell));
       },
       "There's already data in Sheet1!A2. Do you want to replace it? (Run again with replace: true to overwrite.)"},
      {"a style alone", [](model::Workbook& b) { model::sheet_make_mut(b.sheets[1]).set_style_at(1, 0, 1); }, "placed"},
      {"a never-placed neighbour", [](model::Workbook& b) { add_pivot(b, "Region", "B2"); }, "placed"},
      {"a placed neighbour",
       [](model::Workbook& b) { add_pivot(b, "Region", "C2").last_range = *RangeRef::parse_a1("B3:C5"); },
       std::string(kOverlapsPivot)},
  };
  // The two neighbour cases turn on last_range, not on the anchor. The pivot at B2 lies inside
  // A1:B4 but has written no cells yet, so it is no obstacle; the one with last_range B3:C5 meets
  // the report in B3:B4.
  for (const Case& c : kCases) {
    model::Workbook book = sales_book();
    add_pivot(book, "Region");
    c.setup(book);
    // Copying the book copies the sheet pointers, not the sheets. Taken after the setup, the copy
    // makes the address check below fail as soon as the placement asks for a writable sheet, even
    // if it then changes nothing.
    const model::Workbook before = book;
    const auto placed = refresh_and_place(book, 1, 0, false);
    EXPECT_EQ(failure(placed), c.message) << c.name;
    if (!placed) {
      EXPECT_EQ(book.sheets[1].get(), before.sheets[1].get()) << c.name;  // never made writable
      // Styles belong to the book and not to the sheet, so the sheet's address alone would not
      // reveal styles registered before a refusal.
      EXPECT_EQ(book.styles.size(), before.styles.size()) << c.name;
    }
  }
  // This book has no pivot on its second sheet, and index 7 is no sheet at all. Both get the same
  // message.
  model::Workbook book = sales_book();
  EXPECT_EQ(failure(refresh_and_place(book, 1, 0, false)), kNoSuchPivot);
  EXPECT_EQ(failure(refresh_and_place(book, 7, 0, false)), kNoSuchPivot);
}

TEST(PivotPlace, RefreshClearsItsOldCellsAndAsksBeforeCoveringData) {
  model::Workbook book = sales_book();
  model::PivotTable& pivot = add_pivot(book, "City");
  pivot.filters = {{"Region", std::vector<std::string>{"East"}}};
  ASSERT_EQ(refresh_and_place(book, 1, 0, false)->to_a1(), "A1:B14");  // 2 filter rows, 10 cities

  // Growing: its own cells never count, a constant below them does.
  model::sheet_make_mut(book.sheets[1]).put_value(19, 1, Value::number(99));
  // Without the selection twenty cities show, which makes 24 rows with the filter, spacer, header
  // and total. The report would now run over the constant in B20.
  pivot_at(book, 0).filters[0].selected.reset();
  EXPECT_EQ(failure(refresh_and_place(book, 1, 0, false)),
            "There's already data in Sheet1!B20. Do you want to replace it? (Run again with replace: true to "
            "overwrite.)");
  // The refused refresh has not cleared the old report: its first city still stands under the
  // filter, spacer and header.
  EXPECT_EQ(text_at(book, "A4"), "City10");
  ASSERT_EQ(refresh_and_place(book, 1, 0, true)->to_a1(), "A1:B24");
  // Cities start in row 4, so row 20 holds the seventeenth one, with sales of 17. The 99 has been
  // overwritten.
  EXPECT_EQ(text_at(book, "B20"), "17");  // City26

  // Shrinking: nothing of the larger report stays behind.
  pivot_at(book, 0).filters[0].selected = std::vector<std::string>{"West"};
  // No replace is needed, because the rows to be cleared belong to the report. That includes B20,
  // which became its own cell when the constant was overwritten.
  ASSERT_EQ(refresh_and_place(book, 1, 0, false)->to_a1(), "A1:B14");
  for (std::uint32_t row = 14; row < 30; ++row) {
    EXPECT_FALSE(book.sheets[1]->cell(row, 0).has_value()) << row;
    EXPECT_FALSE(book.sheets[1]->cell(row, 1).has_value()) << row;
  }
  // The recorded range has to shrink with the report, since the next refresh tells its own cells
  // from foreign data by it.
  EXPECT_EQ(pivot_at(book, 0).last_range->to_a1(), "A1:B14");
}

TEST(PivotPlace, StylesOfADarkPaletteAndWidenedColumns) {
  model::Workbook book = sales_book();
  model::PivotTable& pivot = add_pivot(book, "City", "B2");
  pivot.style = "PivotStyleDark2";
  // With Region across, the report fills B2:E24: labels in B, East in C, West in D and the grand
  // total in E, under two header rows.
  pivot.columns.push_back({"Region"});
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[1]);
  // Column C is hidden and narrow before the placement, to show that widening passes over hidden
  // columns.
  sheet.cols[2].hidden = true;
  sheet.cols[2].size = 30;
  ASSERT_TRUE(refresh_and_place(book, 1, 0, false));
  const model::Sheet& out = *book.sheets[1];
  const auto style_at = [&](std::string_view a1) {
    const CellRef at = *CellRef::parse_a1(a1);
    return book.styles.get(out.style_index_at(at.row, at.col));
  };
  for (const std::string_view a1 : {"B2", "E2", "B3", "D3"}) {  // both header rows, empty cells too
    const model::Style header = style_at(a1);
    EXPECT_TRUE(header.font.bold) << a1;
    EXPECT_EQ(header.font.color, Color::theme(0, 0)) << a1;
    EXPECT_EQ(header.fill.pattern, model::PatternType::Solid) << a1;
    EXPECT_EQ(header.fill.fg, Color::theme(1, 0)) << a1;
  }
  // Only the lower header row carries the line, so the two rows read as one block.
  EXPECT_EQ(style_at("B2").borders.bottom.style, model::BorderStyle::None);
  EXPECT_EQ(style_at("B3").borders.bottom, (model::BorderLine{model::BorderStyle::Thin, Color::theme(4, 0)}));
  EXPECT_EQ(style_at("B4").align.h, model::HAlign::Left);    // a row item
  EXPECT_EQ(style_at("C4").align.h, model::HAlign::General); // a value
  EXPECT_TRUE(style_at("B24").font.bold);                     // grand total
  EXPECT_EQ(style_at("B24").borders.top, (model::BorderLine{model::BorderStyle::Thin, Color::theme(4, 0)}));
  EXPECT_EQ(*out.cols.at(2).size, 30.0f);        // hidden: left alone
  EXPECT_GT(out.col_width(1), model::kDefaultColWidth);  // "Row Labels" in bold, wider than the default
  // A missing column entry and an entry without a size both mean the width was not touched. The
  // contains test must come first, as there may be no entry to read.
  EXPECT_FALSE(out.cols.contains(3) && out.cols.at(3).size);  // short numbers fit already
}

// The placed cells and column widths checked the long way against the report they come from:
// every value where the report puts it, nothing else inside the rectangle, the cells around it
// kept, and each column as wide as its widest written text measured from its formatted value.
TEST(PivotPlace, WrittenCellsAndWidthsFollowTheReport) {
  struct Case {
    std::string name;
    std::string anchor;
    std::function<void(model::Sheet&)> around;  // cells stored beside the report first
    bool twice = false;                          // placed over its own earlier report
  };
  const std::vector<Case> cases = {
      {"an empty sheet", "A1", [](model::Sheet&) {}},
      {"cells above and beside", "B3",
       [](model::Sheet& s) {
         s.put_value(0, 9, Value::text_from_str("above"));
         s.put_value(3, 60, Value::number(5));
       }},
      {"cells below in a later band", "A1", [](model::Sheet& s) { s.put_value(500, 0, Value::number(7)); }},
      {"placed again", "C2", [](model::Sheet&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows rows = {{"Region", "City", "Sales", "Day"}};
    for (int i = 0; i < 40; ++i) {
      // One error among the sales has to travel through the sums into the written cells like any
      // other value. The other amounts are multiples of 1234.5 up to 6172.5, long enough for
      // separators and decimals to affect the widths.
      const In sales = i == 7 ? In(Value::error(core::CellError::Div0)) : In(i % 6 * 1234.5);
      // City numbers repeat every 13 rows and regions every 3, so a city turns up in both regions.
      // Days run from 45000 to 45663, which spreads the months over several columns.
      rows.push_back({i % 3 ? "West" : "East Coast and Islands", ("City" + std::to_string(i % 13)).c_str(), sales,
                      45000 + i * 17});
    }
    model::Workbook book = book_of(rows);
    testing::format_column(book, 3, 1, 40, "m/d/yyyy");
    ASSERT_TRUE(book.insert_sheet(1, "Sheet1"));
    model::Sheet& sheet = model::sheet_make_mut(book.sheets[1]);
    c.around(sheet);
    sheet.cols[3].size = 200;  // wider than anything written: kept
    model::PivotTable pivot;
    pivot.source = "Data!A1:D41";
    pivot.anchor = *CellRef::parse_a1(c.anchor);
    pivot.rows = {{"Region"}, {"City", model::PivotSort::Desc}};
    pivot.columns = {{"Day", model::PivotSort::Asc, model::DateGroup::Months}};
    // One value field brings its own number format and the other none, so both ways of choosing
    // the format are measured.
    pivot.values = {{"Sales", model::PivotFunc::Sum, "Sum of Sales", model::ShowAs::Normal, "#,##0.00"},
                    {"Sales", model::PivotFunc::Count, "Count of Sales"}};
    // City is also a row field, so this filter adds no page filter row above the report.
    pivot.filters = {{"City", std::nullopt}};
    sheet.pivots.push_back(pivot);
    if (c.twice) {
      ASSERT_TRUE(refresh_and_place(book, 1, 0, false));
    }
    // Taken after the optional first placement, so for the repeated case the old report and its
    // widths are part of the starting state.
    const model::Workbook before = book;
    // Computes the report without placing it. The checks below then rest on the grid itself and
    // not on what the placement wrote.
    const auto report = compute(book, pivot, 1);
    ASSERT_TRUE(report);
    const auto placed = refresh_and_place(book, 1, 0, false);
    ASSERT_TRUE(placed) << failure(placed);
    const model::Sheet& out = *book.sheets[1];
    // The corner comes from the returned rectangle and not from the anchor, because filter rows
    // can shift the two apart.
    const std::uint32_t top = placed->start.row, left = placed->start.col;
    ASSERT_EQ(placed->end.col - left + 1, report->width);

    std::vector<float> wanted(report->width, 0.0f);
    for (std::size_t r = 0; r < report->rows.size(); ++r) {
      for (std::size_t col = 0; col < report->width; ++col) {
        const auto row = top + static_cast<std::uint32_t>(r), at = left + static_cast<std::uint32_t>(col);
        // A spacer row must stay empty on the sheet. Comparing blanks as well as values is what
        // proves that nothing else is left inside the rectangle.
        const Value& expected = report->row_kinds[r] == PivotRowKind::Spacer ? Value() : report->rows[r][col].value;
        ASSERT_EQ(out.value_at(row, at), expected) << CellRef{row, at}.to_a1();
        if (expected.is_empty()) continue;
        const model::Style& style = book.styles.get(out.style_index_at(row, at));
        // The width depends on the text as shown, so the number is formatted with the style found
        // on the sheet: 6172.5 under #,##0.00 is measured as 6,172.50.
        const std::string text = numfmt::text_without_width(numfmt::format_value(
            expected, *numfmt::cached_number_format(style.number_format()), false));
        // The wanted width is the text estimate plus 9 for each indent level and 14 of padding,
        // cut off at 320. A label indented once thus gets 23 on top of its text.
        wanted[col] = std::max(wanted[col], std::min(estimate_text_width(text, style.font.size, style.font.bold) +
                                                         9.0f * style.align.indent + 14.0f,
                                                     320.0f));
      }
    }
    // Lists the stored cells beyond the placed rectangle. Both books are filtered by the same
    // rectangle, so the lists match only if nothing around it was added, lost or changed in value.
    const auto outside = [&](const model::Sheet& s) {
      std::vector<std::pair<CellRef, Value>> cells;
      for (const auto [row, col, cell] : s.cells.iter()) {
        if (!placed->contains({row, col})) cells.emplace_back(CellRef{row, col}, cell.value);
      }
      return cells;
    };
    EXPECT_EQ(outside(out), outside(*before.sheets[1]));
    EXPECT_GT(wanted[0], model::kDefaultColWidth);  // the long region label widens the label column
    for (std::size_t col = 0; col < report->width; ++col) {
      const auto at = left + static_cast<std::uint32_t>(col);
      const float had = before.sheets[1]->col_width(at);
      // A column only ever grows: the result is the larger of the earlier width and the wanted
      // one. The comparison is exact, so a change to how the placement measures text has to be
      // mirrored in the formula above.
      EXPECT_EQ(out.col_width(at), std::max(had, wanted[col])) << "column " << at;
    }
  }
}

TEST(PivotCharts, SeriesPointAtTheDataRows) {
  PivotReport report;
  report.width = 2;
  report.label_column = 0;
  // Data rows count from the top of the report. With the report at row index 2 and column index 1,
  // they become sheet rows 8, 9 and 11, and the label column becomes B.
  report.data_rows = {5, 6, 8};
  report.column_names = {{1, "Say \"hi\""}};
  const std::vector<model::Series> series = chart_series("Data", 2, 1, report);
  ASSERT_EQ(series.size(), 1u);
  // Neighbouring rows merge into one range and a gap starts a new one. Several ranges need the
  // parentheses around them to count as a single reference.
  EXPECT_EQ(series[0].values, "(Data!$C$8:$C$9,Data!$C$11)");
  EXPECT_EQ(series[0].categories, "(Data!$B$8:$B$9,Data!$B$11)");
  // The name is stored as a formula literal: quotes around it, and the quotes inside doubled.
  EXPECT_EQ(series[0].name, "\"Say \"\"hi\"\"\"");
  // A sheet name with a space is quoted in each of the ranges, not just once in front.
  EXPECT_EQ(chart_series("My Data", 0, 0, report)[0].values, "('My Data'!$B$6:$B$7,'My Data'!$B$9)");

  report.data_rows.clear();
  // A series stops after 10,000 points, so the last 2,000 rows are left out. One unbroken run is
  // written without parentheses.
  for (std::uint32_t r = 0; r < 12'000; ++r) report.data_rows.push_back(r);
  EXPECT_EQ(chart_series("Data", 0, 0, report)[0].values, "Data!$B$1:$B$10000");
  // Series come from the column names, so data rows alone give no chart.
  report.column_names.clear();
  EXPECT_TRUE(chart_series("Data", 0, 0, report).empty());
}

TEST(PivotCharts, PlacementRebuildsEveryBoundChart) {
  model::Workbook book = sales_book();
  add_pivot(book, "Region", "B2").columns.push_back({"City"});
  // The fields are swapped so that Region runs across and City down, giving two series of twenty
  // points. Under two header rows from B2, the cities take rows 4 to 23.
  pivot_at(book, 0).columns[0].source_col = "Region";
  pivot_at(book, 0).rows[0].source_col = "City";
  model::Chart bound;
  // The binding is matched without regard to case.
  bound.source = "sheet1!pivottable1";
  model::Chart other;
  other.source = "Sheet1!PivotTable2";
  // A chart bound to another pivot must keep its series, even an empty one like this.
  other.series.push_back({});
  model::Chart from_file;
  // This chart has no source, only the reference in pivot with a workbook index in front. It has
  // to be recognised by that alone.
  from_file.pivot = "[1]Sheet1!PivotTable1";
  // The charts sit on the data sheet while the pivot is on the other one, so the rebuild must look
  // beyond the report's own sheet.
  model::sheet_make_mut(book.sheets[0]).charts = {bound, other, from_file};
  ASSERT_TRUE(refresh_and_place(book, 1, 0, false));
  const std::vector<model::Chart>& charts = book.sheets[0]->charts;
  ASSERT_EQ(charts[0].series.size(), 2u);  // East and West
  EXPECT_EQ(charts[0].series[0].name, "\"East\"");
  EXPECT_EQ(charts[0].series[0].categories, "Sheet1!$B$4:$B$23");
  EXPECT_EQ(charts[0].series[1].values, "Sheet1!$D$4:$D$23");
  EXPECT_EQ(charts[1].series, other.series);
  EXPECT_EQ(charts[2].series, charts[0].series);
}

TEST(PivotPlace, PlacedReportSurvivesASave) {
  model::Workbook book = sales_book();
  // The filter row and its spacer fit exactly into the two rows above B3, so the placed rectangle
  // starts in row 1.
  model::PivotTable& pivot = add_pivot(book, "Region", "B3");
  pivot.rows.push_back({"City"});
  // This differs from the default, so a setting lost in the file would show below.
  pivot.subtotals_top = false;
  pivot.filters = {{"Sales", std::nullopt}};
  model::Chart chart;
  chart.source = "Sheet1!PivotTable1";
  chart.pivot = "Sheet1!PivotTable1";
  model::sheet_make_mut(book.sheets[1]).charts.push_back(chart);
  const auto placed = refresh_and_place(book, 1, 0, false);
  ASSERT_TRUE(placed) << failure(placed);
  auto saved = xlsx::write_xlsx(book, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved);
  // Without the variable nothing is written to disk, and the test works on the bytes in memory.
  if (const char* path = std::getenv("TABULON_PIVOT_SAVE_TO")) {  // for checking by other readers
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(saved->bytes.data(), 1, saved->bytes.size(), file);
    std::fclose(file);
  }
  auto read = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  const model::Sheet& before = *book.sheets[1];
  const model::Sheet& after = *read->workbook.sheets[1];
  ASSERT_EQ(after.pivots.size(), 1u);
  EXPECT_EQ(after.pivots[0].rows, before.pivots[0].rows);
  EXPECT_EQ(after.pivots[0].filters, before.pivots[0].filters);
  EXPECT_EQ(after.pivots[0].values, before.pivots[0].values);
  EXPECT_EQ(after.pivots[0].subtotals_top, false);
  EXPECT_EQ(after.pivots[0].anchor, before.pivots[0].anchor);
  for (std::uint32_t row = placed->start.row; row <= placed->end.row; ++row) {
    for (std::uint32_t col = placed->start.col; col <= placed->end.col; ++col) {
      EXPECT_EQ(after.value_at(row, col), before.value_at(row, col)) << CellRef{row, col}.to_a1();
    }
  }
  ASSERT_EQ(after.charts.size(), 1u);
  ASSERT_EQ(after.charts[0].series.size(), 1u);
  EXPECT_EQ(after.charts[0].series[0].values, before.charts[0].series[0].values);
  EXPECT_EQ(after.charts[0].series[0].categories, before.charts[0].series[0].categories);
  EXPECT_EQ(after.charts[0].series[0].name, "Sum of Sales");  // a literal is read back without its quotes

  // Placed again after reading, the report gives the same cells.
  model::Workbook reopened = read->workbook;
  // Replace is false, so this succeeds only if the pivot read back still recognises its cells as
  // its own. Otherwise they would count as data in the way.
  ASSERT_TRUE(refresh_and_place(reopened, 1, 0, false));
  for (std::uint32_t row = placed->start.row; row <= placed->end.row; ++row) {
    for (std::uint32_t col = placed->start.col; col <= placed->end.col; ++col) {
      EXPECT_EQ(reopened.sheets[1]->value_at(row, col), before.value_at(row, col)) << CellRef{row, col}.to_a1();
    }
  }
  // The rebuild puts the quotes back around the series name, so the reopened chart equals the
  // first one again.
  EXPECT_EQ(reopened.sheets[1]->charts[0].series, before.charts[0].series);
}

}  // namespace
}  // namespace tabulon::engine::pivot
