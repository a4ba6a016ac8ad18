/*
 * Changes cell styles through functions that take a style table and a style id and return the id
 * of the changed style. The style at the given id is not altered: the result is looked up or added
 * in the table, so equal styles share an id and a change that has no effect returns the id it was
 * given. Id 0 is the default style, from which the tests start or to which they expect to return.
 */
#include "helpers/style_rewrite.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine {
namespace {

using model::BorderStyle;
using model::HAlign;

TEST(StyleRewrite, EqualStylesShareOneId) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const std::uint32_t bold = restyle_font_flags(table, 0, set_bold, true);
  EXPECT_NE(bold, 0u);
  EXPECT_EQ(restyle_font_flags(table, bold, set_bold, true), bold);
  EXPECT_EQ(restyle_font_flags(table, bold, set_bold, false), 0u);  // back to the default style
  // The three calls added just one style to the default: setting bold twice finds the same entry,
  // and clearing it finds id 0.
  EXPECT_EQ(table.size(), 2u);
}

TEST(StyleRewrite, IdPastTheTableRewritesTheFirstStyle) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const std::uint32_t italic = restyle_font_flags(table, 0, set_italic, true);
  // Id 999 is treated like id 0, so the result is the same entry as the one made from the default
  // style.
  EXPECT_EQ(restyle_font_flags(table, 999, set_italic, true), italic);
  // A table without even a default style must still give a usable id, so there is no first style
  // to rely on here.
  model::StyleTable empty;
  const std::uint32_t id = restyle_font_flags(empty, 7, set_bold, true);
  EXPECT_TRUE(empty.get(id).font.bold);
}

TEST(StyleRewrite, IndentSteps) {
  // An indent only shows with an alignment that has a side, so stepping up turns General and
  // CenterAcross into Left, while Right and Distributed stay. Stepping down never changes the
  // alignment in these cases. The value stays within 0 and 250.
  struct Case {
    const char* name;
    std::uint8_t indent;
    HAlign h;
    int step;
    std::uint8_t want_indent;
    HAlign want_h;
  };
  const Case kCases[] = {
      {"general up", 0, HAlign::General, 1, 1, HAlign::Left},
      {"down keeps left", 1, HAlign::Left, -1, 0, HAlign::Left},
      {"down at zero", 0, HAlign::Center, -1, 0, HAlign::Center},
      {"capped", 250, HAlign::Left, 1, 250, HAlign::Left},
      {"right stays", 0, HAlign::Right, 1, 1, HAlign::Right},
      {"distributed stays", 2, HAlign::Distributed, 1, 3, HAlign::Distributed},
      {"centre across", 0, HAlign::CenterAcross, 1, 1, HAlign::Left},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    model::StyleTable table = model::StyleTable::with_defaults();
    // Builds the starting style with exactly this indent and alignment, so a case depends on
    // nothing but its own row.
    const std::uint32_t start = restyle(table, 0, [&](model::Style& s) {
      s.align.indent = c.indent;
      s.align.h = c.h;
    });
    const model::Style& out = table.get(restyle_indent(table, start, c.step));
    EXPECT_EQ(out.align.indent, c.want_indent);
    EXPECT_EQ(out.align.h, c.want_h);
  }
}

TEST(StyleRewrite, BorderPresets) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const model::BorderLine thin{BorderStyle::Thin, model::Color::rgb(0xFF0000)};
  // The diagonal line is there to tell presets that leave diagonals alone from those that clear
  // them.
  const std::uint32_t diagonal = restyle(table, 0, [&](model::Style& s) { s.borders.diag_up = thin; });
  // The flags say which edges of the selected range the cell lies on, in the order top, bottom,
  // left, right. A single cell lies on all four.
  const BorderPlace single{true, true, true, true};
  const BorderPreset all{"all", model::Color::rgb(0xFF0000), BorderStyle::Thin};

  // The borders are copied out because the following calls may add styles to the table.
  const model::Borders with_all = table.get(restyle_borders(table, diagonal, all, single)).borders;
  EXPECT_EQ(with_all.left, thin);
  EXPECT_EQ(with_all.diag_up, thin);  // "all" keeps diagonals
  // Unlike "all", "none" removes the diagonal too, which leaves borders equal to a default-made
  // set.
  const model::Borders none = table.get(restyle_borders(table, diagonal, {"none", {}, BorderStyle::Thin}, single)).borders;
  EXPECT_EQ(none, model::Borders{});

  // Inside lines of a single cell: nothing to draw. Unknown names change nothing either.
  EXPECT_EQ(restyle_borders(table, diagonal, {"inside", {}, BorderStyle::Thin}, single), diagonal);
  // Preset names are case-sensitive, so "Outside" is not "outside" and the id comes back
  // unchanged.
  EXPECT_EQ(restyle_borders(table, diagonal, {"Outside", {}, BorderStyle::Thin}, single), diagonal);

  const model::Borders outside = table.get(restyle_borders(table, 0, {"outside", {}, BorderStyle::Thin}, single)).borders;
  EXPECT_EQ(outside.top.style, BorderStyle::Thin);
  EXPECT_EQ(outside.bottom.style, BorderStyle::Thin);
  EXPECT_EQ(outside.left.style, BorderStyle::Thin);
  EXPECT_EQ(outside.right.style, BorderStyle::Thin);
  // The middle cell of a one-row range gets only top and bottom.
  const model::Borders middle =
      table.get(restyle_borders(table, 0, {"outside", {}, BorderStyle::Thin}, {true, true, false, false})).borders;
  // The cell lies on the top and bottom edges but not on the left or right one, so its left side
  // gets no line.
  EXPECT_EQ(middle.top.style, BorderStyle::Thin);
  EXPECT_EQ(middle.left.style, BorderStyle::None);
  // The chosen line style applies to the top only; the bottom is double although Dashed was asked
  // for.
  const model::Borders top_double = table.get(
      restyle_borders(table, 0, {"topDoubleBottom", {}, BorderStyle::Dashed}, single)).borders;
  EXPECT_EQ(top_double.top.style, BorderStyle::Dashed);
  EXPECT_EQ(top_double.bottom.style, BorderStyle::Double);
}

