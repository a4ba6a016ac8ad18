// One cell's printed text: which text, its colour, shrinking, "#" for numbers that do not
// fit, alignment, wrapping, running into empty neighbours, rotation and stacking, and the
// underline and strike-through lines.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/print/page_render.hpp"
#include "tabulon/numfmt/decimal15.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::print {
namespace {

// Columns count from zero, so this is the last of 16,384.
constexpr std::uint32_t kLastColumn = 16'383;
// Bounds the walk over empty neighbours in run_over, so that a very long text doesn't visit every
// column of the sheet.
constexpr float kRunLimitPoints = 20'000;

// Gives 0xRRGGBB for the colour a number format section names. Names without a case of their own
// print black.
std::uint32_t section_color(numfmt::FormatColor color) {
  using N = numfmt::FormatColor::Name;
  switch (color.name) {
    case N::Blue: return 0x0000FF;
    case N::Cyan: return 0x00FFFF;
    case N::Green: return 0x008000;
    case N::Magenta: return 0xFF00FF;
    case N::Red: return 0xFF0000;
    case N::White: return 0xFFFFFF;
    case N::Yellow: return 0xFFFF00;
    default: return 0x000000;
  }
}

// The casts keep the low byte of each shift: 0x008000 splits into 0x00, 0x80 and 0x00.
std::uint32_t rrggbb_pdf(std::uint32_t v) {
  return pdf_color(model::Rgb8{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v)});
}

// Fills the width with as many whole characters as fit, but at least one and at most `cap`: 30
// points at 5.5 each give 5. The floor of 0.1 keeps a zero character width from dividing by zero.
std::string repeated(char c, float available, float each, std::size_t cap) {
  const double count = std::floor(static_cast<double>(available) / std::max(each, 0.1f));
  const auto n = static_cast<std::size_t>(std::clamp(count, 1.0, static_cast<double>(cap)));
  return std::string(n, c);
}

// Line breaks as spaces; CR LF counts once.
std::string breaks_to_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR of a pair is dropped; the LF after it then becomes the one space, so "a\r\nb"
    // gives "a b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
  }
  return out;
}

