// The page loop: geometry of every page, then per block gridlines, fills, data bars, borders,
// contents and headings; the objects over the page's own cells; the header and footer last.
#include "cmd/print/page_render.hpp"

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tabulon/page/header_footer.hpp"

namespace tabulon::engine::print {
namespace {

// Turns print layouts into PDF pages through one shared loop, render_each_page, which passes each
// finished page to a callback. One caller collects the pages in a document, another streams them
// to a sink, and a third gathers the streamed bytes in a string. A page is cut into blocks,
// repeated title rows and columns first and the page's own cells last. Each block carries its edge
// positions in points, and every later rectangle is derived from those. Cells become CellRecord
// values once per block, so the fill, border and text passes work from the same resolved styles.
constexpr std::uint32_t kGridColor = 0xB0B0B0;  // grey: the same in either byte order
constexpr std::uint32_t kHeadingFill = 0xF2F2F2;
constexpr std::uint32_t kHeadingLine = 0xA0A0A0;
constexpr std::uint32_t kHeadingText = 0x404040;
// Blocks with this many cells or more visit only stored and spilled cells; a block of 60,000 can
// still be walked position by position.
constexpr std::size_t kWalkStoredFrom = 60'001;

float grid_width(float scale) { return std::clamp(0.35f * scale, 0.1f, 0.5f); }


// Puts the part of the titles that lies before the band in front of it, so no line prints twice.
// Titles 0-1 with band 40-79 give 0-1 and 40-79; titles 0-5 with band 3-9 give 0-2 and 3-9; a band
// starting at 0 stands alone. The page's own band is always the last entry, which render_each_page
// relies on.
std::vector<page::Band> segments(const std::optional<page::Band>& titles, page::Band band) {
  std::vector<page::Band> out;
  // The test also guards the subtraction: a title starting before the band means band.first is at
  // least 1.
  if (titles && titles->first < band.first) out.push_back({titles->first, std::min(band.first - 1, titles->second)});
  out.push_back(band);
  return out;
}

double pixel_span(const model::Sheet& sheet, page::Band band, bool rows) {
  double total = 0;
  // The 64-bit counter lets the loop end even when the inclusive last index is the largest 32-bit
  // value.
  for (std::uint64_t i = band.first; i <= band.second; ++i) {
    total += rows ? sheet.row_height(static_cast<std::uint32_t>(i)) : sheet.col_width(static_cast<std::uint32_t>(i));
  }
  return total;
}

// Both ends are inclusive, so the ranges must be normalized first; draw_block does that when it
// collects them.
bool in_merge(std::span<const core::RangeRef> merges, std::uint32_t row, std::uint32_t col) {
  return std::ranges::any_of(merges, [&](const core::RangeRef& m) {
    return row >= m.start.row && row <= m.end.row && col >= m.start.col && col <= m.end.col;
  });
}

// Resolves one cell into what the drawing passes need. The cache is shared by all cells of a
// block, so the caller keeps it alive across calls.
CellRecord make_record(const model::Workbook& book, std::size_t sheet_index, const model::Sheet& sheet,
                       std::uint32_t row, std::uint32_t col, CondFormatCache& cache) {
  CellLook look = effective_style_with_conditional(book, sheet_index, sheet, row, col, &cache);
  CellRecord record;
  record.row = row;
  record.col = col;
  if (look.display_fill) record.fill = pdf_color(*look.display_fill);
  if (look.conditional) {
    record.conditional = true;
    record.data_bar = look.conditional->data_bar;
    record.icon = look.conditional->icon;
    record.hide_value = look.conditional->hide_value;
    // Set only when the conditional format has a style and that style names a font colour of its
    // own; an automatic colour does not count.
    record.sets_font_color = look.conditional->style && !look.conditional->style->font.color.is_auto();
  }
  // Moved last, once nothing more is read from the look's style.
  record.style = std::move(look.style);
  return record;
}

// Whether a style draws anything on a cell holding nothing: a fill or a border.
bool draws_when_empty(const model::Workbook& book, std::uint32_t style_index) {
  const model::Style& style = book.styles.get(style_index);
  return style.fill.pattern != model::PatternType::None || style.borders != model::Borders{};
}

// Whether a line of the range carries a style that draws on its empty cells.
bool styled_line_in(const model::Workbook& book, const model::LineMap& lines, std::uint32_t first, std::uint32_t last) {
  // Starts at the first entry at or after the range and stops past its end, so lines without an
  // entry cost nothing.
  for (auto at = lines.lower_bound(first); at != lines.end() && at->first <= last; ++at)
    if (at->second.style && draws_when_empty(book, *at->second.style)) return true;
  return false;
}

// Whether a position of the range that holds nothing can still draw: the default style, a
// styled row or column, a conditional format or a table over it. Otherwise only the stored
// and spilled cells are visited, so the empty runs of a sparse sheet cost nothing.
bool empty_cells_can_draw(const model::Workbook& book, const model::Sheet& sheet, const core::RangeRef& range) {
  if (draws_when_empty(book, 0)) return true;
  if (styled_line_in(book, sheet.rows, range.start.row, range.end.row) ||
      styled_line_in(book, sheet.cols, range.start.col, range.end.col))
    return true;
  // Areas are normalized before the test because intersect is given corners in start-to-end order
  // everywhere here.
  for (const model::CondFormat& format : sheet.cond_formats)
    for (const core::RangeRef& area : format.ranges)
      if (core::RangeRef::intersect(area.normalized(), range)) return true;
  for (const model::Table& table : sheet.tables)
    if (core::RangeRef::intersect(table.range.normalized(), range)) return true;
  return false;
}

// Builds the draw list of a block: one record per merge first, then the cells outside every merge,
// row by row. The passes in draw_block follow this order, so within a pass merges are drawn
// beneath later cells.
std::vector<CellRecord> block_records(const model::Workbook& book, std::size_t sheet_index, const PageBlock& block,
                                      std::span<const core::RangeRef> merges) {
  const model::Sheet& sheet = *block.sheet;
  CondFormatCache cache;
  std::vector<CellRecord> records;
  for (const core::RangeRef& merge : merges) {
    // A merge takes its look from its top left cell, even when that cell lies outside this block.
    CellRecord record = make_record(book, sheet_index, sheet, merge.start.row, merge.start.col, cache);
    record.merge = merge;
    records.push_back(std::move(record));
  }
  const core::RangeRef range{{block.first_row, block.first_col}, {block.last_row, block.last_col}};
  // Widened to 64 bits before adding and multiplying, so large blocks cannot wrap to a small
  // count. Rows 0-9 by columns 0-3 give 10 * 4 = 40.
  const std::uint64_t cells = (std::uint64_t{block.last_row} - block.first_row + 1) *
                              (std::uint64_t{block.last_col} - block.first_col + 1);
  auto add = [&](std::uint32_t row, std::uint32_t col) {
    // Cells under a merge are skipped, since the merge already has its record; a second one would
    // draw the cell's own content inside the merged area.
    if (!in_merge(merges, row, col)) records.push_back(make_record(book, sheet_index, sheet, row, col, cache));
  };
  if (cells >= kWalkStoredFrom || !empty_cells_can_draw(book, sheet, range)) {
    // Only what is stored or spilled there can show.
    std::vector<core::CellRef> positions;
    for (const model::CellEntry& entry : sheet.cells.iter_range(range)) positions.push_back({entry.row, entry.col});
    for (const auto& [at, value] : sheet.spilled_values) {
      if (at.row >= range.start.row && at.row <= range.end.row && at.col >= range.start.col && at.col <= range.end.col)
        positions.push_back(at);
    }
    // Stored and spilled cells come from two containers, so one position can appear twice. Sorting
    // brings equal positions together, which unique needs, and also restores row order.
    std::ranges::sort(positions, [](core::CellRef a, core::CellRef b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    positions.erase(std::unique(positions.begin(), positions.end(),
                                [](core::CellRef a, core::CellRef b) { return a.row == b.row && a.col == b.col; }),
                    positions.end());
    for (core::CellRef at : positions) add(at.row, at.col);
  } else {
    for (std::uint32_t r = block.first_row; r <= block.last_row; ++r) {
      for (std::uint32_t c = block.first_col; c <= block.last_col; ++c) add(r, c);
    }
  }
  return records;
}

// Gives the page position of a grid line, which may lie outside the block, as for a merge reaching
// over its edge. The block's edges must already be filled.
float edge_at(const PageBlock& block, std::uint64_t line, bool rows) {
  const std::uint32_t first = rows ? block.first_row : block.first_col;
  const std::vector<float>& edges = rows ? block.row_edges : block.col_edges;
  if (line >= first && line - first < edges.size()) return edges[line - first];
  const model::Sheet& sheet = *block.sheet;
  const auto offset = [&](std::uint64_t at) {
    // The line can be one past the largest 32-bit index, because callers ask for the edge after an
    // inclusive end; it is capped rather than wrapped to 0.
    const auto capped = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, std::numeric_limits<std::uint32_t>::max()));
    return rows ? sheet.row_offset(capped) : sheet.col_offset(capped);
  };
  // The distance from the block's first line is converted to points and added to its first edge,
  // so outside lines continue on the same scale.
  return edges.front() + static_cast<float>(offset(line) - offset(first)) * block.pt_per_px;
}

// Where the printed content starts on the page, after margins and centring. Headings are placed
// from here, while cells use the block's edges.
struct PageSpot {
  const page::PrintLayout* layout;
  float content_left, content_top;
};

// Labels the columns and rows of one block. The caller asks for column headings only on the top
// blocks and row headings only on the left ones, so each label appears once per page.
void draw_headings(pdf::PdfPage& page, const PageBlock& block, const PageSpot& spot, bool column_headings,
                   bool row_headings) {
  const page::PrintLayout& layout = *spot.layout;
  const float size = 9 * std::max(layout.scale, 0.1f);
  const float outline = grid_width(layout.scale);
  const auto cell = [&](float x, float y, float w, float h, const std::string& text) {
    // Lines without width or height, such as hidden ones, get no heading; written this way the
    // test also rejects NaN.
    if (!(w > 0) || !(h > 0)) return;
    pdf::fill_rect(page, x, y, w, h, kHeadingFill);
    pdf::stroke_rect(page, x, y, w, h, outline, kHeadingLine);
    const float width = pdf::text_width(0, size, text);
    // Letters wider than a narrow column are cut at its edges, not printed over its neighbours'.
    pdf::save_state(page);
    pdf::clip_rect(page, x, y, w, h);
    // Centres the text across the box. Since y grows downwards, adding 0.35 of the font size puts
    // the baseline below the middle, so the letters look centred.
    pdf::draw_text(page, x + (w - width) / 2, y + h / 2 + 0.35f * size, size, 0, kHeadingText, text);
    pdf::restore_state(page);
  };
  if (column_headings) {
    const float h = layout.heading_height * block.pt_per_px;
    for (std::uint32_t c = block.first_col; c <= block.last_col; ++c) {
      const float x = block.col_edges[c - block.first_col];
      cell(x, spot.content_top, block.col_edges[c - block.first_col + 1] - x, h, core::column_letters(c));
    }
  }
  if (row_headings) {
    const float w = layout.heading_width * block.pt_per_px;
    for (std::uint32_t r = block.first_row; r <= block.last_row; ++r) {
      const float y = block.row_edges[r - block.first_row];
      // Row indexes start at 0 and labels at 1; the addition is done in 64 bits so it cannot wrap.
      cell(spot.content_left, y, w, block.row_edges[r - block.first_row + 1] - y, std::to_string(std::uint64_t{r} + 1));
    }
  }
}

// Draws a block in separate passes: gridlines, fills and data bars, borders, then contents.
// Merging the passes would let a cell's fill cover the border or overflowing text of the cell
// before it. Everything is clipped to the block, and left_out may be null.
void draw_block(pdf::PdfPage& page, const model::Workbook& book, const page::PrintLayout& layout,
                const PageBlock& block, PicturesLeftOut* left_out) {
  const float left = block.col_edges.front(), top = block.row_edges.front();
  const float width = block.col_edges.back() - left, height = block.row_edges.back() - top;
  // Must come before save_state, since returning after it would leave the graphics state
  // unbalanced.
  if (!(width > 0) || !(height > 0)) return;
  const model::Sheet& sheet = *block.sheet;
  const core::RangeRef range{{block.first_row, block.first_col}, {block.last_row, block.last_col}};
  std::vector<core::RangeRef> merges;
  // Keeps each merge that touches the block at its full extent. Its rectangle may reach past the
  // block, and the clip cuts it there, so a merge split between pages shows its own part on each.
  for (const core::RangeRef& merge : sheet.merges) {
    if (core::RangeRef::intersect(merge.normalized(), range)) merges.push_back(merge.normalized());
  }
  const std::vector<CellRecord> records = block_records(book, layout.sheet, block, merges);

  pdf::save_state(page);
  pdf::clip_rect(page, left, top, width, height);
  const bool gridlines = layout.settings.gridlines;
  const float grid = grid_width(block.scale);
  if (gridlines) {
    for (float x : block.col_edges) pdf::line(page, x, top, x, top + height, grid, kGridColor);
    for (float y : block.row_edges) pdf::line(page, left, y, left + width, y, grid, kGridColor);
  }
  const auto rect_of = [&](const CellRecord& record) {
    return page_rect_of_range(block, record.merge ? *record.merge : core::RangeRef::single({record.row, record.col}));
  };
  const float px = block.pt_per_px;
  for (const CellRecord& record : records) {
    const Rect r = rect_of(record);
    if (!(r.w > 0) || !(r.h > 0)) continue;
    if (record.fill) pdf::fill_rect(page, r.x, r.y, r.w, r.h, *record.fill);
    if (record.merge && gridlines) {
      // Covers the gridlines the merged cells would show inside the area.
      if (!record.fill) pdf::fill_rect(page, r.x, r.y, r.w, r.h, 0xFFFFFF);
      pdf::stroke_rect(page, r.x, r.y, r.w, r.h, grid, kGridColor);
    }
    if (record.conditional && record.data_bar) {
      // The bar is inset 1.5 pixels on each side, hence 3 in all. With px 0.75, a cell 100 points
      // wide and length 0.5, it is 0.5 * (100 - 2.25) = 48.875 points wide. A tiny cell gives 0,
      // not a negative size.
      const float fraction = std::clamp(record.data_bar->length, 0.0f, 1.0f);
      pdf::fill_rect(page, r.x + 1.5f * px, r.y + 1.5f * px, std::max(0.0f, fraction * (r.w - 3 * px)),
                     std::max(0.0f, r.h - 3 * px), pdf_color(record.data_bar->color));
    }
  }
  for (const CellRecord& record : records) {
    const Rect r = rect_of(record);
    if (!(r.w > 0) || !(r.h > 0)) continue;
    const model::Borders& b = record.style.borders;
    model::BorderLine right = b.right, bottom = b.bottom;
    // The far sides of a merge belong to other cells: the right border is read from its top right
    // cell and the bottom one from its bottom left cell. The other lines come from the merge's own
    // record.
    if (record.merge) {
      right = display::cell_style(book, sheet, record.merge->start.row, record.merge->end.col).borders.right;
      bottom = display::cell_style(book, sheet, record.merge->end.row, record.merge->start.col).borders.bottom;
    }
    draw_border_line(page, book, b.top, r.x, r.y, r.x + r.w, r.y, px);
    draw_border_line(page, book, bottom, r.x, r.y + r.h, r.x + r.w, r.y + r.h, px);
    draw_border_line(page, book, b.left, r.x, r.y, r.x, r.y + r.h, px);
    draw_border_line(page, book, right, r.x + r.w, r.y, r.x + r.w, r.y + r.h, px);
    draw_border_line(page, book, b.diag_down, r.x, r.y, r.x + r.w, r.y + r.h, px);
    draw_border_line(page, book, b.diag_up, r.x, r.y + r.h, r.x + r.w, r.y, px);
  }
  // Points at the block and the local merges, so it is usable only within this call.
  const CellTextContext text_context{&book, &block, merges, print_digit_scale(book, block)};
  for (const CellRecord& record : records) {
    const Rect r = rect_of(record);
    if (!(r.w > 0) || !(r.h > 0)) continue;
    // A null picture falls through to the cell's text, and so does one too narrow to draw. Any
    // other outcome replaces the text.
    if (auto picture = sheet.cell_pictures.find({record.row, record.col}); picture != sheet.cell_pictures.end()) {
      if (picture->second) {
        const CellPictureDrawn drawn = draw_cell_picture(page, *picture->second, r, px);
        // Packs the position into one key: bit 63 marks it, the row starts at bit 20 and the
        // column fills the low bits. Row 2, column 3 gives bit 63 plus 2,097,152 + 3. Columns must
        // stay below 2^20 or they would run into the row.
        if (drawn == CellPictureDrawn::LeftOut && left_out != nullptr)
          left_out->emplace(layout.sheet, (std::uint64_t{1} << 63) | (std::uint64_t{record.row} << 20) | record.col);
        if (drawn != CellPictureDrawn::TooNarrow) continue;
      }
    }
    if (record.icon) {
      draw_cf_icon(page, *record.icon, r, px);
      // The shift is limited to the cell's width, so the text area left beside the icon can shrink
      // to zero but never below.
      const float shift = std::min(kCfIconTextShift * px, r.w);
      draw_cell_text(page, text_context, record, Rect{r.x + shift, r.y, r.w - shift, r.h});
      continue;
    }
    draw_cell_text(page, text_context, record, r);
  }
  pdf::restore_state(page);
}

}  // namespace

// Unpacks the 0xRRGGBB fallback into bytes, so 0x336699 becomes 0x33, 0x66, 0x99, and hands it to
// resolve_color as the automatic colour. The result is in the PDF layer's own form, not 0xRRGGBB.
std::uint32_t pdf_color_of(const model::Workbook& book, const model::Color& color, std::uint32_t automatic_rrggbb) {
  const model::Rgb8 automatic{static_cast<std::uint8_t>(automatic_rrggbb >> 16),
                              static_cast<std::uint8_t>(automatic_rrggbb >> 8),
                              static_cast<std::uint8_t>(automatic_rrggbb)};
  return pdf_color(resolve_color(book.theme, color, automatic));
}

// Draws the icon inside a square of kCfIconSide pixels, inset from the cell's left edge and
// centred on its height. Nothing here clips it to the cell; draw_block's clip covers only the
// whole block.
void draw_cf_icon(pdf::PdfPage& page, const CfIcon& icon, Rect cell, float pt_per_px) {
  using Shape = CfIconLook::Shape;
  const CfIconLook look = cf_icon_look(icon);
  const std::uint32_t color = pdf_color(look.color);
  const float side = kCfIconSide * pt_per_px, h = side / 2;
  const float cx = cell.x + kCfIconInset * pt_per_px + h, cy = cell.y + cell.h / 2;
  const auto triangle = [&](pdf::Point a, pdf::Point b, pdf::Point c) {
    const pdf::Point points[] = {a, b, c};
    pdf::polygon(page, points, color, std::nullopt);
  };
  switch (look.shape) {
    // The tip is half a side from the centre and the base a tenth of that beyond it, on the other
    // side.
    case Shape::ArrowUp: triangle({cx, cy - h}, {cx - h, cy + 0.1f * h}, {cx + h, cy + 0.1f * h}); return;
    case Shape::ArrowDown: triangle({cx, cy + h}, {cx - h, cy - 0.1f * h}, {cx + h, cy - 0.1f * h}); return;
    case Shape::ArrowSide: triangle({cx + h, cy}, {cx - 0.1f * h, cy - h}, {cx - 0.1f * h, cy + h}); return;
    case Shape::Level: {
      const float inner = std::max(side - 4 * pt_per_px, 0.0f);
      // The radius gives up half the stroke width, so the outer edge of the ring stays within the
      // square.
      pdf::circle(page, cx, cy, std::max(h - 0.5f * pt_per_px, 0.0f), std::nullopt, pdf::Stroke{color, pt_per_px});
      const float height = look.level * inner;
      if (height > 0) {
        // The filling rises from the bottom: its lower edge stays 2 pixels above the square's
        // base, while the top moves up with the level. A level of 0.5 fills half the inner height.
        pdf::fill_rect(page, cx - h + 2 * pt_per_px, cy + h - 2 * pt_per_px - height, inner, height,
                       pdf_color(kCfIconLevelFill));
      }
      return;
    }
    case Shape::Dot: pdf::circle(page, cx, cy, std::max(h - 0.5f * pt_per_px, 0.0f), color, std::nullopt); return;
  }
}

// Ranges are inclusive, so the far edges are those of the next line. The addition is widened
// because the last 32-bit index plus one would wrap to 0. Corners must be in order, or the width
// or height turns negative.
Rect page_rect_of_range(const PageBlock& block, core::RangeRef range) {
  const float x0 = edge_at(block, range.start.col, false);
  const float x1 = edge_at(block, std::uint64_t{range.end.col} + 1, false);
  const float y0 = edge_at(block, range.start.row, true);
  const float y1 = edge_at(block, std::uint64_t{range.end.row} + 1, true);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Base width is the size of one sheet pixel in points, so borders and dashes shrink and grow with
// the print scale. Styles without a case of their own become a solid line one pixel wide.
void draw_border_line(pdf::PdfPage& page, const model::Workbook& book, const model::BorderLine& line, float x1,
                      float y1, float x2, float y2, float base_width) {
  using S = model::BorderStyle;
  if (line.style == S::None) return;
  const std::uint32_t color = pdf_color_of(book, line.color, 0x000000);
  const float w = base_width;
  // Dash lengths have a floor of their own, so patterns do not collapse to nothing at very small
  // scales.
  const float u = std::max(w, 0.2f);
  const auto clamp = [](float v) { return std::min(6.0f, std::max(0.25f, v)); };
  if (line.style == S::Double) {
    const float width = std::max(0.2f, 0.75f * w);
    const bool horizontal = std::fabs(y1 - y2) < 0.001f;
    // The two strokes of a double line lie one base width to either side of the edge: above and
    // below for a horizontal line, left and right for others. At 0.75 each is 0.5625 wide and 0.75
    // from the edge.
    const float dx = horizontal ? 0 : w, dy = horizontal ? w : 0;
    pdf::dashed_line(page, x1 - dx, y1 - dy, x2 - dx, y2 - dy, width, color, {});
    pdf::dashed_line(page, x1 + dx, y1 + dy, x2 + dx, y2 + dy, width, color, {});
    return;
  }
  std::vector<float> dashes;
  // Widths are held between 0.25 and 6 points. With a base of 0.75, thin lines are 0.75, medium
  // 1.5 and thick 2.25.
  float width = clamp(w);
  switch (line.style) {
    case S::Medium: width = clamp(2 * w); break;
    case S::Thick: width = clamp(3 * w); break;
    case S::Dashed: dashes = {4 * u, 2 * u}; break;
    case S::Dotted: dashes = {u, u}; break;
    case S::Hair: dashes = {0.75f * u, 0.75f * u}; break;
    case S::MediumDashed: width = clamp(2 * w); dashes = {4 * u, 2 * u}; break;
    case S::DashDot: dashes = {4 * u, 1.5f * u, u, 1.5f * u}; break;
    case S::MediumDashDot: width = clamp(2 * w); dashes = {4 * u, 1.5f * u, u, 1.5f * u}; break;
    case S::DashDotDot: dashes = {4 * u, 1.5f * u, u, 1.5f * u, u, 1.5f * u}; break;
    case S::MediumDashDotDot: width = clamp(2 * w); dashes = {4 * u, 1.5f * u, u, 1.5f * u, u, 1.5f * u}; break;
    case S::SlantDashDot: width = clamp(2 * w); dashes = {4 * u, 1.5f * u, u, 1.5f * u}; break;
    default: break;
  }
  pdf::dashed_line(page, x1, y1, x2, y2, width, color, dashes);
}

// Renders pages in layout order and passes each to done by value. Page numbers run on across
// layouts rather than restarting per sheet. An empty stopped function means the run is not
// interrupted.
void render_each_page(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                      std::string_view file_name, std::string_view path, PicturesLeftOut* left_out,
                      const std::function<void(pdf::PdfPage)>& done, const std::function<bool()>& stopped = {}) {
  // Counted before any page is drawn, because the header and footer of the first page may already
  // need the total.
  std::uint64_t total = 0;
  for (const page::PrintLayout& layout : layouts) total += layout.pages.size();
  const page::HeaderFooterTimes times = page::hf_date_time_text(book);
  std::uint64_t counter = 0;
  for (const page::PrintLayout& layout : layouts) {
    if (layout.sheet >= book.sheets.size()) continue;
    const model::Sheet& sheet = *book.sheets[layout.sheet];
    // Points per sheet pixel: a scale of 0.8 gives 0.6, so a column 100 pixels wide takes 60
    // points.
    const float px = 0.75f * layout.scale;
    for (std::size_t index = 0; index < layout.pages.size(); ++index) {
      // Asked once before each page, so a stop never leaves a half-drawn page; those already
      // passed to done remain.
      if (stopped && stopped()) return;
      const auto [row_band, col_band] = layout.pages[index];
      // Advanced before the band check, so a page skipped there still uses up its number.
      const std::uint64_t number = ++counter;
      if (row_band >= layout.row_bands.size() || col_band >= layout.col_bands.size()) continue;
      const std::vector<page::Band> rows = segments(layout.title_rows, layout.row_bands[row_band]);
      const std::vector<page::Band> cols = segments(layout.title_cols, layout.col_bands[col_band]);
      const auto [ml, mr, mt, mb] = layout.margins;
      const float printable_w = std::max(36.0f, layout.page_width - ml - mr);
      const float printable_h = std::max(36.0f, layout.page_height - mt - mb);
      // Heading sizes are part of the total, so centring moves headings and cells together.
      double col_px = layout.heading_width, row_px = layout.heading_height;
      for (const page::Band& band : cols) col_px += pixel_span(sheet, band, false);
      for (const page::Band& band : rows) row_px += pixel_span(sheet, band, true);
      const float content_w = px * static_cast<float>(col_px), content_h = px * static_cast<float>(row_px);
      // Content wider than the printable area starts at the margin instead of moving left of it.
      // With 500 points printable and 380 of content, the offset is 60.
      const float off_x = layout.settings.center_h ? std::max(0.0f, (printable_w - content_w) / 2) : 0.0f;
      const float off_y = layout.settings.center_v ? std::max(0.0f, (printable_h - content_h) / 2) : 0.0f;
      const PageSpot spot{&layout, ml + off_x, mt + off_y};
      // Each page is built in a document of its own, which must live until done has taken the
      // page, since page refers into it.
      pdf::PdfDocument one;
      pdf::PdfPage& page = pdf::add_page(one, layout.page_width, layout.page_height);
      PageBlock last;
      float y = spot.content_top + px * layout.heading_height;
      // With titles on both axes this gives four blocks: corner, title rows, title columns, then
      // the page's own cells. Each starts where the one before ended, so titles sit directly
      // against the band.
      for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        float x = spot.content_left + px * layout.heading_width;
        float next_y = y;
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
          PageBlock block{rows[ri].first, rows[ri].second, cols[ci].first, cols[ci].second, {}, {}, px,
                          layout.scale, &sheet};
          // Edges are running sums starting at the block's corner, so n columns give n + 1 edges
          // and neighbouring cells share the same value.
          block.col_edges.push_back(x);
          for (std::uint64_t c = block.first_col; c <= block.last_col; ++c)
            block.col_edges.push_back(block.col_edges.back() + px * sheet.col_width(static_cast<std::uint32_t>(c)));
          block.row_edges.push_back(y);
          for (std::uint64_t r = block.first_row; r <= block.last_row; ++r)
            block.row_edges.push_back(block.row_edges.back() + px * sheet.row_height(static_cast<std::uint32_t>(r)));
          draw_block(page, book, layout, block, left_out);
          if (layout.settings.headings) draw_headings(page, block, spot, ri == 0, ci == 0);
          // Both positions must be read before the block is moved into last.
          x = block.col_edges.back();
          next_y = block.row_edges.back();
          last = std::move(block);
        }
        y = next_y;
      }
      // After the loops last holds the bottom right block, the page's own cells without titles, so
      // objects are positioned against those.
      draw_page_objects(page, book, layout.sheet, last, left_out);
      if (layout.settings.headings) {
        // The corner box where the two headings meet belongs to no block. It is filled after the
        // objects and so covers any that reach into it.
        pdf::fill_rect(page, spot.content_left, spot.content_top, layout.heading_width * px,
                       layout.heading_height * px, kHeadingFill);
        pdf::stroke_rect(page, spot.content_left, spot.content_top, layout.heading_width * px,
                         layout.heading_height * px, 0.3f, kHeadingLine);
      }
      page::HeaderFooterContext context{sheet.name, std::string(file_name), std::string(path), times.date_text,
                                        times.time_text, static_cast<std::int64_t>(number), total};
      // The flag marks the first page of this layout, not of the whole document.
      for (const page::HeaderFooterLine& hf : page::hf_place(layout, context, index == 0))
        pdf::draw_text(page, hf.x, hf.y, hf.size, hf.font_index, 0x000000, hf.text);
      done(std::move(page));
    }
  }
}

