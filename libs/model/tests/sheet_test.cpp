#include "tabulon/model/sheet.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"

namespace tabulon::model {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

RangeRef rect(std::string_view a1) { return *RangeRef::parse_a1(a1); }

std::shared_ptr<const CellPicture> picture(std::string alt) {
  return std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", std::move(alt)});
}

TEST(Sheet, ValueAtPrefersStoredValuesAndSkipsSpillsUnderFormulas) {
  Sheet sheet("S");
  sheet.spilled_values[{0, 0}] = Value::number(1);   // under a formula with Empty result
  sheet.spilled_values[{0, 1}] = Value::number(2);   // under a style-only cell
  sheet.spilled_values[{0, 2}] = Value::number(3);   // nothing stored
  sheet.spilled_values[{0, 3}] = Value::number(4);   // under a stored constant
  sheet.set_cell(0, 0, Cell::from_formula(Formula::parse("=SEQUENCE(4)")));
  sheet.set_cell(0, 1, Cell{Value{}, nullptr, 3});
  sheet.put_value(0, 3, Value::text_from_str("x"));
  struct Case {
    std::uint32_t col;
    Value value;
  };
  const Case kCases[] = {{0, Value{}}, {1, Value::number(2)}, {2, Value::number(3)},
                         {3, Value::text_from_str("x")}, {4, Value{}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(sheet.value_at(0, c.col), c.value);
    const std::optional<Value> ref = sheet.value_if_any(0, c.col);
    EXPECT_EQ(ref ? *ref : Value{}, c.value);
  }
  EXPECT_FALSE(sheet.value_if_any(0, 4).has_value());
}

TEST(Sheet, StyleInEffect) {
  Sheet sheet("S");
  sheet.rows[2].style = 7;
  sheet.cols[1].style = 9;
  sheet.set_cell(2, 0, Cell{Value::number(1), nullptr, 0});
  EXPECT_EQ(sheet.style_index_at(2, 0), 0u);  // a stored cell's own style, even 0
  EXPECT_EQ(sheet.style_index_at(2, 5), 7u);  // the row's
  EXPECT_EQ(sheet.style_index_at(2, 1), 7u);  // the row wins over the column
  EXPECT_EQ(sheet.style_index_at(4, 1), 9u);  // the column's
  EXPECT_EQ(sheet.style_index_at(4, 4), 0u);
}

TEST(Sheet, PutValueReplacesFormulaAndPictureKeepsStyle) {
  Sheet sheet("S");
  Cell formula_cell = Cell::from_formula(Formula::parse("=1+1"));
  formula_cell.style = 4;
  sheet.set_cell(1, 1, formula_cell);
  sheet.cell_pictures[{1, 1}] = picture("p");
  sheet.put_value(1, 1, Value::number(5));
  const std::optional<Cell> cell = sheet.cell(1, 1);
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(cell->value, Value::number(5));
  EXPECT_EQ(cell->formula, nullptr);
  EXPECT_EQ(cell->style, 4u);
  EXPECT_TRUE(sheet.cell_pictures.empty());
}

TEST(Sheet, PicturesInCells) {
  Sheet sheet("S");
  sheet.cols[2].style = 6;
  sheet.place_picture_in_cell(0, 2, picture("first"));
  sheet.place_picture_in_cell(0, 2, picture("second"));
  EXPECT_EQ(sheet.value_at(0, 2), Value::error(core::CellError::Value));
  EXPECT_EQ(sheet.cell(0, 2)->style, 6u);
  ASSERT_EQ(sheet.cell_pictures.size(), 1u);
  EXPECT_EQ(sheet.cell_pictures.at({0, 2})->alt, "second");
  EXPECT_EQ(sheet.edit_text_at(0, 2), "");
  sheet.place_picture_in_cell(5, 5, picture("other"));
  auto removed = sheet.remove_range(rect("A1:D4"));
  EXPECT_EQ(removed.size(), 1u);
  EXPECT_EQ(sheet.cell_pictures.size(), 1u);  // F6 stays
  EXPECT_TRUE(sheet.remove_cell(5, 5).has_value());
  EXPECT_TRUE(sheet.cell_pictures.empty());
}

TEST(Sheet, SetStyleAtKeepsContentAndDropsBlankCells) {
  Sheet sheet("S");
  sheet.put_value(0, 0, Value::number(1));
  sheet.set_style_at(0, 0, 3);
  EXPECT_EQ(sheet.cell(0, 0)->value, Value::number(1));
  EXPECT_EQ(sheet.cell(0, 0)->style, 3u);
  sheet.set_style_at(1, 1, 2);  // style-only cell
  EXPECT_TRUE(sheet.cell(1, 1).has_value());
  sheet.set_style_at(1, 1, 0);  // nothing left: no stored cell
  EXPECT_FALSE(sheet.cell(1, 1).has_value());
  EXPECT_EQ(sheet.cells.size(), 1u);
}

TEST(Sheet, EditText) {
  Sheet sheet("S");
  sheet.put_value(0, 0, Value::number(0.1));
  sheet.put_value(0, 1, Value::boolean(true));
  sheet.put_value(0, 2, Value::text_from_str("=x"));
  sheet.put_value(0, 3, Value::error(core::CellError::Div0));
  EXPECT_EQ(sheet.edit_text_at(0, 0), "0.1");
  EXPECT_EQ(sheet.edit_text_at(0, 1), "TRUE");
  EXPECT_EQ(sheet.edit_text_at(0, 2), "=x");
  EXPECT_EQ(sheet.edit_text_at(0, 3), "#DIV/0!");
  EXPECT_EQ(sheet.edit_text_at(9, 9), "");
}

TEST(Sheet, RowSizesAndOffsets) {
  Sheet sheet("S");
  sheet.rows[3].size = 40.0f;
  EXPECT_EQ(sheet.row_height(3), 40.0f);
  EXPECT_EQ(sheet.row_height(4), 20.0f);
  EXPECT_EQ(sheet.row_offset(5), 120.0);
  EXPECT_EQ(sheet.row_index_at_offset(75), 3u);
  EXPECT_EQ(sheet.row_index_at_offset(100), 4u);
  EXPECT_EQ(sheet.row_index_at_offset(0), 0u);
  EXPECT_EQ(sheet.row_index_at_offset(-5), 0u);
  EXPECT_EQ(sheet.row_index_at_offset(1e12), core::kLastRow);

  sheet.rows[3].hidden = true;  // hidden wins over its custom size
  EXPECT_EQ(sheet.row_height(3), 0.0f);
  EXPECT_TRUE(sheet.row_hidden(3));
  EXPECT_EQ(sheet.row_offset(5), 80.0);
  EXPECT_EQ(sheet.row_index_at_offset(60), 4u);  // never the hidden row past it
  sheet.rows[8].outline = 1;                     // an entry without size sizes as the default
  EXPECT_EQ(sheet.row_offset(10), 180.0);
  EXPECT_EQ(sheet.col_width(3), 64.0f);
  EXPECT_EQ(sheet.col_offset(2), 128.0);
  EXPECT_EQ(sheet.col_index_at_offset(1e12), core::kLastCol);
}

TEST(Sheet, LineOffsetsIndexAgreesWithTheSheet) {
  Sheet sheet("S");
  sheet.rows[0].size = 35.5f;
  sheet.rows[3].hidden = true;
  sheet.rows[4].hidden = true;
  sheet.rows[7].size = 0.0f;
  sheet.rows[10].size = 5.0f;
  sheet.rows[11].outline = 2;
  sheet.rows[40].size = 100.0f;
  const LineOffsets index = line_offsets_index(sheet.rows, sheet.default_row_height, core::kMaxRows);
  for (std::uint32_t row = 0; row < 60; ++row) {
    SCOPED_TRACE(row);
    EXPECT_DOUBLE_EQ(index.offset_of(row), sheet.row_offset(row));
  }
  for (double y = -10; y < 1300; y += 2.5) {
    SCOPED_TRACE(y);
    EXPECT_EQ(index.index_at(y), sheet.row_index_at_offset(y));
  }
  EXPECT_EQ(index.index_at(1e15), core::kLastRow);
}

TEST(Sheet, UsedRangeIncludesSpillAreas) {
  Sheet sheet("S");
  EXPECT_FALSE(sheet.used_range().has_value());
  sheet.spill_areas[{1, 1}] = rect("B2:D10");
  EXPECT_EQ(sheet.used_range(), rect("B2:D10"));
  sheet.put_value(0, 4, Value::number(1));  // E1
  EXPECT_EQ(sheet.used_range(), rect("B1:E10"));
}

TEST(Sheet, MergesAndTablesAtACell) {
  Sheet sheet("S");
  sheet.merges = {rect("A1:B2"), rect("B2:C3")};
  EXPECT_EQ(sheet.merged_range_at(1, 1), rect("A1:B2"));
  EXPECT_EQ(sheet.merged_range_at(2, 2), rect("B2:C3"));
  EXPECT_FALSE(sheet.merged_range_at(5, 5).has_value());
  Table first;
  first.name = "First";
  first.range = rect("E1:F5");
  Table second = first;
  second.name = "Second";
  sheet.tables = {first, second};
  ASSERT_NE(sheet.table_at(2, 4), nullptr);
  EXPECT_EQ(sheet.table_at(2, 4)->name, "First");
  EXPECT_EQ(sheet.table_at(2, 7), nullptr);
}

TEST(Sheet, FilterButtons) {
  Sheet sheet("S");
  sheet.autofilter = AutoFilter{rect("B2:D9"), {}};
  Table table;
  table.range = rect("F4:G8");
  table.filter_button = true;
  sheet.tables.push_back(table);
  struct Case {
    std::string_view cell;
    bool button;
  };
  const Case kCases[] = {{"B2", true}, {"D2", true}, {"E2", false}, {"B3", false},
                         {"F4", true}, {"G4", true}, {"F5", false}, {"A2", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    const CellRef at = *CellRef::parse_a1(c.cell);
    EXPECT_EQ(sheet.filter_button_at(at.row, at.col), c.button);
  }
  sheet.tables[0].header_row = false;
  EXPECT_FALSE(sheet.filter_button_at(3, 5));

  EXPECT_FLOAT_EQ(sheet.filter_button_width(1, 1), 16.666666f);
  sheet.zoom = 50;
  EXPECT_NEAR(sheet.filter_button_width(1, 1), 33.33, 0.01);
  sheet.zoom = 200;
  EXPECT_NEAR(sheet.filter_button_width(1, 1), 16.67, 0.01);
  sheet.zoom = 5;  // clamped to a factor of 0.1
  EXPECT_NEAR(sheet.filter_button_width(1, 1), 166.67, 0.01);
  EXPECT_EQ(sheet.filter_button_width(5, 5), 0.0f);
}

TEST(Sheet, RowsFilteredOut) {
  Sheet sheet("S");
  sheet.autofilter = AutoFilter{rect("A3:B10"), {}};
  for (std::uint32_t row : {1u, 2u, 5u, 12u}) sheet.rows[row].hidden = true;
  EXPECT_FALSE(sheet.row_filtered_out(5));  // no criteria: hides nothing
  sheet.autofilter->criteria.push_back({0, FilterCriterion{FilterCriterion::Values{{"x"}, false}}});
  EXPECT_FALSE(sheet.row_filtered_out(1));  // above the header row
  EXPECT_FALSE(sheet.row_filtered_out(2));  // the header row itself
  EXPECT_TRUE(sheet.row_filtered_out(5));
  EXPECT_FALSE(sheet.row_filtered_out(6));  // not hidden
  EXPECT_FALSE(sheet.row_filtered_out(12));

  Table table;
  table.range = rect("D12:E15");
  table.filter.push_back({1, FilterCriterion{FilterCriterion::Top10{}}});
  sheet.tables.push_back(table);
  EXPECT_TRUE(sheet.row_filtered_out(12));  // row 13: first data row under the header
  sheet.rows[11].hidden = true;
  EXPECT_FALSE(sheet.row_filtered_out(11));  // the table's header row
}

}  // namespace
}  // namespace tabulon::model