// The text split into paragraphs at LF, CR or CR LF.
std::vector<std::string_view> paragraphs(std::string_view text) {
  // The pieces are views into `text` and live no longer than it does. There is at least one, even
  // for an empty text, which lets draw_cell_text call front() unchecked; "a\n" gives "a" and an
  // empty piece.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

// Reads the length from the lead byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3. The bytes
// that follow aren't looked at, so characters() also limits the length to what is left of the
// text.
std::size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Splits by code point, so a combining accent becomes a piece separate from its letter.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::min(utf8_length(static_cast<unsigned char>(text[i])), text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// A cell inside a merged range counts as occupied even when it holds no value, so text never runs
// into a merge.
bool occupied(const model::Sheet& sheet, std::span<const core::RangeRef> merges, std::uint32_t row,
              std::uint32_t col) {
  if (!sheet.value_at(row, col).is_empty()) return true;
  return std::ranges::any_of(merges, [&](const core::RangeRef& m) {
    return row >= m.start.row && row <= m.end.row && col >= m.start.col && col <= m.end.col;
  });
}

// How far the text may run over empty neighbours on one side, in points.
float run_over(const model::Sheet& sheet, std::span<const core::RangeRef> merges, std::uint32_t row,
               std::uint32_t col, int step, float excess, float px) {
  // Adds whole columns, so the result may exceed `excess`: 50 points over columns of 48 give 96.
  // It is 0 when the nearest neighbour is occupied.
  float added = 0;
  // Signed and wider than a column number, so a step left of column 0 gives -1 and ends the loop
  // instead of wrapping round.
  std::int64_t c = col;
  while (added < excess && added <= kRunLimitPoints) {
    c += step;
    if (c < 0 || c > kLastColumn) break;
    if (occupied(sheet, merges, row, static_cast<std::uint32_t>(c))) break;
    added += sheet.col_width(static_cast<std::uint32_t>(c)) * px;
  }
  return added;
}

}  // namespace

// The horizontal stretch that makes a "0" in the Normal style's font 7 pixels wide on paper. At
// scale 1 and 0.75 points per pixel the aim is 5.25 points; a digit measured at 6.12 gives about
// 0.86. The result is held to 0.5 to 2.
float print_digit_scale(const model::Workbook& book, const PageBlock& block) {
  const model::Font& normal = book.styles.get(0).font;
  const int font = pdf::font_index(pdf::map_font_family(normal.name), false, false);
  const float points = normal.size > 0 && std::isfinite(normal.size) ? std::min(normal.size, 409.0f) : 11.0f;
  const float measured = pdf::text_width(font, points * block.scale, "0");
  // Written as a negation so that a NaN width is caught together with zero and negative ones.
  if (!(measured > 0)) return 1;
  return std::clamp(7.0f * block.pt_per_px / measured, 0.5f, 2.0f);
}

// Fills lines greedily, word by word, within each paragraph. `max_width` is compared with the
// width after `x_scale`, so a caller that draws stretched text has to pass the same factor here.
std::vector<std::string> wrap_cell_text(std::string_view text, int font_index, float size, float max_width,
                                        float x_scale) {
  constexpr std::size_t kMaxLines = 2000;
  std::vector<std::string> lines;
  const auto width = [&](std::string_view s) { return pdf::text_width(font_index, size, s) * x_scale; };
  for (std::string_view paragraph : paragraphs(text)) {
    std::string current;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
      std::size_t end = paragraph.find(' ', start);
      if (end == std::string_view::npos) end = paragraph.size();
      const std::string_view word = paragraph.substr(start, end - start);
      start = end + 1;
      // Nothing is joined to an empty line, so spaces at the start of a paragraph vanish, while
      // double spaces between words on one line are kept.
      std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
      if (width(candidate) <= max_width) {
        current = std::move(candidate);
      } else {
        // The line is empty when its first word alone is too wide; the test avoids a blank line in
        // front of that word.
        if (!current.empty()) lines.push_back(std::move(current));
        current = std::string(word);
        const std::vector<std::string_view> chars = characters(word);
        if (chars.size() >= 2 && width(word) > max_width) {
          // A word wider than the line breaks between characters.
          std::string piece;
          for (std::string_view ch : chars) {
            // An empty piece takes its character whatever the width, so a character wider than the
            // line gets a line to itself and the loop still moves on.
            if (!piece.empty() && width(piece + std::string(ch)) > max_width) {
              lines.push_back(std::move(piece));
              piece.clear();
            }
            piece += ch;
          }
          // The last piece stays open, so the next word can follow it on the same line.
          current = std::move(piece);
        }
      }
      // Tested once per word, so the list can end somewhat longer than kMaxLines.
      if (lines.size() > kMaxLines) return lines;
      if (end == paragraph.size()) break;
    }
    // Pushed even when empty, so a blank paragraph keeps its line height.
    lines.push_back(std::move(current));
    if (lines.size() > kMaxLines) return lines;
  }
  return lines;
}