// Keeps every page in memory and returns the document unserialized. The title falls back to the
// file name when the workbook has none.
pdf::PdfDocument render_pages(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                              std::string_view file_name, std::string_view path, PicturesLeftOut* left_out) {
  pdf::PdfDocument doc;
  doc.title = book.props.title.empty() ? std::string(file_name) : book.props.title;
  doc.author = book.props.author;
  render_each_page(book, layouts, file_name, path, left_out,
                   [&](pdf::PdfPage page) { doc.pages.push_back(std::move(page)); });
  return doc;
}

// Writes each page to the sink as it is finished. A stop still ends with finish, so the result
// describes the pages written up to then.
RenderedPdf render_pages_pdf_to(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                                std::string_view file_name, std::string_view path,
                                const pdf::PdfStreamWriter::Sink& sink, const std::function<bool()>& stopped) {
  RenderedPdf out;
  pdf::PdfStreamWriter writer(sink);
  render_each_page(
      book, layouts, file_name, path, &out.pictures_left_out,
      [&](pdf::PdfPage page) {
        // Read before the move, as the page is given away on the next line.
        out.missing_characters += page.missing_characters;
        writer.add_page(std::move(page));
      },
      stopped);
  out.pages = writer.pages();
  out.size = writer.finish(book.props.title.empty() ? file_name : std::string_view(book.props.title), book.props.author);
  return out;
}

// The sink appends to a local string, which is moved into the result only after the writer has
// finished and sends no more pieces.
RenderedPdf render_pages_pdf(const model::Workbook& book, std::span<const page::PrintLayout> layouts,
                             std::string_view file_name, std::string_view path) {
  std::string bytes;
  RenderedPdf out = render_pages_pdf_to(book, layouts, file_name, path, [&](std::string_view piece) { bytes += piece; });
  out.bytes = std::move(bytes);
  return out;
}

}  // namespace tabulon::engine::print
