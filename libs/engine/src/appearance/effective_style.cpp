// Table formatting and conditional formatting laid over a cell's own style, in that order.
#include <algorithm>

#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

// The colour goes into the foreground slot, which is the one display_fill_of reads for a solid
// pattern; resetting the background drops whatever colour the earlier fill held there.
void solid_fill(model::Style& style, const model::Color& color) {
  style.fill.pattern = model::PatternType::Solid;
  style.fill.fg = color;
  style.fill.bg = model::Color::automatic();
}

/// The rule style of a conditional format laid over the cell's style. Diagonal lines stay.
void lay_over(model::Style& out, const model::Style& rule) {
  // Each part of the rule counts only when it is set: a pattern other than None replaces the whole
  // fill, and an automatic font colour leaves the cell's colour alone.
  if (rule.fill.pattern != model::PatternType::None) out.fill = rule.fill;
  if (!rule.font.color.is_auto()) out.font.color = rule.font.color;
  // Bold, italic and strike are joined with "or", so a rule can switch them on but cannot switch
  // off what the cell or the table already set.
  out.font.bold = out.font.bold || rule.font.bold;
  out.font.italic = out.font.italic || rule.font.italic;
  out.font.strike = out.font.strike || rule.font.strike;
  if (rule.font.underline != model::Underline::None) out.font.underline = rule.font.underline;
  // "General" stands for no number format in the rule, so a rule cannot turn a formatted cell back
  // to General.
  if (rule.number_format() != "General") out.num_fmt = rule.num_fmt;
  auto line = [](model::BorderLine& to, const model::BorderLine& from) {
    if (from.style != model::BorderStyle::None) to = from;
  };
  line(out.borders.left, rule.borders.left);
  line(out.borders.right, rule.borders.right);
  line(out.borders.top, rule.borders.top);
  line(out.borders.bottom, rule.borders.bottom);
}

// Gives the one flat colour to show for a fill, or nothing when there is no pattern or when a
// solid fill has an automatic colour.
std::optional<model::Rgb8> display_fill_of(const model::Theme& theme, const model::Fill& fill) {
  if (fill.pattern == model::PatternType::None) return std::nullopt;
  if (fill.pattern == model::PatternType::Solid) {
    if (fill.fg.is_auto()) return std::nullopt;
    return resolve_color(theme, fill.fg, {});
  }
  // Patterns paint a quarter foreground over three quarters background.
  const model::Rgb8 fg = resolve_color(theme, fill.fg, {0, 0, 0});
  const model::Rgb8 bg = resolve_color(theme, fill.bg, {255, 255, 255});
  // The operands are promoted to int, so 3 * b cannot overflow a byte. Black over white gives (0 +
  // 3 * 255) / 4 = 191 per channel.
  auto mix = [](std::uint8_t f, std::uint8_t b) { return static_cast<std::uint8_t>((f + 3 * b) / 4); };
  return model::Rgb8{mix(fg.r, bg.r), mix(fg.g, bg.g), mix(fg.b, bg.b)};
}

}  // namespace

namespace style {

// Starts from the cell's own style and lays the table's header, totals or data look over it. The
// cell must lie inside the table's range, because the column index below is an unsigned difference
// that would wrap to the left of it.
model::Style effective_style(const model::Workbook& workbook, std::size_t sheet_index, const model::Table& table,
                             std::uint32_t row, std::uint32_t col) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return model::Style::default_instance();
  model::Style out = display::cell_style(workbook, *sheet, row, col);
  // Both facts are taken before the table changes `out`; read later, they would describe the
  // table's fill and colour instead of the cell's own.
  const bool own_fill = out.fill.pattern != model::PatternType::None;
  const bool auto_font = out.font.color.is_auto();
  const TableStyleSpec spec = table_style_spec(table.style);
  const core::RangeRef range = table.range.normalized();

  const bool header = table.header_row && row == range.start.row;
  // A one-row table with both flags set counts as a header, so a row never gets both treatments.
  const bool totals = table.totals_row && row == range.end.row && !header;
  if (header) {
    if (!own_fill && spec.header_fill) solid_fill(out, *spec.header_fill);
    if (auto_font && spec.header_font_color) out.font.color = *spec.header_font_color;
    out.font.bold = out.font.bold || spec.header_bold;
    // Unlike fill and font colour, the table's border replaces the cell's own bottom border.
    if (spec.header_border) out.borders.bottom = {model::BorderStyle::Thin, *spec.header_border};
  } else if (totals) {
    out.font.bold = true;
    if (spec.totals_border) out.borders.top = {model::BorderStyle::Double, *spec.totals_border};
  } else {
    const std::uint32_t first_data = range.start.row + (table.header_row ? 1 : 0);
    // Banding counts from the first data row. With a header in row 4, row 5 has index 0 and takes
    // the band, and row 6 has index 1 and does not.
    const std::uint32_t data_index = row > first_data ? row - first_data : 0;
    const std::uint32_t col_index = col - range.start.col;
    if (!own_fill) {
      std::optional<model::Color> band;
      // Even data rows take the main band. With column banding also on, the odd rows alternate by
      // column; otherwise they take the alternate fill, which only the Dark family sets, so odd
      // rows in Light and Medium stay unfilled.
      if (table.banded_rows && data_index % 2 == 0) band = spec.band_fill;
      else if (table.banded_cols) band = col_index % 2 == 0 ? spec.band_fill : spec.band_fill_alt;
      else band = spec.band_fill_alt;
      if (band) solid_fill(out, *band);
    }
    // Light tables are closed by a line under the last row when that is a data row; a totals row
    // has its own border above.
    if (spec.header_border && table_style_from_name(table.style).family == "Light" && row == range.end.row) {
      out.borders.bottom = {model::BorderStyle::Thin, *spec.header_border};
    }
  }
  if ((table.first_col && col == range.start.col) || (table.last_col && col == range.end.col)) out.font.bold = true;
  // White text on dark bands; a bare "Dark2" keeps its own text colour.
  if (table.style.starts_with("TableStyleDark") && !header && auto_font) out.font.color = model::Color::theme(0, 0);
  return out;
}

}  // namespace style

// Builds a cell's look in layers: table or plain cell style, then the conditional format, then the
// colour to display. A null cache skips conditional formatting.
CellLook effective_style_with_conditional(const model::Workbook& workbook, std::size_t sheet_index,
                                          const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                          CondFormatCache* cache) {
  CellLook look;
  // The first table containing the cell wins, and the containment test is what meets
  // effective_style's need for a cell inside the range.
  auto table = std::find_if(sheet.tables.begin(), sheet.tables.end(),
                            [&](const model::Table& t) { return t.range.normalized().contains({row, col}); });
  look.style = table != sheet.tables.end() ? style::effective_style(workbook, sheet_index, *table, row, col)
                                           : display::cell_style(workbook, sheet, row, col);
  if (cache != nullptr) {
    look.conditional = condfmt::evaluate(*cache, workbook, sheet_index, row, col);
    if (look.conditional && look.conditional->style) lay_over(look.style, *look.conditional->style);
  }
  // Worked out after lay_over so that a fill from the rule's style is included. A fill given
  // directly by the conditional result then overrides it, without touching `look.style`.
  look.display_fill = display_fill_of(workbook.theme, look.style.fill);
  if (look.conditional && look.conditional->fill) look.display_fill = look.conditional->fill;
  return look;
}

}  // namespace tabulon::engine