// Works in a fixed order, as each step needs the one before: choose the text, shrink it or turn it
// into "#", split it into lines, place the baselines, widen the clip over empty neighbours, then
// draw.
void draw_cell_text(pdf::PdfPage& page, const CellTextContext& context, const CellRecord& record, Rect cell) {
  const model::Workbook& book = *context.book;
  const PageBlock& block = *context.block;
  const model::Sheet& sheet = *block.sheet;
  const core::Value value = sheet.value_at(record.row, record.col);
  if (value.is_empty()) return;
  if (record.conditional && record.hide_value) return;
  if (!sheet.show_zeros && value.is_number() && value.as_number() == 0) return;

  const model::Style& style = record.style;
  const model::Alignment& align = style.align;
  const float px = block.pt_per_px;
  const float pad = 2 * px;
  const float indent = static_cast<float>(align.indent) * 9 * px;
  float size = std::min(std::max(style.font.size, 1.0f), 409.0f) * block.scale;
  // A NaN font size passes through both min and max, whose comparisons with it are false, so it is
  // stopped here.
  if (!std::isfinite(size)) return;
  const int font = pdf::font_index(pdf::map_font_family(style.font.name), style.font.bold, style.font.italic);
  const float xs = context.digit_scale;
  // Every width goes through the same `xs` that draw_text gets; with a different factor, alignment
  // and underlines would no longer match the drawn text.
  const auto measure = [&](std::string_view s) { return pdf::text_width(font, size, s) * xs; };
  const float available = std::max(0.0f, cell.w - 2 * pad - indent);
  const bool wrap = align.wrap;
  const std::string_view code = style.number_format();

  std::string text;
  std::optional<numfmt::FormatColor> format_color;
  if (sheet.show_formulas) {
    text = display::shown_text(book, sheet, record.row, record.col);
  } else if (code == "General" && value.is_number()) {
    const float zero = std::max(measure("0"), 0.1f);
    // General numbers are rounded to the digits that fit, between 1 and 11: 40 points at 5.25 per
    // digit allow 7. If no form is short enough, the cell is filled with "#".
    const double chars = std::max(1.0, std::floor(static_cast<double>(available) / zero));
    const unsigned width = static_cast<unsigned>(std::min(chars, 11.0));
    if (auto fitted = numfmt::format_general_to_width(value.as_number(), width)) text = *std::move(fitted);
    else text = repeated('#', available, zero, 255);
  } else {
    numfmt::FormattedText shown = numfmt::format_value(
        value, *numfmt::cached_number_format(code), book.date_system == core::DateSystem::D1904);
    // The colour is read before `shown` is moved from on the next line.
    format_color = shown.color;
    text = numfmt::text_without_width(std::move(shown));
  }
  if (!wrap) text = breaks_to_spaces(text);

  std::uint32_t color = pdf_color_of(book, style.font.color, 0x000000);
  // A colour from the number format beats the cell's font colour, unless a conditional format set
  // a font colour that isn't automatic.
  if (format_color && !(record.conditional && record.sets_font_color && !style.font.color.is_auto()))
    color = rrggbb_pdf(section_color(*format_color));

  float text_w = measure(text);
  if (!wrap && align.shrink && available < text_w && text_w > 0) {
    // Scales in proportion: 40 points of text at size 10 in 30 points of room give size 7.5. The
    // size stops at 1, so the text may still be too wide and is measured again.
    size = std::max(1.0f, available * size / text_w);
    text_w = measure(text);
  }
  // The 0.01 absorbs rounding; without it a number just shrunk to exactly the available width
  // could turn into "#".
  if (value.is_number() && !wrap && !sheet.show_formulas && available + 0.01f < text_w) {
    text = repeated('#', available, measure("0"), 255);  // as many as digits fit, as on screen
    text_w = measure(text);
  }

  using H = model::HAlign;
  enum class Side { Left, Center, Right } side = Side::Left;
  switch (align.h) {
    case H::Center: case H::CenterAcross: case H::Distributed: side = Side::Center; break;
    case H::Right: side = Side::Right; break;
    case H::General:
      side = value.is_number() ? Side::Right : (value.is_bool() || value.is_error()) ? Side::Center : Side::Left;
      break;
    default: break;
  }

  const std::int16_t rotation = align.rotation;
  // The line height every layout below shares: 12 points for size 10.
  const float lh = 1.2f * size;
  std::vector<std::string> lines;
  if (!wrap) lines.push_back(text);
  else if (rotation == 0 || rotation == 255) lines = wrap_cell_text(text, font, size, std::max(available, size), xs);
  else if (rotation == 90 || rotation == -90) lines = wrap_cell_text(text, font, size, std::max(cell.h - 2 * pad, size), xs);
  else lines.emplace_back(paragraphs(text).front());
  const float n = static_cast<float>(lines.size());

  // y grows down the page. Bottom alignment puts the last baseline 0.22 of the size above the
  // padding and counts back to the first: a cell at y 100, 20 high, padding 1.5, size 10 and one
  // line give 116.3.
  float first_baseline = cell.y + cell.h - pad - 0.22f * size - lh * (n - 1);
  if (align.v == model::VAlign::Top) first_baseline = cell.y + pad + 0.8f * size;
  else if (align.v != model::VAlign::Bottom) first_baseline = cell.y + (cell.h - n * lh) / 2 + lh / 2 + 0.33f * size;

  // Centred across the selection: the empty following cells asking for the same.
  float across = 0;
  if (align.h == H::CenterAcross && !record.merge && rotation == 0 && !wrap) {
    double pixels = 0;
    for (std::uint32_t c = record.col + 1; c <= kLastColumn && pixels < 20'000; ++c) {
      // The run ends at the first following cell that is occupied or aligned otherwise. With no
      // such cell `across` stays 0, and the text may overflow in the ordinary way below.
      if (occupied(sheet, context.merges, record.row, c)) break;
      if (display::cell_style(book, sheet, record.row, c).align.h != H::CenterAcross) break;
      pixels += sheet.col_width(c);
    }
    across = static_cast<float>(pixels) * px;
  }
  float area_left = cell.x, area_w = cell.w + across;
  // Numbers never overflow, as they have become "#" by now if too wide. Merged and wrapped cells,
  // and text at a right angle, also stay within their own area.
  if (!value.is_number() && !record.merge && !wrap && rotation != 90 && rotation != -90 && across == 0) {
    const float needed = text_w + 2 * pad + indent;
    if (cell.w < needed) {
      const float excess = needed - cell.w;
      float left = 0, right = 0;
      if (side == Side::Left) right = run_over(sheet, context.merges, record.row, record.col, 1, excess, px);
      else if (side == Side::Right) left = run_over(sheet, context.merges, record.row, record.col, -1, excess, px);
      else {
        left = run_over(sheet, context.merges, record.row, record.col, -1, excess / 2, px);
        right = run_over(sheet, context.merges, record.row, record.col, 1, excess / 2, px);
      }
      // Only the clip grows. line_x still starts from the cell itself, so the text keeps its
      // alignment there and merely shows further out.
      area_left -= left;
      area_w += left + right;
    }
  }
  const auto line_x = [&](float w) {
    switch (side) {
      case Side::Left: return cell.x + pad + indent;
      case Side::Right: return cell.x + cell.w - pad - w - indent;
      default: return cell.x + (cell.w + across - w) / 2;
    }
  };

  // Pairs with restore_state at the end. A return added in between would leave this cell's clip
  // active for whatever is drawn next.
  pdf::save_state(page);
  pdf::clip_rect(page, area_left, cell.y, area_w, cell.h);
  const float bottom = cell.y + cell.h;
  if (rotation == 0) {
    const float stroke = std::max(0.2f, 0.06f * size);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const float baseline = first_baseline + static_cast<float>(k) * lh;
      // Lines wholly above or below the cell would be clipped away, so they aren't written to the
      // page.
      if (baseline < cell.y - lh || baseline - size > bottom) continue;
      // Unwrapped, the one line is the text already measured.
      const float w = wrap ? measure(lines[k]) : text_w;
      const float x = line_x(w);
      pdf::draw_text(page, x, baseline, size, font, color, lines[k], 0, xs);
      using U = model::Underline;
      if (style.font.underline != U::None) pdf::line(page, x, baseline + 0.12f * size, x + w, baseline + 0.12f * size, stroke, color);
      if (style.font.underline == U::Double || style.font.underline == U::DoubleAccounting)
        pdf::line(page, x, baseline + 0.24f * size, x + w, baseline + 0.24f * size, stroke, color);
      if (style.font.strike) pdf::line(page, x, baseline - 0.3f * size, x + w, baseline - 0.3f * size, stroke, color);
    }
  } else if (rotation == 255) {
    // Stacked text ignores the line ends from wrapping: its characters go one below another, each
    // centred by its own width, until they pass the cell's bottom or 500 are drawn.
    std::string joined;
    for (const std::string& l : lines) joined += l;
    const std::vector<std::string_view> chars = characters(joined);
    float baseline = cell.y + pad + 0.8f * size;
    for (std::size_t i = 0; i < chars.size() && i < 500; ++i, baseline += lh) {
      if (baseline > bottom + lh) break;
      const float w = measure(chars[i]);
      pdf::draw_text(page, cell.x + (cell.w - w) / 2, baseline, size, font, color, chars[i], 0, xs);
    }
  } else {
    const float angle = static_cast<float>(std::clamp<int>(rotation, -90, 90)) * std::numbers::pi_v<float> / 180;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // Text turned upwards starts at the cell's bottom, with further lines to the right. Text
      // turned downwards starts at the top, where the first line is the rightmost, so the lines
      // still read in order.
      const float kf = static_cast<float>(k);
      const float x = angle > 0 ? cell.x + pad + std::sin(angle) * 0.8f * size + kf * lh
                                : cell.x + pad + lh * (n - 1 - kf);
      const float y = angle > 0 ? bottom - pad : cell.y + pad + 0.8f * size;
      // A positive rotation turns the text anticlockwise, while draw_text turns clockwise on a
      // page whose y grows downwards, hence the minus sign.
      pdf::draw_text(page, x, y, size, font, color, lines[k], -angle, xs);
    }
  }
  pdf::restore_state(page);
}

}  // namespace tabulon::engine::print
