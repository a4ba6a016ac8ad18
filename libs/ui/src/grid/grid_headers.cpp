// Row and column headers with their selection highlights, the corner box and the freeze
// handles. A line shared by two panes with the same edge is drawn once.
#include <algorithm>
#include <set>
#include <string>

#include "grid/grid_state.hpp"
#include "paint/ui_palette.hpp"

namespace tabulon::ui::grid {
namespace {

// Both greys are fixed; every other colour in this file comes from the current palette.
constexpr ImU32 kCornerTriangle = paint::rgb(190, 190, 190);
constexpr ImU32 kFreezeHandle = paint::rgb(150, 150, 150);

// Picks one of three looks for a header: plain, selected or fully selected. `whole` is only ever
// set together with `any`.
struct Selected {
  bool any = false;
  bool whole = false;  // some range holding the line spans the other axis entirely
};

// Range ends are inclusive. The loop doesn't stop at the first hit, because a later range may be
// the one that sets `whole`: with C2:C5 and then all of column C selected, the first gives `any`
// and the second `whole`. Two ranges that only together cover every row don't count as whole.
Selected column_selected(const std::vector<core::RangeRef>& ranges, std::uint32_t col) {
  Selected s;
  for (const core::RangeRef& r : ranges) {
    if (col < r.start.col || col > r.end.col) continue;
    s.any = true;
    if (r.start.row == 0 && r.end.row == core::kLastRow) s.whole = true;
  }
  return s;
}

// The same test with the axes swapped; the last zero-based column is kMaxCols - 1.
Selected row_selected(const std::vector<core::RangeRef>& ranges, std::uint32_t row) {
  Selected s;
  for (const core::RangeRef& r : ranges) {
    if (row < r.start.row || row > r.end.row) continue;
    s.any = true;
    if (r.start.col == 0 && r.end.col == core::kMaxCols - 1) s.whole = true;
  }
  return s;
}

}  // namespace

// The size follows the zoom between two limits. Scale 0.8 gives 11.5; scale 0.5 gives 0.625,
// raised to 0.75, so 8.625; from about scale 1.12 on the result stays at 16.
float header_font_size(float scale) { return std::min(16.0f, std::max(0.75f, scale / 0.8f) * 11.5f); }

void paint_headers(paint::Painter& painter, const GridGeometry& g, const std::vector<Pane>& panes,
                   const std::vector<core::RangeRef>& selection) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  const RectF& cells = g.cells;
  // The headers lie outside `g.cells`, so their origin is found by stepping back from its top left
  // corner.
  const float ox = cells.left - g.row_header_width;
  const float oy = cells.top - g.col_header_height;
  const float font = header_font_size(g.scale);

  // Both strips are filled to the end of the area first, so the part past the last column or row
  // has a background too.
  painter.fill_rect(RectF{cells.left, oy, g.area.right, cells.top}, palette.header_fill);
  painter.fill_rect(RectF{ox, cells.top, cells.left, g.area.bottom}, palette.header_fill);