TEST(StyleRewrite, BorderEdgeOfANeighbour) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const model::BorderLine line{BorderStyle::Thin, {}};
  // All four sides start with a line, so a cleared side can be told from one that was never set.
  const std::uint32_t boxed = restyle(table, 0, [&](model::Style& s) {
    s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = line;
  });
  // The two numbers are the row and column offset of the neighbour. The cell above, at (-1, 0),
  // loses its bottom line because that is the side it shares with the cell being edited; the other
  // three follow the same rule.
  EXPECT_EQ(table.get(restyle_border_edge(table, boxed, -1, 0)).borders.bottom.style, BorderStyle::None);
  EXPECT_EQ(table.get(restyle_border_edge(table, boxed, 1, 0)).borders.top.style, BorderStyle::None);
  EXPECT_EQ(table.get(restyle_border_edge(table, boxed, 0, -1)).borders.right.style, BorderStyle::None);
  const model::Borders right = table.get(restyle_border_edge(table, boxed, 0, 1)).borders;
  EXPECT_EQ(right.left.style, BorderStyle::None);
  // Only the shared side is cleared; the other lines of the neighbour stay.
  EXPECT_EQ(right.top.style, BorderStyle::Thin);
}

TEST(StyleRewrite, FillColour) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const std::uint32_t solid = restyle_fill_color(table, 0, model::Color::theme(4, 200));
  const model::Fill fill = table.get(solid).fill;
  EXPECT_EQ(fill.pattern, model::PatternType::Solid);
  EXPECT_EQ(fill.fg, model::Color::theme(4, 200));
  EXPECT_TRUE(fill.bg.is_auto());
  // The automatic colour removes the fill altogether, pattern included, which is why the result is
  // the default style again.
  EXPECT_EQ(restyle_fill_color(table, solid, model::Color::automatic()), 0u);
}

TEST(StyleRewrite, CellStyleEntries) {
  model::StyleTable table = model::StyleTable::with_defaults();
  const std::uint32_t percent = restyle_typed_input(table, 0, "0.00%");
  CellStyleEntry heading;
  heading.style.font.bold = true;  // format "General": the cell keeps its own
  // Applying an entry whose format is General adds the bold font but must not wipe out the percent
  // format already on the cell.
  const model::Style& styled = table.get(restyle_cell_style(table, percent, heading));
  EXPECT_TRUE(styled.font.bold);
  EXPECT_EQ(styled.number_format(), "0.00%");

  CellStyleEntry currency;
  currency.style.num_fmt = model::make_format_code("\"$\"#,##0");
  currency.style.font.italic = true;
  // With this flag only the number format is taken from the entry, so its italic is ignored and
  // the bold of the cell survives.
  currency.number_format_only = true;
  const std::uint32_t bold = restyle_font_flags(table, 0, set_bold, true);
  const model::Style& formatted = table.get(restyle_cell_style(table, bold, currency));
  EXPECT_TRUE(formatted.font.bold);
  EXPECT_FALSE(formatted.font.italic);
  EXPECT_EQ(formatted.number_format(), "\"$\"#,##0");
}

TEST(StyleRewrite, FixedChanges) {
  model::StyleTable table = model::StyleTable::with_defaults();
  // The link style is read through a reference into the table, so it is checked before the next
  // call that may add a style.
  const model::Style& link = table.get(restyle_link_cells(table, 0));
  EXPECT_EQ(link.font.color, model::Color::theme(10, 0));
  EXPECT_EQ(link.font.underline, model::Underline::Single);
  const std::uint32_t box = restyle_checkbox_cells(table, 0);
  EXPECT_EQ(table.get(box).number_format(), "checkbox");
  EXPECT_EQ(table.get(box).align.h, HAlign::Center);
  // Clearing a checkbox cell must also drop its special number format, or the emptied cell would
  // still be styled as a checkbox.
  EXPECT_EQ(table.get(restyle_cleared_cells(table, box)).number_format(), "General");
  EXPECT_TRUE(table.get(restyle_typed_input_format(table, 0)).align.wrap);
  EXPECT_TRUE(table.get(intern_report_style(table, 0)).font.bold);
}

}  // namespace
}  // namespace tabulon::engine
