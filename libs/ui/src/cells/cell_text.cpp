// A cell's display text and its place: the number format (General fitted to the column),
// "#" for numbers that do not fit, hidden zeros, shown formulas, shrink to fit, overflow into
// empty neighbours, alignment, indent, wrapping, rotation, underline and strikethrough, and
// text in runs of their own fonts. Text is measured in the column widths' digit unit, and
// right-to-left runs are drawn in visual order. Sizes are screen points; s is the grid's points per sheet unit.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cells/cell_paint.hpp"
#include "editor/formula_text.hpp"
#include "fonts/text_order.hpp"
#include "fonts/text_wrap.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/decimal15.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::cells {
namespace {

using model::HAlign;
using model::VAlign;

constexpr std::uint32_t kLastCol = core::kMaxCols - 1;
// Bounds the "#" and repeat-character runs of absurdly wide cells.
constexpr float kMaxRun = 4096.0f;

struct Shown {
  std::string text;
  bool formula = false;  ///< the formula's text, shown instead of the value
  std::optional<ImU32> color;
  bool numeric = false;
  std::optional<char32_t> fill_char;
  std::size_t fill_pos = 0;
};

// Column widths count digits of the workbook's normal font, 7 sheet units each at its size
// (the rule a file's widths were made by, with the digits of its producer's hinted faces).
// Our faces' digits are a little wider or narrower, so cell text is measured and drawn with
// its advances scaled by the factor that makes a digit of the normal font that wide: what
// fits in its producer's column fits here.
constexpr float kDigitUnits = 7.0f;

// The font a cell's text is laid out in: a family at a size (screen points), its advances
// scaled by `x_scale`.
struct CellFont {
  std::string family;
  float size = 0.0f;
  float x_scale = 1.0f;