  // The key is the line's index with its pane's truncated left or top edge. Panes stacked above
  // each other share a left edge, so the second one skips the column; the same column in a pane
  // with another left edge is drawn again under that pane's clip.
  std::set<std::pair<std::uint32_t, int>> drawn_cols, drawn_rows;
  for (const Pane& pane : panes) {
    if (pane.first_col <= pane.last_col) {
      paint::Painter band = painter.clipped(RectF{pane.clip.left, oy, pane.clip.right, cells.top});
      for (std::uint32_t col = pane.first_col; col <= pane.last_col; ++col) {
        if (!drawn_cols.emplace(col, static_cast<int>(pane.clip.left)).second) continue;
        const float width = static_cast<float>(g.col_size(col)) * g.scale;
        // A column without width would otherwise still draw its rule, on top of its neighbour's.
        if (width <= 0.0f) continue;
        const float x0 = g.col_x(col), x1 = x0 + width;
        const Selected s = column_selected(selection, col);
        if (s.any) {
          band.fill_rect(RectF{x0, oy, x1, cells.top}, s.whole ? palette.header_full_fill : palette.header_selected_fill);
          band.line(ImVec2(x0, cells.top - 1.0f), ImVec2(x1, cells.top - 1.0f), palette.accent, 2.0f);
        }
        // Drawn after the highlight, which would cover it.
        band.line(ImVec2(x1 - 0.5f, oy + 3.0f), ImVec2(x1 - 0.5f, cells.top), palette.header_rule, 1.0f);
        // A narrow column's letters are cut at its edges rather than drawn over its neighbours'.
        band.clipped(RectF{x0, oy, x1, cells.top})
            .text_centered(ImVec2((x0 + x1) * 0.5f, (oy + cells.top) * 0.5f), core::column_letters(col), "ui", font,
                           s.any ? palette.header_text_selected : palette.header_text);
      }
    }
    if (pane.first_row <= pane.last_row) {
      paint::Painter band = painter.clipped(RectF{ox, pane.clip.top, cells.left, pane.clip.bottom});
      for (std::uint32_t row = pane.first_row; row <= pane.last_row; ++row) {
        if (!drawn_rows.emplace(row, static_cast<int>(pane.clip.top)).second) continue;
        const float height = static_cast<float>(g.row_size(row)) * g.scale;
        if (height <= 0.0f) continue;
        const float y0 = g.row_y(row), y1 = y0 + height;
        const Selected s = row_selected(selection, row);
        if (s.any) {
          band.fill_rect(RectF{ox, y0, cells.left, y1}, s.whole ? palette.header_full_fill : palette.header_selected_fill);
          band.line(ImVec2(cells.left - 1.0f, y0), ImVec2(cells.left - 1.0f, y1), palette.accent, 2.0f);
        }
        band.line(ImVec2(ox + 3.0f, y1 - 0.5f), ImVec2(cells.left, y1 - 0.5f), palette.header_rule, 1.0f);
        // Row indices count from zero, so row 0 is labelled "1".
        band.clipped(RectF{ox, y0, cells.left, y1})
            .text_centered(ImVec2((ox + cells.left) * 0.5f, (y0 + y1) * 0.5f), std::to_string(row + 1), "ui", font,
                           s.any ? palette.header_text_selected : palette.header_text);
      }
    }
  }

  // The corner comes after the bands, and the two long rules after the corner, so that they run
  // unbroken across it and over the accent lines.
  painter.fill_rect(RectF{ox, oy, cells.left, cells.top}, palette.header_fill);
  painter.fill_triangle(ImVec2(cells.left - 3.0f, oy + 5.0f), ImVec2(cells.left - 3.0f, cells.top - 3.0f),
                        ImVec2(ox + 7.0f, cells.top - 3.0f), kCornerTriangle);
  painter.line(ImVec2(ox, cells.top - 0.5f), ImVec2(g.area.right, cells.top - 0.5f), palette.header_rule, 1.0f);
  painter.line(ImVec2(cells.left - 0.5f, oy), ImVec2(cells.left - 0.5f, g.area.bottom), palette.header_rule, 1.0f);

  // The freeze handles, drawn also without frozen panes: where a freeze drag starts.
  const float fx = cells.left + g.frozen_width;
  // With nothing frozen, both offsets are zero and the handles sit where the headers meet the
  // cells.
  const float fy = cells.top + g.frozen_height;
  // Three units wide, centred on the freeze edge and covering the first 40% of the header: 8 units
  // of a header 20 high.
  painter.fill_rect(RectF{fx - 1.5f, oy, fx + 1.5f, oy + 0.4f * g.col_header_height}, kFreezeHandle, 1.0f);
  painter.fill_rect(RectF{ox, fy - 1.5f, ox + 0.4f * g.row_header_width, fy + 1.5f}, kFreezeHandle, 1.0f);
}

}  // namespace tabulon::ui::grid
