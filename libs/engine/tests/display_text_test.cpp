/*
 * Builds small workbooks in memory and checks the text that the display functions give for them:
 * the shown value, the text offered for editing and the tab-separated text of a range. TextBook
 * owns the workbook; a test interns styles, stores cells and sets row, column or sheet flags on
 * it, then passes the workbook and sheet to the function under test. No engine runs, so formula
 * results and spilled values are set by hand. Several tests change the same book between checks,
 * so the order of their steps matters.
 */
#include "tabulon/engine/appearance.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

using core::Value;

struct TextBook {
  model::Workbook wb;
  model::Sheet& sheet() { return *wb.sheet_mut(0); }
  // Returns the index of the style in the workbook's table, which is what cells, rows and columns
  // store. Index 0 is the first style, with the General format.
  std::uint32_t style_with_format(std::string_view code) {
    model::Style style;
    style.num_fmt = model::make_format_code(code);
    return wb.styles.intern(style);
  }
  void put(std::uint32_t row, std::uint32_t col, Value value, std::uint32_t style = 0) {
    sheet().set_cell(row, col, model::Cell{std::move(value), nullptr, style});
  }
  void put_formula(std::uint32_t row, std::uint32_t col, std::string_view text, Value result,
                   std::uint32_t style = 0) {
    model::Cell cell = model::Cell::from_formula(model::Formula::parse(text));
    // Nothing calculates here, so the result is stored beside the formula by hand and need not
    // match what the formula would give.
    cell.value = std::move(result);
    cell.style = style;
    sheet().set_cell(row, col, std::move(cell));
  }
};

// B1 lies in both the styled row and the styled column, so it shows that the row wins. B2 has only
// the column's style to fall back on.
TEST(CellStyle, CellThenRowThenColumn) {
  TextBook b;
  const std::uint32_t row_style = b.style_with_format("0.0");
  const std::uint32_t col_style = b.style_with_format("0.00");
  b.sheet().rows[0].style = row_style;
  b.sheet().cols[1].style = col_style;
  b.sheet().rows[1].hidden = true;  // a row entry without a style does not stop the search
  EXPECT_EQ(display::cell_style(b.wb, b.sheet(), 0, 1).number_format(), "0.0");
  EXPECT_EQ(display::cell_style(b.wb, b.sheet(), 1, 1).number_format(), "0.00");
  b.put(0, 1, Value::number(1), 0);  // a stored cell with style 0 keeps style 0
  EXPECT_EQ(display::cell_style(b.wb, b.sheet(), 0, 1).number_format(), "General");
  b.put(2, 2, Value::number(1), 999);  // past the table: the first style
  EXPECT_EQ(display::cell_style(b.wb, b.sheet(), 2, 2).number_format(), "General");
}

