// The cells of one pane, in passes that paint over each other: gridlines; fills (a merged
// area once, by its first visible cell); pictures, data bars, icons, checkboxes and text;
// borders and note markers; filter buttons. Only visible rows and columns are visited.
#include <algorithm>
#include <cmath>

#include "cells/cell_paint.hpp"
#include "cells/pictures.hpp"
#include "cells/sparklines.hpp"
#include "grid/collect_lists.hpp"

namespace tabulon::ui::cells {
namespace {

constexpr ImU32 kWhite = paint::rgb(255, 255, 255);
constexpr ImU32 kNoteMark = paint::rgb(208, 46, 46);
constexpr ImU32 kThreadMark = paint::rgb(136, 85, 200);
constexpr ImU32 kCheckOn = paint::rgb(16, 124, 65);
constexpr ImU32 kCheckOff = paint::rgb(110, 110, 110);

// A hidden row or column is one whose size in the geometry is zero; the passes below skip it by
// this test.
bool visible_row(const grid::GridGeometry& g, std::uint32_t row) { return g.row_size(row) > 0; }
bool visible_col(const grid::GridGeometry& g, std::uint32_t col) { return g.col_size(col) > 0; }

// Each gridline is one point-wide column (or row) of the gridline colour, the one just before
// floor(x), so that a cell's left edge and the column before it meet on whole pixels.
// Drawn as a filled rectangle, since a toolkit line on whole coordinates is shifted half a
// pixel and smeared over two columns.
void paint_gridlines(paint::Painter& painter, const CellPaintContext& ctx) {
  const grid::GridGeometry& g = ctx.geometry;
  const grid::Pane& p = ctx.pane;
  const float top = g.row_y(p.first_row);
  const float bottom = g.row_y(p.last_row) + static_cast<float>(g.row_size(p.last_row)) * g.scale;
  const float left = g.col_x(p.first_col);
  const float right = g.col_x(p.last_col) + static_cast<float>(g.col_size(p.last_col)) * g.scale;
  // The loop runs one step past the last column to close the pane's right edge: columns 2 to 4
  // give lines before 2, 3 and 4 and one at the end of 4. A hidden column is skipped, since its
  // line would fall on the next one's.
  for (std::uint32_t col = p.first_col; col <= p.last_col + 1; ++col) {
    if (col <= p.last_col && !visible_col(g, col)) continue;
    const float x = col <= p.last_col ? std::floor(g.col_x(col)) : std::floor(right);
    // With a column edge at 100.6 the line fills 99 to 100. It starts one point above the top so
    // that it meets the first horizontal line in the corner.
    painter.fill_rect(grid::RectF{x - 1.0f, std::floor(top) - 1.0f, x, std::floor(bottom)}, ctx.palette.gridline);
  }
  for (std::uint32_t row = p.first_row; row <= p.last_row + 1; ++row) {
    if (row <= p.last_row && !visible_row(g, row)) continue;
    const float y = row <= p.last_row ? std::floor(g.row_y(row)) : std::floor(bottom);
    painter.fill_rect(grid::RectF{std::floor(left) - 1.0f, y - 1.0f, std::floor(right), y}, ctx.palette.gridline);
  }
}

void paint_checkbox(paint::Painter& painter, const grid::RectF& rect, bool checked, float s) {
  // The box grows with the scale only within limits: 13.2 points at scale 1, 24 instead of 26.4 at
  // scale 2, and 8 instead of 6.6 at scale 0.5.
  const float side = std::clamp(11.0f * 1.2f * s, 8.0f, 24.0f);
  const float cx = (rect.left + rect.right) / 2.0f, cy = (rect.top + rect.bottom) / 2.0f;
  const grid::RectF box{cx - side / 2.0f, cy - side / 2.0f, cx + side / 2.0f, cy + side / 2.0f};
  painter.fill_rect(box, checked ? kCheckOn : kWhite, 2.0f);
  // The outline is inset by half its own thickness, which keeps the one-point stroke inside the
  // filled box.
  painter.stroke_rect(grid::RectF{box.left + 0.5f, box.top + 0.5f, box.right - 0.5f, box.bottom - 0.5f},
                      checked ? kCheckOn : kCheckOff, 1.0f, 2.0f);
  if (!checked) return;
  // The check mark: two strokes in the box inset by 1.5.
  const float in = 1.5f, w = box.width() - 2 * in, h = box.height() - 2 * in;
  const ImVec2 a(box.left + in + 0.2f * w, box.top + in + 0.55f * h), b(box.left + in + 0.42f * w, box.top + in + 0.75f * h),
      c(box.left + in + 0.8f * w, box.top + in + 0.28f * h);
  painter.line(a, b, kWhite, std::max(1.5f, side / 8.0f));
  painter.line(b, c, kWhite, std::max(1.5f, side / 8.0f));
}

// Filter buttons of the sheet's filter and of tables' header rows that fall into the pane.
void paint_filter_buttons(paint::Painter& painter, const CellPaintContext& ctx) {
  const grid::GridGeometry& g = ctx.geometry;
  const grid::Pane& p = ctx.pane;
  const float s = g.scale;
  // Below 100 percent the reach grows as the zoom shrinks: 16.67 at 100, 33.33 at 50. Above 100 it
  // stays at 16.67, and the floor of 0.1 keeps a zoom of zero from dividing by zero.
  const float reach = 16.666666f / std::min(1.0f, std::max(0.1f, static_cast<float>(ctx.sheet.zoom) / 100.0f));
  const float room = std::max(reach * s - 2.0f * s, 0.0f);
  const auto button = [&](std::uint32_t row, std::uint32_t col, bool active) {
    // The loops below clip columns to the pane but not the header row, which may be scrolled out
    // of it.
    if (row < p.first_row || row > p.last_row || col < p.first_col || col > p.last_col) return;
    if (!visible_row(g, row) || !visible_col(g, col)) return;
    const grid::RectF cell = g.cell_rect(row, col);
    // The size follows the cell's height but yields to `room`: at scale 1 and zoom 100 a cell 20
    // points high asks for 16 and gets 14.67.
    const float side = std::min(std::clamp(cell.height() - 4.0f, 10.0f, 18.0f), room);
    const float right = cell.right - 2.0f * s, bottom = cell.bottom - 2.0f * s;
    const grid::RectF box{right - side, bottom - side, right, bottom};
    painter.fill_rect(box, ctx.palette.button_fill, 2.0f);
    painter.stroke_rect(grid::RectF{box.left + 0.5f, box.top + 0.5f, box.right - 0.5f, box.bottom - 0.5f},
                        ctx.palette.button_stroke, 1.0f, 2.0f);
    // The drop-down glyph; an active filter adds a bar under it.
    const float in = 1.5f, w = side - 2 * in, cx = (box.left + box.right) / 2.0f, cy = (box.top + box.bottom) / 2.0f;
    painter.fill_triangle({cx - 0.3f * w, cy - 0.15f * w}, {cx + 0.3f * w, cy - 0.15f * w}, {cx, cy + 0.2f * w},
                          ctx.palette.text_muted);
    if (active) painter.fill_rect(grid::RectF{cx - 0.3f * w, cy + 0.28f * w, cx + 0.3f * w, cy + 0.36f * w},
                                  ctx.palette.text_muted);
  };
  if (const auto& filter = ctx.sheet.autofilter) {
    const core::RangeRef r = filter->range.normalized();
    for (std::uint32_t col = std::max(r.start.col, p.first_col); col <= std::min(r.end.col, p.last_col); ++col) {
      // A criterion's `first` counts from the filter's first column, so 2 in a filter that starts
      // at column 3 marks column 5 as active.
      const bool active = std::any_of(filter->criteria.begin(), filter->criteria.end(),
                                      [&](const model::ColumnCriterion& c) { return c.first + r.start.col == col; });
      button(r.start.row, col, active);
    }
  }
  for (const model::Table& t : ctx.sheet.tables) {
    // A table needs both its header row and its filter button switched on. Its buttons are passed
    // as inactive, so they carry no bar.
    if (!t.header_row || !t.filter_button) continue;
    const core::RangeRef r = t.range.normalized();
    for (std::uint32_t col = std::max(r.start.col, p.first_col); col <= std::min(r.end.col, p.last_col); ++col)
      button(r.start.row, col, false);
  }
}

}  // namespace

// Must run before `grid_paint_cells`, which takes its merged areas from `ctx.merges` alone; with
// the list empty, the cells of an area would be painted one by one.
void collect_pane_merges(CellPaintContext& ctx) {
  const grid::Pane& p = ctx.pane;
  std::vector<core::RangeRef> normalized;
  normalized.reserve(ctx.sheet.merges.size());
  for (const core::RangeRef& m : ctx.sheet.merges) normalized.push_back(m.normalized());
  // The column numbers are unsigned, so the subtraction is guarded against wrapping: a pane from
  // column 30 looks back to 10, one from column 5 to 0.
  const std::uint32_t first_col = p.first_col > kOverflowReach ? p.first_col - kOverflowReach : 0;
  const std::uint32_t last_col = std::min(p.last_col + kOverflowReach, core::kMaxCols - 1);
  ctx.merges = collect_intersecting_ranges(normalized, core::RangeRef{{p.first_row, first_col}, {p.last_row, last_col}});
}

void grid_paint_cells(paint::Painter& painter, const CellPaintContext& ctx) {
  const grid::GridGeometry& g = ctx.geometry;
  const grid::Pane& p = ctx.pane;
  // An empty pane has no first or last cell to measure, so nothing may be read from the geometry
  // for it.
  if (p.first_row > p.last_row || p.first_col > p.last_col) return;
  if (ctx.sheet.show_gridlines) paint_gridlines(painter, ctx);

  // Pass 2: records and fills.
  std::vector<std::uint32_t> cols;
  for (std::uint32_t col = p.first_col; col <= p.last_col; ++col)
    if (visible_col(g, col)) cols.push_back(col);
  std::vector<CellRecord> records;
  for (std::uint32_t row = p.first_row; row <= p.last_row; ++row) {
    if (!visible_row(g, row)) continue;
    for (const std::uint32_t col : cols) {
      const auto merge = std::find_if(ctx.merges.begin(), ctx.merges.end(),
                                      [&](const core::RangeRef& m) { return m.contains({row, col}); });
      CellRecord rec;
      if (merge != ctx.merges.end()) {
        // The first visible cell of the area paints it all.
        if (row != std::max(p.first_row, merge->start.row) || col != std::max(p.first_col, merge->start.col)) continue;
        rec.merged = true;
        rec.merge = *merge;
        // The record names the area's own top-left cell even when that is scrolled out. For rows 2
        // to 5 in a pane from row 4, the loop meets the area at row 4 but reads value and style
        // from row 2.
        rec.row = merge->start.row;
        rec.col = merge->start.col;
        rec.rect = g.range_rect(*merge);
      } else {
        rec.row = row;
        rec.col = col;
        rec.rect = g.cell_rect(row, col);
      }
      rec.visual = cell_visual(ctx.workbook, ctx.sheet_index, ctx.sheet, rec.row, rec.col, ctx.cf);
      if (rec.visual.has_fill) {
        painter.fill_rect(rec.rect, rec.visual.fill);
      } else if (rec.merged) {
        const grid::RectF& r = rec.rect;
        // The gridlines were drawn without regard to merges, so an area with no fill of its own is
        // whitened to hide those running through it.
        painter.fill_rect(grid::RectF{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, kWhite);
      }
      // The records are kept so that contents and borders are painted after all the fills;
      // otherwise the next cell's fill would cover text that overflows into it.
      records.push_back(std::move(rec));
    }
  }

  // Pass 3: contents. A cell picture takes the whole cell.
  const float digit_scale = cell_digit_scale(ctx);
  for (const CellRecord& rec : records) {
    // Besides the text, the picture also replaces the data bar, icon and checkbox; borders and
    // note markers are still drawn in the next pass.
    if (const auto picture = ctx.sheet.cell_pictures.find({rec.row, rec.col}); picture != ctx.sheet.cell_pictures.end()) {
      cell_picture_texture(painter, rec.rect, picture->second);
      continue;
    }
    const core::Value value = ctx.sheet.value_at(rec.row, rec.col);
    float text_left = rec.rect.left;
    const std::optional<engine::CondFormatResult>& outcome = rec.visual.outcome;
    // The bar is painted first so that the icon and the text lie over it.
    if (outcome && outcome->data_bar) paint_data_bar(painter, rec.rect, *outcome->data_bar);
    if (outcome && outcome->icon) {
      paint_cf_icon(painter, rec.rect, *outcome->icon, g.scale);
      text_left += engine::kCfIconTextShift * g.scale;
    }
    // An empty cell with this format gets a box too, while a number or text falls through and is
    // painted as text. The test for hidden values comes later, so it does not hide a checkbox.
    if (rec.visual.style.number_format() == "checkbox" && (value.is_empty() || value.is_bool())) {
      paint_checkbox(painter, rec.rect, value.as_bool(), g.scale);
      continue;
    }
    // Hiding the value drops the text alone; the bar and icon are already painted.
    if ((outcome && outcome->hide_value) || value.is_empty()) continue;
    paint_cell_text(painter, ctx, rec, value, text_left, digit_scale);
  }

  // Pass 4: borders, then note markers.
  for (const CellRecord& rec : records) {
    // Borders wait for this pass because a neighbour's fill or overflowing text would cover half
    // of a line on the shared edge.
    paint_record_borders(painter, ctx, rec);
    // The lookup uses the record's cell, so a merged area shows a marker only for a note on its
    // top-left cell.
    const auto note = ctx.sheet.comments.find({rec.row, rec.col});
    if (note == ctx.sheet.comments.end()) continue;
    // The marker stops shrinking at scale 0.7: its legs are 6 points at scale 1 and 4.2 at scale
    // 0.5.
    const float k = std::max(g.scale, 0.7f) * 6.0f;
    const grid::RectF& r = rec.rect;
    painter.fill_triangle({r.right, r.top}, {r.right, r.top + k}, {r.right - k, r.top},
                          note->second.threaded ? kThreadMark : kNoteMark);
  }
  paint_sparklines(painter, ctx);
  // The filter buttons come last so that text, borders and sparklines in the same cell do not
  // cover them.
  paint_filter_buttons(painter, ctx);
}

}  // namespace tabulon::ui::cells
