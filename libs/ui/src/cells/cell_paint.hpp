// Painting the cells of one pane: gridlines, fills, conditional-format bars and icons, the
// display text, borders and note markers; then the overlays over them (selection shading and
// outline, active-cell frame, fill handle). The painter reads the sheet every frame and keeps
// nothing between frames.
//
//   CellPaintContext ctx{workbook, 0, sheet, geometry, palette, &cf, pane};
//   grid_paint_cells(pane_painter, ctx);
//   paint_cell_overlays(cells_painter, ctx, overlay_inputs);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_visual.hpp"
#include "grid/grid_state.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/ui/editing.hpp"

namespace tabulon::ui::cells {

/// Overflowing text reaches at most this many columns past the pane's edges.
inline constexpr std::uint32_t kOverflowReach = 20;

/// What one pane's painting reads.
struct CellPaintContext {
  const model::Workbook& workbook;
  std::size_t sheet_index = 0;
  const model::Sheet& sheet;
  const grid::GridGeometry& geometry;
  const paint::UiPalette& palette;
  engine::CondFormatCache* cf = nullptr;  ///< none: conditional formats left out
  grid::Pane pane;
  /// The sheet's merged ranges (normalized) that meet the pane's rows within the columns
  /// overflowing text may reach.
  std::vector<core::RangeRef> merges;
};

/// One painted cell: a merged area is one record, owned by its top-left cell.
struct CellRecord {
  CellVisual visual;
  std::uint32_t row = 0, col = 0;
  grid::RectF rect;
  bool merged = false;
  core::RangeRef merge{};  ///< the merged area when `merged`
};

/// Fills `ctx.merges` from the sheet for the pane.
void collect_pane_merges(CellPaintContext& ctx);

/// Paints the cells of the pane (gridlines, fills, contents, borders, indicators).
void grid_paint_cells(paint::Painter& painter, const CellPaintContext& ctx);

/// Draws one border line between two points in a line style.
void paint_border_line(paint::Painter& painter, ImVec2 from, ImVec2 to, model::BorderStyle style, ImU32 color);
/// The borders of one record: its own four sides, or a merged area's outer edges from the
/// cells on them; then its diagonals.
void paint_record_borders(paint::Painter& painter, const CellPaintContext& ctx, const CellRecord& record);

/// The scale of cell text advances that makes a digit of the workbook's normal font as wide as
/// the column widths' digit unit; one value for the whole pane.
[[nodiscard]] float cell_digit_scale(const CellPaintContext& ctx);

/// The record's display text, laid out and painted with its decorations; `text_left` is the
/// text's left edge (moved right past an icon), `digit_scale` the pane's `cell_digit_scale`.
void paint_cell_text(paint::Painter& painter, const CellPaintContext& ctx, const CellRecord& record,
                     const core::Value& value, float text_left, float digit_scale);

/// The state the overlays read.
struct OverlayInputs {
  const engine::Selection& selection;
  bool editor_open = false;
  grid::RectF last_range_rect;  ///< as the frame shows it (merged areas included)
  /// The references of the formula being edited, boxed in their colours.
  std::span<const HighlightRef> references = {};
  /// The copied or cut ranges on this sheet while a destination is chosen, outlined by
  /// marching dashes that start `copy_dash_phase` points into their pattern.
  std::span<const core::RangeRef> copied = {};
  float copy_dash_phase = 0.0f;
};

/// Selection shading, outline, active-cell frame and fill handle of one pane; the painter is
/// clipped to the cell area (the outline may reach 4 points past the pane).
void paint_cell_overlays(paint::Painter& painter, const CellPaintContext& ctx, const OverlayInputs& in);

}  // namespace tabulon::ui::cells
