/*
 * Checks how a table style, a cell's own formatting and conditional formats combine into the look
 * of one cell. A test fills a fresh StyleBook with tables or cell styles, then reads a cell back
 * through effective_style_with_conditional by zero-based row and column. The look is worked out at
 * the time of the read, so a flag changed between two reads shows in the second one.
 */
#include "tabulon/engine/appearance.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine {
namespace {

using model::Color;

struct StyleBook {
  model::Workbook wb;
  model::Sheet& sheet() { return *wb.sheet_mut(0); }
  // The reference points into the sheet's table list, so set flags through it before adding
  // another table; later changes go through sheet().tables again. Names follow the list size, T1
  // then T2, and so stay distinct.
  model::Table& table(const char* range, const char* style) {
    model::Table t;
    t.name = "T" + std::to_string(sheet().tables.size() + 1);
    t.range = *core::RangeRef::parse_a1(range);
    t.style = style;
    sheet().tables.push_back(t);
    return sheet().tables.back();
  }
  model::Style at(std::uint32_t row, std::uint32_t col) {
    return effective_style_with_conditional(wb, 0, sheet(), row, col, nullptr).style;
  }
};

std::optional<Color> fill_of(const model::Style& s) {
  if (s.fill.pattern == model::PatternType::None) return std::nullopt;
  return s.fill.fg;
}

TEST(TableStyleSpec, Families) {
  struct Case {
    const char* name;
    TableStyleSpec spec;
  };
  // The last two rows are the fallbacks: Fancy gets the same spec as TableStyleMedium2, and
  // Medium0 the same as TableStyleMedium1.
  const Case cases[] = {
      {"TableStyleMedium2", {Color::theme(0), Color::theme(4), Color::theme(4, 800), {}, {}, Color::theme(4), true}},
      {"TableStyleMedium1", {Color::theme(0), Color::theme(1), Color::theme(0, -33), {}, {}, Color::theme(1), true}},
      {"TableStyleMedium8", {Color::theme(0), Color::theme(1), Color::theme(0, -33), {}, Color::theme(1, 400),
                             Color::theme(1), true}},
      {"TableStyleLight1", {Color::theme(1, -250), {}, Color::theme(0, -33), {}, Color::theme(1), Color::theme(1), true}},
      {"TableStyleLight9", {Color::automatic(), {}, Color::theme(4, 800), {}, Color::theme(4), Color::theme(4), true}},
      {"TableStyleDark1", {Color::theme(0), Color::theme(1), Color::theme(1, -250), Color::theme(1), {}, Color::theme(0),
                           true}},
      {"Fancy", {Color::theme(0), Color::theme(4), Color::theme(4, 800), {}, {}, Color::theme(4), true}},
      {"Medium0", {Color::theme(0), Color::theme(1), Color::theme(0, -33), {}, {}, Color::theme(1), true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table_style_spec(c.name), c.spec);
  }
}

// Banding counts from the first row under the header: row 1 is filled, row 2 is not.
TEST(EffectiveStyle, Medium9HeaderAndBands) {
  StyleBook b;
  model::Table& t = b.table("A1:B4", "TableStyleMedium9");
  t.banded_rows = true;
  model::Style header = b.at(0, 0);
  EXPECT_TRUE(header.font.bold);
  EXPECT_EQ(header.font.color, Color::theme(0));
  EXPECT_EQ(fill_of(header), Color::theme(4));
  EXPECT_EQ(fill_of(b.at(1, 0)), Color::theme(4, 800));
  EXPECT_EQ(fill_of(b.at(2, 0)), std::nullopt);
  // Row bands stay on, and row 2 is one they leave unfilled, so the fill seen there comes from the
  // column band.
  b.sheet().tables[0].banded_cols = true;
  EXPECT_EQ(fill_of(b.at(2, 0)), Color::theme(4, 800));
  EXPECT_EQ(fill_of(b.at(2, 1)), std::nullopt);  // Medium has no second band
}

// The merge goes property by property: the cell's fill and font colour replace the header's, while
// bold, which the cell leaves unset, still comes from the table.
TEST(EffectiveStyle, OwnFillAndFontColourWin) {
  StyleBook b;
  b.table("A1:B4", "TableStyleMedium9");
  model::Style own;
  own.fill = {model::PatternType::Solid, Color::rgb(0xFF0000), {}};
  own.font.color = Color::rgb(0x0000FF);
  b.sheet().set_style_at(0, 0, b.wb.styles.intern(own));
  model::Style header = b.at(0, 0);
  EXPECT_EQ(fill_of(header), Color::rgb(0xFF0000));
  EXPECT_EQ(header.font.color, Color::rgb(0x0000FF));
  EXPECT_TRUE(header.font.bold);
}

// The thin closing line belongs to the last row, index 3 of A1:B4. Turning the totals row on makes
// that same row the totals, with a double line on top in place of the one below.
TEST(EffectiveStyle, Light9LastRowAndTotals) {
  StyleBook b;
  b.table("A1:B4", "TableStyleLight9");
  EXPECT_EQ(b.at(3, 0).borders.bottom, (model::BorderLine{model::BorderStyle::Thin, Color::theme(4)}));
  EXPECT_EQ(b.at(2, 0).borders.bottom.style, model::BorderStyle::None);
  b.sheet().tables[0].totals_row = true;
  model::Style totals = b.at(3, 0);
  EXPECT_EQ(totals.borders.top, (model::BorderLine{model::BorderStyle::Double, Color::theme(4)}));
  EXPECT_EQ(totals.borders.bottom.style, model::BorderStyle::None);
  EXPECT_TRUE(totals.font.bold);
}

// Dark2 without its prefix still gives the dark fills but leaves the font colour automatic, hence
// the two tables side by side.
TEST(EffectiveStyle, DarkTextNeedsThePrefixAndFirstTableWins) {
  StyleBook b;
  b.table("A1:B4", "TableStyleDark2").banded_rows = true;
  b.table("D1:E4", "Dark2").banded_rows = true;
  b.table("A1:E9", "TableStyleLight1");  // overlaps the first: the first wins
  EXPECT_EQ(b.at(1, 0).font.color, Color::theme(0));
  EXPECT_EQ(fill_of(b.at(1, 0)), Color::theme(4, -250));
  EXPECT_EQ(fill_of(b.at(1, 3)), Color::theme(4, -250));
  EXPECT_TRUE(b.at(1, 3).font.color.is_auto());
  EXPECT_EQ(fill_of(b.at(2, 0)), Color::theme(4));  // the odd band
  EXPECT_TRUE(b.at(0, 0).font.color == Color::theme(0));  // header text from the scheme
}

TEST(EffectiveStyle, ConditionalStyleAndDisplayFill) {
  StyleBook b;
  model::Table& t = b.table("A1:A3", "TableStyleMedium2");
  t.banded_rows = true;
  b.sheet().put_value(1, 0, core::Value::number(5));
  model::Style red_font;
  red_font.font.color = Color::rgb(0xFF0000);
  b.sheet().cond_formats.push_back({{*core::RangeRef::parse_a1("A1:A3")},
                                    model::CfRule{model::CfRule::NoBlanks{red_font}}, 1, false});
  CondFormatCache cache;
  CellLook look = effective_style_with_conditional(b.wb, 0, b.sheet(), 1, 0, &cache);
  EXPECT_EQ(look.style.font.color, Color::rgb(0xFF0000));
  EXPECT_EQ(fill_of(look.style), Color::theme(4, 800));  // the band stays
  EXPECT_EQ(look.display_fill, Color::theme(4, 800).resolve_rgb(b.wb.theme));
  ASSERT_TRUE(look.conditional);

  // A pattern mixes a quarter foreground into three quarters background.
  model::Style pattern;
  pattern.fill = {model::PatternType::Gray50, Color::rgb(0x000000), Color::automatic()};
  b.sheet().set_style_at(5, 5, b.wb.styles.intern(pattern));
  // Black over an automatic background that counts as white: 0 * 0.25 + 255 * 0.75 = 191.25, which
  // becomes 191.
  EXPECT_EQ(effective_style_with_conditional(b.wb, 0, b.sheet(), 5, 5, nullptr).display_fill,
            (model::Rgb8{191, 191, 191}));

  // A colour scale paints over a solid fill of the cell's own.
  model::Style solid;
  solid.fill = {model::PatternType::Solid, Color::rgb(0x00FF00), {}};
  b.sheet().set_cell(6, 6, model::Cell{core::Value::number(1), nullptr, b.wb.styles.intern(solid)});
  // Both ends of the scale are the same blue, so the expected fill does not depend on how values
  // between them are mixed.
  b.sheet().cond_formats.push_back(
      {{*core::RangeRef::parse_a1("G7")},
       model::CfRule{model::CfRule::ColorScale{{{model::CfValue{model::CfValue::Number{0}}, Color::rgb(0x0000FF)},
                                                {model::CfValue{model::CfValue::Number{1}}, Color::rgb(0x0000FF)}}}},
       1, false});
  // The old cache was used before the colour scale was added, so this read starts from an empty
  // one.
  cache = {};
  EXPECT_EQ(effective_style_with_conditional(b.wb, 0, b.sheet(), 6, 6, &cache).display_fill,
            (model::Rgb8{0, 0, 255}));
}

}  // namespace
}  // namespace tabulon::engine