TEST(CellText, ValuesUnderFormats) {
  struct Case {
    const char* name;
    Value value;
    const char* code;
    const char* text;
  };
  // An empty cell gives no text even under 0.00, and text and errors pass through a number format
  // unchanged. The date case drops the .75 because its code has no time part. In the fill case
  // there is no column width to fill, so one space stands in for the repeated dashes.
  const Case cases[] = {
      {"empty", Value(), "0.00", ""},
      {"number", Value::number(1234.5), "#,##0.00", "1,234.50"},
      {"general", Value::number(0.5), "General", "0.5"},
      {"text", Value::text_from_str("abc"), "0.00", "abc"},
      {"bool", Value::boolean(true), "General", "TRUE"},
      {"error", Value::error(core::CellError::Div0), "0.00", "#DIV/0!"},
      {"date", Value::number(45000.75), "yyyy-mm-dd", "2023-03-15"},
      {"fill", Value::number(5), "*-0", " 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextBook b;
    b.put(0, 0, c.value, b.style_with_format(c.code));
    EXPECT_EQ(display::cell_text(b.wb, b.sheet(), 0, 0), c.text);
  }
}

TEST(CellText, SpilledValueAndHiddenFormula) {
  TextBook b;
  model::Style hidden;
  hidden.protection.hidden = true;
  const std::uint32_t hide = b.wb.styles.intern(hidden);
  b.put_formula(0, 0, "=SEQUENCE(2)", Value::number(1), hide);
  // A1 owns the formula and its spill area, while A2 has no stored cell, only a spilled value.
  // Both entries are needed for A2 to show 2 and be traced back to A1.
  b.sheet().spill_areas[{0, 0}] = *core::RangeRef::parse_a1("A1:A2");
  b.sheet().spilled_values[{1, 0}] = Value::number(2);
  EXPECT_EQ(display::cell_text(b.wb, b.sheet(), 1, 0), "2");
  EXPECT_FALSE(display::formula_hidden(b.wb, b.sheet(), 1, 0));  // not protected yet
  b.sheet().protection = model::SheetProtection{};
  // A2 has no style of its own; it counts as hidden through the formula cell it spills from.
  // Hiding takes both the style's flag and a protected sheet, so the same question gave false
  // before protection was set.
  EXPECT_TRUE(display::formula_hidden(b.wb, b.sheet(), 1, 0));
  EXPECT_TRUE(display::formula_hidden(b.wb, b.sheet(), 0, 0));
  EXPECT_FALSE(display::formula_hidden(b.wb, b.sheet(), 5, 5));

  b.sheet().show_formulas = true;
  EXPECT_EQ(display::shown_text(b.wb, b.sheet(), 0, 0), "1");  // hidden: the value
  // Lifting the protection is enough to show the formula again, although the style still has its
  // hidden flag.
  b.sheet().protection.reset();
  EXPECT_EQ(display::shown_text(b.wb, b.sheet(), 0, 0), "=SEQUENCE(2)");
  EXPECT_EQ(display::shown_text(b.wb, b.sheet(), 1, 0), "2");  // no formula of its own
}

TEST(EditText, DatesReadBackToTheSameSerial) {
  struct Case {
    const char* name;
    double value;
    const char* code;
    const char* edit;
  };
  // Serial 45000 is 2023-03-15 and .75 of a day is 18:00. Under mmm-yy the shown text would lose
  // the day, so the edit text spells out the full date, adding the time only when there is a
  // fraction. 0.5 under h:mm loses nothing and stays 12:00.
  const Case cases[] = {
      {"month-year loses the day", 45000.75, "mmm-yy", "2023-03-15 18:00:00"},
      {"whole day", 45000, "mmm-yy", "2023-03-15"},
      {"time reads back as shown", 0.5, "h:mm", "12:00"},
      {"not a date format", 45000.75, "0.00", "45000.75"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextBook b;
    b.put(0, 0, Value::number(c.value), b.style_with_format(c.code));
    EXPECT_EQ(display::edit_text(b.wb, b.sheet(), 0, 0), c.edit);
  }
}

TEST(EditText, RowDateFormatAndSpecialCells) {
  TextBook b;
  b.sheet().rows[0].style = b.style_with_format("mmm-yy");
  // The stored cell has style 0, which beats the row's date format, so the plain number is offered
  // and not a date.
  b.sheet().set_cell(0, 0, model::Cell{Value::number(45000.75), nullptr, 0});
  EXPECT_EQ(display::edit_text(b.wb, b.sheet(), 0, 0), "45000.75");
  b.put_formula(1, 0, "=1/0", Value::error(core::CellError::Div0));
  // A formula cell is edited as its formula, even when its result is an error.
  EXPECT_EQ(display::edit_text(b.wb, b.sheet(), 1, 0), "=1/0");
  EXPECT_EQ(display::edit_text(b.wb, b.sheet(), 9, 9), "");
}

TEST(RangeTextTsv, QuotingAndHiddenRows) {
  TextBook b;
  b.put(0, 0, Value::text_from_str("a\"b"));
  b.put(0, 1, Value::text_from_str("x\ry"));
  b.put(1, 0, Value::text_from_str("tab\there"));
  b.put(2, 0, Value::number(3));
  b.put(2, 2, Value::number(4));
  // Text with a quote or a tab is quoted and its inner quotes are doubled, but a lone carriage
  // return is left bare. Empty cells keep their tabs, and each row ends in a newline, the last one
  // too.
  EXPECT_EQ(display::range_text_tsv(b.wb, 0, *core::RangeRef::parse_a1("A1:C3")),
            "\"a\"\"b\"\tx\ry\t\n\"tab\there\"\t\t\n3\t\t4\n");
  b.sheet().rows[1].hidden = true;
  // Hiding column B changes nothing in the expected text, while the hidden row drops out.
  b.sheet().cols[1].hidden = true;
  EXPECT_EQ(display::range_text_tsv(b.wb, 0, *core::RangeRef::parse_a1("A1:C3")),
            "\"a\"\"b\"\tx\ry\t\n3\t\t4\n");
  // The book has no sheet at index 3, which gives empty text and not an error.
  EXPECT_EQ(display::range_text_tsv(b.wb, 3, *core::RangeRef::parse_a1("A1")), "");
}

TEST(RangeTextTsv, LargeRectanglesClipToTheUsedRange) {
  TextBook b;
  b.put(2, 0, Value::number(1));
  // The used range is now A1:D3, so whole columns A:B give three rows of two cells, without the 2
  // in column D.
  b.put(0, 3, Value::number(2));
  // Whole columns A:B yield the used rows only, never columns outside the selection.
  EXPECT_EQ(display::range_text_tsv(b.wb, 0, core::RangeRef::whole_columns(0, 1)), "\t\n\t\n1\t\n");
  // A selection wholly past the used range keeps its top-left cell.
  EXPECT_EQ(display::range_text_tsv(b.wb, 0, *core::RangeRef::parse_a1("F10:G20")), "\n");
  // Still too large after clipping: the top-left block, no wider than the selection.
  b.put(core::kLastRow, 1, Value::number(1));
  const std::string tsv = display::range_text_tsv(b.wb, 0, core::RangeRef::whole_columns(0, 1));
  EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 2'000);
  EXPECT_EQ(tsv.substr(0, 6), "\t\n\t\n1\t");
}

}  // namespace
}  // namespace tabulon::engine