  [[nodiscard]] float width(std::string_view text) const { return text_width(family, size, text) * x_scale; }
  // Laid-out size of a text: the widest line, one line height (the size) per line.
  [[nodiscard]] ImVec2 measure(std::string_view text) const {
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    return ImVec2(width(text), size * lines);
  }
  [[nodiscard]] CellFont at_size(float new_size) const { return CellFont{family, new_size, x_scale}; }
};

float points_or_default(float points) { return std::isfinite(points) && points > 0.0f ? points : 11.0f; }

// Draws one line of text laid out `width` wide with its top-left corner at (x, y).
void draw_line(paint::Painter& painter, float x, float y, float width, std::string text, const CellFont& font,
               ImU32 color) {
  painter.text_at(grid::RectF{x, y, x + width, y + font.size}, std::move(text), font.family, font.size, color, 0.0f,
                  {}, font.x_scale);
}

// Underline and strikethrough of a text laid out `width` wide and `height` tall at (x, y).
void draw_decorations(paint::Painter& painter, float x, float y, float width, float height, model::Underline u,
                      bool strike, ImU32 color) {
  // Each line on a pixel row of its own (the toolkit centres a line half a unit below its
  // coordinate), so a double underline shows as two lines with a row between them rather than
  // one blurred band. A low row lifts them, so the lower line stays above the gridline.
  const bool twice = u == model::Underline::Double || u == model::Underline::DoubleAccounting;
  const float lowest = std::floor(painter.clip().bottom) - 2.0f;
  const float first = std::min(std::floor(y + 0.82f * height + 1.0f), lowest - (twice ? 2.0f : 0.0f));
  if (u != model::Underline::None) painter.line({x, first}, {x + width, first}, color, 1.0f);
  if (twice) painter.line({x, first + 2.0f}, {x + width, first + 2.0f}, color, 1.0f);
  if (strike) painter.line({x, y + 0.55f * height}, {x + width, y + 0.55f * height}, color, 1.0f);
}

// A stretch of a text in runs, in its run's font.
struct RunPiece {
  std::string text;
  CellFont font;
  ImU32 color = 0;
  model::Underline underline = model::Underline::None;
  bool strike = false;
  std::size_t run = 0;  ///< the run it comes from
  float width = 0.0f;
};

// One laid-out line of runs: its pieces left to right, its width and its height (the size of
// its largest piece).
struct RunLine {
  std::vector<RunPiece> pieces;
  float width = 0.0f;
  float height = 0.0f;
};

// The runs in their own fonts; a run without one takes the cell's font and colour, and a run's
// automatic colour is the cell's.
std::vector<RunPiece> run_pieces(const CellPaintContext& ctx, const model::RichText& rich, const model::Font& cell,
                                 const CellFont& cell_font, ImU32 cell_color) {
  const float s = ctx.geometry.scale;
  std::vector<RunPiece> pieces;
  for (std::size_t i = 0; i < rich.runs.size(); ++i) {
    const model::TextRun& run = rich.runs[i];
    if (run.text.empty()) continue;
    const model::Font& f = run.font ? *run.font : cell;
    RunPiece piece{run.text, cell_font, cell_color, f.underline, f.strike, i, 0.0f};
    if (run.font) {
      piece.font = CellFont{font_family_for(f.name, f.bold, f.italic), s * points_or_default(f.size) * 96.0f / 72.0f,
                            cell_font.x_scale};
      if (!f.color.is_auto()) piece.color = screen_color(ctx.workbook, f.color, {0, 0, 0});
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

void add_to_line(RunLine& line, RunPiece piece) {
  line.width += piece.width;
  line.height = std::max(line.height, piece.font.size);
  if (!line.pieces.empty() && line.pieces.back().run == piece.run) {
    line.pieces.back().text += piece.text;
    line.pieces.back().width += piece.width;
  } else {
    line.pieces.push_back(std::move(piece));
  }
}

// The pieces in lines: a line feed always breaks; with a `wrap_width` above 0 a word that would
// pass it starts a new line (a wider word keeps a line of its own). Words run across pieces;
// an empty line is `empty_height` tall.
std::vector<RunLine> lay_out_runs(const std::vector<RunPiece>& pieces, float wrap_width, float empty_height) {
  std::vector<RunLine> lines(1);
  std::vector<RunPiece> word;  // the fragments of the word being read
  float word_width = 0.0f;
  const auto place_word = [&] {
    if (word.empty()) return;
    if (wrap_width > 0.0f && !lines.back().pieces.empty() && lines.back().width + word_width > wrap_width)
      lines.emplace_back();
    for (RunPiece& fragment : word) add_to_line(lines.back(), std::move(fragment));
    word.clear();
    word_width = 0.0f;
  };
  for (const RunPiece& piece : pieces) {
    std::size_t pos = 0;
    while (pos < piece.text.size()) {
      const std::size_t next = piece.text.find_first_of(" \n", pos);
      const bool hard = next != std::string::npos && piece.text[next] == '\n';
      const std::size_t end = next == std::string::npos ? piece.text.size() : hard ? next : next + 1;
      RunPiece fragment = piece;
      fragment.text = piece.text.substr(pos, end - pos);
      if (hard && !fragment.text.empty() && fragment.text.back() == '\r') fragment.text.pop_back();
      if (!fragment.text.empty()) {
        fragment.width = fragment.font.width(fragment.text);
        word_width += fragment.width;
        word.push_back(std::move(fragment));
      }
      if (next == std::string::npos) break;  // the word may go on in the next piece
      place_word();
      if (hard) lines.emplace_back();
      pos = next + 1;
    }
  }
  place_word();
  for (RunLine& line : lines)
    if (line.height <= 0.0f) line.height = empty_height;
  return lines;
}

// Draws a line of runs with its top-left corner at (x, y), its pieces on one baseline.
void draw_run_line(paint::Painter& painter, float x, float y, const RunLine& line) {
  const float base = y + 0.82f * line.height;
  for (const RunPiece& piece : line.pieces) {
    const float top = base - 0.82f * piece.font.size;
    draw_line(painter, x, top, piece.width, piece.text, piece.font, piece.color);
    draw_decorations(painter, x, top, piece.width, piece.font.size, piece.underline, piece.strike, piece.color);
    x += piece.width;
  }
}

// The runs of a text cell shown as its own text; none for other cells, and for text that
// reads right to left, which is drawn plain in its visual order.
model::RichTextPtr shown_runs(const CellPaintContext& ctx, const CellRecord& rec, const core::Value& value,
                              const Shown& shown) {
  if (shown.formula || shown.fill_char || !value.is_text() || shown.text != value.as_text()) return nullptr;
  if (has_right_to_left(shown.text)) return nullptr;
  const std::optional<model::Cell> cell = ctx.sheet.cell(rec.row, rec.col);
  return cell ? cell->rich : nullptr;
}

ImU32 format_color(const numfmt::FormatColor& c) {
  using Name = numfmt::FormatColor::Name;
  switch (c.name) {
    case Name::Blue: return paint::rgb(0, 0, 255);
    case Name::Cyan: return paint::rgb(0, 255, 255);
    case Name::Green: return paint::rgb(0, 128, 0);
    case Name::Magenta: return paint::rgb(255, 0, 255);
    case Name::Red: return paint::rgb(255, 0, 0);
    case Name::White: return paint::rgb(255, 255, 255);
    case Name::Yellow: return paint::rgb(255, 255, 0);
    default: return paint::rgb(0, 0, 0);
  }
}

std::size_t run_length(float n) { return static_cast<std::size_t>(std::clamp(n, 1.0f, kMaxRun)); }

bool is_filter_button_cell(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  if (sheet.autofilter) {
    const core::RangeRef r = sheet.autofilter->range.normalized();
    if (row == r.start.row && col >= r.start.col && col <= r.end.col) return true;
  }
  for (const model::Table& t : sheet.tables) {
    const core::RangeRef r = t.range.normalized();
    if (t.header_row && t.filter_button && row == r.start.row && col >= r.start.col && col <= r.end.col) return true;
  }
  return false;
}

// A neighbour takes overflowing text when nothing shows in it and it is not merged.
bool takes_overflow(const CellPaintContext& ctx, std::uint32_t row, std::uint32_t col) {
  return ctx.sheet.value_at(row, col).is_empty() &&
         std::none_of(ctx.merges.begin(), ctx.merges.end(), [&](const core::RangeRef& m) { return m.contains({row, col}); });
}

float col_right(const grid::GridGeometry& g, std::uint32_t col) {
  return g.col_x(col) + static_cast<float>(g.col_size(col)) * g.scale;
}

Shown display_text(const CellPaintContext& ctx, const CellRecord& rec, const core::Value& value, float avail,
                   float digit) {
  const model::Sheet& sheet = ctx.sheet;
  const std::string_view code = rec.visual.style.number_format();
  Shown shown;
  if (sheet.show_formulas) {
    const std::optional<model::Cell> cell = sheet.cell(rec.row, rec.col);
    if (cell && cell->formula && !engine::display::formula_hidden(ctx.workbook, sheet, rec.row, rec.col)) {
      shown.text = localize_formula_text("=" + cell->formula->text, current_language_or_english() == Language::Spanish,
                                         &ctx.workbook, ctx.sheet_index);
      shown.formula = true;
      shown.numeric = value.is_number();
      return shown;
    }
  }
  if (!sheet.show_zeros && value.is_number() && value.as_number() == 0.0) return shown;
  if (code == "General" && value.is_number()) {
    const float s = ctx.geometry.scale;
    const float chars = std::floor((s * avail / std::max(s, 0.1f) - 4.0f) / digit);
    const std::size_t n = run_length(chars);
    std::optional<std::string> text =
        numfmt::format_general_to_width(value.as_number(), static_cast<unsigned>(std::min<std::size_t>(n, 11)));
    shown.text = text ? std::move(*text) : std::string(n, '#');
    shown.numeric = true;
    return shown;
  }
  if (code == "checkbox" && (value.is_bool() || value.is_empty())) return shown;
  numfmt::FormattedText f = numfmt::format_value(value, *numfmt::cached_number_format(code),
                                                 ctx.workbook.date_system == core::DateSystem::D1904);
  shown.text = std::move(f.text);
  if (f.color) shown.color = format_color(*f.color);
  shown.numeric = f.is_number;
  shown.fill_char = f.fill_char;
  shown.fill_pos = f.fill_pos;
  return shown;
}

// General alignment: logicals and errors centred, numbers right, text (a shown formula too,
// read from its "=") at the side its reading starts from.
HAlign effective_halign(HAlign h, const core::Value& value, const Shown& shown) {
  if (h != HAlign::General) return h;
  if (shown.formula) return HAlign::Left;
  if (value.is_bool() || value.is_error()) return HAlign::Center;
  if (value.is_number() || shown.numeric) return HAlign::Right;
  return reads_right_to_left(shown.text) ? HAlign::Right : HAlign::Left;
}

float vertical_place(VAlign v, float top, float bottom) {
  if (v == VAlign::Top) return top;
  if (v == VAlign::Bottom) return bottom;
  return (top + bottom) / 2.0f;
}

// Lines of at most `width` points, broken at blanks; line feeds start new lines. A word
// wider than the width keeps a line of its own.
std::vector<std::string> wrap_lines(std::string_view text, const CellFont& font, float width) {
  return wrap_at_blanks(text, width, [&font](std::string_view piece) { return font.width(piece); });
}

void paint_wrapped(paint::Painter& painter, const CellPaintContext& ctx, const CellRecord& rec, const Shown& shown,
                   HAlign h, const CellFont& font, ImU32 color, float right0, float text_left,
                   const std::vector<RunPiece>* runs) {
  const float s = ctx.geometry.scale;
  const grid::RectF& rect = rec.rect;
  const model::Alignment& align = rec.visual.style.align;
  const float indent = static_cast<float>(align.indent) * 9.0f * s;
  const float width = std::max(right0 - rect.left - 5.0f * s - indent, 4.0f);
  const bool centre = h == HAlign::Center || h == HAlign::CenterAcross;
  const float anchor = centre ? (rect.left + right0) / 2.0f
                       : h == HAlign::Right ? right0 - 2.5f * s
                                            : text_left + 2.5f * s + indent;
  const float top = rect.top + 1.5f * s;
  paint::Painter clip = painter.clipped(grid::RectF{rect.left, rect.top, right0, rect.bottom});
  if (runs != nullptr) {
    const std::vector<RunLine> lines = lay_out_runs(*runs, width, font.size);
    float block = 0.0f;
    for (const RunLine& line : lines) block += line.height;
    float y = vertical_place(align.v, top, rect.bottom - block - 1.5f * s);
    for (const RunLine& line : lines) {
      const float x = centre ? anchor - line.width / 2.0f : h == HAlign::Right ? anchor - line.width : anchor;
      draw_run_line(clip, x, y, line);
      y += line.height;
    }
    return;
  }
  const std::vector<std::string> lines = wrap_lines(shown.text, font, width);
  const float block = static_cast<float>(lines.size()) * font.size;
  // A block taller than its cell keeps its first lines when top-aligned, its last ones when
  // bottom-aligned, and its middle when centred.
  const float y = vertical_place(align.v, top, rect.bottom - block - 1.5f * s);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::string line = visual_line(lines[i]);
    const float w = font.width(line);
    const float x = centre ? anchor - w / 2.0f : h == HAlign::Right ? anchor - w : anchor;
    draw_line(clip, x, y + static_cast<float>(i) * font.size, w, std::move(line), font, color);
  }
}

void paint_rotated(paint::Painter& painter, const CellRecord& rec, std::string text, const CellFont& font,
                   ImU32 color, float right0, float s, grid::RectF clip_rect) {
  const model::Alignment& align = rec.visual.style.align;
  const grid::RectF& rect = rec.rect;
  const int r = align.rotation;
  if ((r == 90 || r == -90) && align.wrap) {
    std::string joined;
    for (const std::string& line : wrap_lines(text, font, std::max(rect.height() - 5.0f * s, 4.0f))) {
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    text = std::move(joined);
  }
  if (text.find('\n') == std::string::npos) text = visual_line(text);
  const ImVec2 ext = font.measure(text);
  const float angle = -static_cast<float>(r) * std::numbers::pi_v<float> / 180.0f;
  const float c = std::fabs(std::cos(angle)), sn = std::fabs(std::sin(angle));
  const float bw = ext.x * c + ext.y * sn, bh = ext.x * sn + ext.y * c;
  const float pad = 2.5f * s, indent = static_cast<float>(align.indent) * 9.0f * s;
  float bx = rect.left + pad + indent;
  if (align.h == HAlign::Center || align.h == HAlign::CenterAcross || align.h == HAlign::Distributed)
    bx = (rect.left + right0) / 2.0f - bw / 2.0f;
  else if (align.h == HAlign::Right)
    bx = right0 - pad - indent - bw;
  float by = rect.top + pad;
  if (align.v == VAlign::Center || align.v == VAlign::Justify || align.v == VAlign::Distributed)
    by = (rect.top + rect.bottom) / 2.0f - bh / 2.0f;
  else if (align.v == VAlign::Bottom)
    by = r > 0 ? rect.bottom - pad - bh : rect.top + pad;
  const ImVec2 centre(bx + bw / 2.0f, by + bh / 2.0f);
  painter.clipped(clip_rect).text_at(
      grid::RectF{centre.x - ext.x / 2.0f, centre.y - ext.y / 2.0f, centre.x + ext.x / 2.0f, centre.y + ext.y / 2.0f},
      std::move(text), font.family, font.size, color, angle, centre, font.x_scale);
}

}  // namespace

// A digit of the normal font becomes 7 units wide at the normal size, and in proportion at
// the others.
float cell_digit_scale(const CellPaintContext& ctx) {
  const model::Font& normal = ctx.workbook.styles.get(0).font;
  const float s = ctx.geometry.scale;
  const float measured =
      text_width(font_family_for(normal.name, false, false), s * points_or_default(normal.size) * 96.0f / 72.0f, "0");
  if (!(measured > 0.0f)) return 1.0f;
  return std::clamp(kDigitUnits * s / measured, 0.5f, 2.0f);
}

void paint_cell_text(paint::Painter& painter, const CellPaintContext& ctx, const CellRecord& rec,
                     const core::Value& value, float text_left, float digit_scale) {
  const grid::GridGeometry& g = ctx.geometry;
  const model::Sheet& sheet = ctx.sheet;
  const model::Style& style = rec.visual.style;
  const model::Alignment& align = style.align;
  const grid::RectF& rect = rec.rect;
  const float s = g.scale;
  const float pad = 2.5f * s, pad2 = 5.0f * s, indent = static_cast<float>(align.indent) * 9.0f * s;

  const float font_points = points_or_default(style.font.size);
  CellFont font{font_family_for(style.font.name, style.font.bold, style.font.italic), s * font_points * 96.0f / 72.0f,
                digit_scale};
  const float digit = std::max(font.width("0"), 1.0f);
  const bool button = is_filter_button_cell(sheet, rec.row, rec.col);
  const float reserve =
      button ? s * 16.666666f / std::min(1.0f, std::max(0.1f, static_cast<float>(sheet.zoom) / 100.0f)) : 0.0f;
  const float right0 = std::max(rect.right - reserve, rect.left);
  const float avail = right0 - text_left;

  Shown shown = display_text(ctx, rec, value, avail, digit);
  if (shown.text.empty()) return;
  const ImU32 color = shown.color.value_or(rec.visual.font_color);
  const HAlign h = effective_halign(align.h, value, shown);
  const bool rotated = align.rotation != 0 && align.rotation != 255;
  // Turned text is drawn in the cell's font alone.
  const model::RichTextPtr rich = rotated ? nullptr : shown_runs(ctx, rec, value, shown);
  const std::vector<RunPiece> pieces = rich ? run_pieces(ctx, *rich, style.font, font, color) : std::vector<RunPiece>();
  if (!rotated && (h == HAlign::Justify || align.wrap)) {
    paint_wrapped(painter, ctx, rec, shown, h, font, color, right0, text_left, rich ? &pieces : nullptr);
    return;
  }

  // One line: the text up to its first line feed.
  std::string text = std::move(shown.text);
  if (const std::size_t lf = text.find('\n'); lf != std::string::npos) {
    text.resize(lf);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  bool shrunk = false;
  if (align.shrink && !rotated && !shown.fill_char && h != HAlign::Fill) {
    const float room = std::max(avail - pad2 - indent, 1.0f);
    const float width = font.width(text);
    if (width > room) {
      font = font.at_size(std::max(font.size * room / width * 0.97f, 1.0f));
      shrunk = true;
    }
  }
  ImVec2 ext = font.measure(text);
  std::optional<RunLine> run_line;
  if (rich) {
    run_line = std::move(lay_out_runs(pieces, 0.0f, font.size).front());
    const float room = std::max(avail - pad2 - indent, 1.0f);
    if (align.shrink && h != HAlign::Fill && run_line->width > room) {
      const float factor = room / run_line->width * 0.97f;
      RunLine shrunk_line;
      for (RunPiece& piece : run_line->pieces) {
        piece.font = piece.font.at_size(std::max(piece.font.size * factor, 1.0f));
        piece.width = piece.font.width(piece.text);
        add_to_line(shrunk_line, std::move(piece));
      }
      run_line = std::move(shrunk_line);
    }
    ext = ImVec2(run_line->width, run_line->height);
  }
  // A formula shown as text is read as text: it runs on or is clipped, never becomes "#".
  const bool number_like = !shown.formula && (value.is_number() || shown.numeric);
  bool hashed = false;
  if (!shrunk && number_like && h != HAlign::Fill && avail - pad2 < ext.x) {
    text.assign(run_length(std::floor((avail - pad2) / digit)), '#');
    ext = font.measure(text);
    hashed = true;
  }
  if (shown.fill_char && !hashed && shown.fill_pos <= text.size()) {
    std::string one;
    core::append_utf8(one, *shown.fill_char);
    const float char_width = std::max(font.width(one), 1.0f);
    const float n = std::floor((avail - pad2 - ext.x) / char_width);
    if (n >= 1.0f) {
      std::string run;
      for (std::size_t i = 0, count = run_length(n); i < count; ++i) run += one;
      text.insert(shown.fill_pos, run);
      ext = font.measure(text);
    }
  }
  if (has_right_to_left(text)) {
    text = visual_line(text);
    ext = font.measure(text);
  }

  // The span the text may cover: its own cell, widened over empty neighbours.
  float left = rect.left, right = right0;
  const bool may_extend = !button && !rec.merged;
  bool across = false;
  std::uint32_t last_taken = rec.col;
  const std::uint32_t right_limit = std::min(ctx.pane.last_col + kOverflowReach, kLastCol);
  if (may_extend && h == HAlign::CenterAcross && !rotated) {
    while (last_taken + 1 <= right_limit && takes_overflow(ctx, rec.row, last_taken + 1) &&
           engine::display::cell_style(ctx.workbook, sheet, rec.row, last_taken + 1).align.h == HAlign::CenterAcross)
      ++last_taken;
    if (last_taken > rec.col) {
      right = col_right(g, last_taken);
      across = true;
    }
  }
  const bool upright_or_slanted = align.rotation != 90 && align.rotation != -90;
  // Only text runs on: numbers became "#" above, logicals and errors stay in their cell.
  const bool is_text = !number_like && (value.is_text() || shown.formula);
  if (may_extend && is_text && upright_or_slanted && (pad2 + ext.x > right0 - rect.left || across)) {
    if (h == HAlign::Left || h == HAlign::Center || h == HAlign::Justify) {
      while (pad2 + ext.x > right - rect.left && last_taken + 1 <= right_limit &&
             takes_overflow(ctx, rec.row, last_taken + 1)) {
        ++last_taken;
        right = col_right(g, last_taken);
      }
    }
    if (h == HAlign::Center || h == HAlign::Right) {
      const std::uint32_t left_limit = ctx.pane.first_col > kOverflowReach ? ctx.pane.first_col - kOverflowReach : 0;
      std::uint32_t first_taken = rec.col;
      while (pad2 + ext.x > right0 - left && first_taken > left_limit &&
             takes_overflow(ctx, rec.row, first_taken - 1)) {
        --first_taken;
        left = g.col_x(first_taken);
      }
    }
  }
  if ((left < rect.left || right > right0) && !rec.visual.has_fill) {
    // Hides the gridlines inside the span; those at its ends and the row's stay. A gridline
    // at x covers the pixel column [floor(x) - 1, floor(x)], so the cover's ends are snapped
    // to those columns.
    if (left < rect.left)
      painter.fill_rect(grid::RectF{std::floor(left), rect.top + 0.5f, std::floor(rect.left), rect.bottom - 1.0f},
                        ctx.palette.grid_cell_fill);
    if (right > right0)
      painter.fill_rect(
          grid::RectF{std::floor(right0) - 1.0f, rect.top + 0.5f, std::floor(right) - 1.0f, rect.bottom - 1.0f},
          ctx.palette.grid_cell_fill);
  }
  const grid::RectF clip_rect{left, rect.top, right, rect.bottom};
  if (rotated) {
    paint_rotated(painter, rec, std::move(text), font, color, right0, s, clip_rect);
    return;
  }

  float x = text_left + pad + indent;
  if (h == HAlign::Right) x = right0 - pad - ext.x - indent;
  else if (h == HAlign::Center || h == HAlign::Distributed) x = (rect.left + right0) / 2.0f - ext.x / 2.0f;
  else if (h == HAlign::CenterAcross) x = (left + right) / 2.0f - ext.x / 2.0f;
  // The line's box holds its ascenders and descenders: a top-aligned line starts at the cell's
  // top, a bottom-aligned one ends half a unit above its bottom even when the row is lower
  // than the line (its empty top is cut, never the glyphs' feet), and a centred one sits
  // between those two places.
  const float y = vertical_place(align.v, rect.top, rect.bottom - ext.y - 0.5f * s);
  paint::Painter clip = painter.clipped(clip_rect);
  if (run_line) {
    draw_run_line(clip, x, y, *run_line);
    return;
  }
  draw_line(clip, x, y, ext.x, std::move(text), font, color);
  draw_decorations(clip, x, y, ext.x, ext.y, style.font.underline, style.font.strike, color);
}

}  // namespace tabulon::ui::cells
