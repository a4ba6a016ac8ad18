#include "tabulon/model/rich_text.hpp"

#include <gtest/gtest.h>

#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::model {
namespace {

using core::RangeRef;
using core::Value;

Font bold_font() {
  Font f;
  f.bold = true;
  return f;
}

// "<head>" plain, then "<tail>" bold.
RichTextPtr runs(std::string head, std::string tail) {
  return share_rich_text({{std::move(head), std::nullopt}, {std::move(tail), bold_font()}});
}

Cell rich_cell(std::string head, std::string tail, std::uint32_t style = 0) {
  RichTextPtr r = runs(std::move(head), std::move(tail));
  return Cell{Value::text_from_string(r->text()), nullptr, style, r};
}

TEST(RichText, JoinsRunsAndSharesOnlyWhenAFontIsGiven) {
  const RichTextPtr r = runs("Total ", "due");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text(), "Total due");
  EXPECT_EQ(share_rich_text({{"a", std::nullopt}, {"b", std::nullopt}}), nullptr);
}

// Rich and plain texts interleaved down one column (two bands), then some taken out: every
// remaining cell keeps its own runs, so the packed run list stays in step with its mask.
TEST(RichText, RunsStayWithTheirCellsThroughWritesAndRemovals) {
  CellStore store;
  for (std::uint32_t row = 0; row < 80; ++row) {
    const std::string name = "r" + std::to_string(row);
    if (row % 3 == 0) {
      store.set(row, 1, rich_cell(name, "!"));
    } else {
      store.set(row, 1, Cell{Value::text_from_str(name), nullptr, 0});
    }
  }
  for (std::uint32_t row : {3u, 4u, 30u, 63u, 64u}) store.remove(row, 1);
  store.set(9, 1, Cell{Value::text_from_str("plain now"), nullptr, 0});
  for (std::uint32_t row = 0; row < 80; ++row) {
    const std::optional<Cell> cell = store.get(row, 1);
    if (row == 3 || row == 4 || row == 30 || row == 63 || row == 64) {
      EXPECT_FALSE(cell) << row;
      continue;
    }
    ASSERT_TRUE(cell) << row;
    const bool rich = row % 3 == 0 && row != 9;
    EXPECT_EQ(cell->rich != nullptr, rich) << row;
    if (rich) {
      EXPECT_EQ(cell->rich->text(), "r" + std::to_string(row) + "!");
    }
  }
  std::size_t walked = 0;
  for (const CellEntry& entry : store.iter_range(*RangeRef::parse_a1("B1:B80"))) {
    if (entry.cell.rich) {
      ++walked;
      EXPECT_EQ(entry.cell.rich->text(), entry.cell.value.as_text());
    }
  }
  EXPECT_EQ(walked, 27u - 4u);  // rows 0, 3, ..., 78 less 3, 30, 63 and 9
}

// Runs are kept only while they spell the cell's constant text.
TEST(RichText, RunsThatDoNotSpellTheCellAreDropped) {
  struct Case {
    const char* what;
    Cell cell;
  };
  const RichTextPtr r = runs("ab", "c");
  std::vector<Case> cases = {
      {"other text", Cell{Value::text_from_str("abd"), nullptr, 0, r}},
      {"a number", Cell{Value::number(1), nullptr, 0, r}},
      {"a formula", Cell{Value::text_from_str("abc"), share(Formula::parse("\"ab\"&\"c\"")), 0, r}},
  };
  for (Case& c : cases) {
    CellStore store;
    store.set(0, 0, c.cell);
    ASSERT_TRUE(store.get(0, 0)) << c.what;
    EXPECT_EQ(store.get(0, 0)->rich, nullptr) << c.what;
  }
}

TEST(RichText, TypingOverTheCellLeavesItPlainWhileMovesKeepTheRuns) {
  Sheet sheet("S");
  sheet.set_cell(0, 0, rich_cell("Hello ", "world", 3));
  sheet.set_cell(1, 0, rich_cell("Second ", "cell"));

  // A copy of the store shares the band; changing the copy leaves the original alone.
  CellStore before = sheet.cells;
  sheet.put_value(1, 0, Value::text_from_str("Second cell"));
  EXPECT_EQ(sheet.cell(1, 0)->rich, nullptr);
  EXPECT_NE(before.get(1, 0)->rich, nullptr);

  // Rows inserted above move the cell with its runs; a value that still spells them keeps them.
  sheet.cells.shift_rows_from(0, 5);
  ASSERT_TRUE(sheet.cell(5, 0));
  EXPECT_EQ(sheet.cell(5, 0)->rich->runs[1].text, "world");
  EXPECT_EQ(sheet.cell(5, 0)->style, 3u);
  EXPECT_TRUE(sheet.cells.set_value(5, 0, Value::text_from_str("Hello world")));
  EXPECT_NE(sheet.cell(5, 0)->rich, nullptr);
  EXPECT_TRUE(sheet.cells.set_value(5, 0, Value::text_from_str("Hello")));
  EXPECT_EQ(sheet.cell(5, 0)->rich, nullptr);

  // A whole cell filled over a rectangle takes its runs everywhere.
  CellStore filled;
  filled.fill_rect(*RangeRef::parse_a1("C1:D70"), rich_cell("x", "y"));
  EXPECT_EQ(filled.get(69, 3)->rich->text(), "xy");
  EXPECT_EQ(filled.get(0, 2), rich_cell("x", "y"));
  EXPECT_NE(filled.get(0, 2), (Cell{Value::text_from_str("xy"), nullptr, 0}));
}

}  // namespace
}  // namespace tabulon::model
