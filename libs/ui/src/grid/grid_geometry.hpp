// Where the rows and columns of one sheet lie on the screen in one frame, and which row or
// column lies under a screen position. Built once per frame; every query is a binary search
// over the lines that carry their own size, plus arithmetic on the default size.
//
//   GridGeometry g = GridGeometry::build(sheet, RectF{0, 0, 800, 600}, 0, 0);
//   float x = g.col_x(3);                       // left edge of column D
//   std::uint32_t row = g.row_at_y(250.0f);     // the row under y = 250
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "paint/rect.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/lines.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/page/paper_layout.hpp"

namespace tabulon::ui::grid {

using paint::RectF;

/// The line offsets of one sheet (rows and columns) and its highest outline levels: built
/// from the sheet's line records in one pass, shared by every frame that shows the same
/// sheet snapshot.
struct SheetLines {
  model::LineOffsets rows;
  model::LineOffsets cols;
  std::uint8_t row_outline_level = 0;  ///< 0 without outline groups, at most 7
  std::uint8_t col_outline_level = 0;
  /// The sheet's used range (`Sheet::used_range`), found once per snapshot: the scroll bars
  /// read it every frame, and finding it walks every band.
  std::optional<core::RangeRef> used;
};

/// Builds the lines of a sheet (walks its row and column records once).
[[nodiscard]] std::shared_ptr<const SheetLines> build_sheet_lines(const model::Sheet& sheet);

/// The lines of a sheet snapshot, from a small cache keyed by the snapshot's identity; a
/// snapshot that is gone can never be mistaken for a new one at the same address.
[[nodiscard]] std::shared_ptr<const SheetLines> cached_sheet_lines(const std::shared_ptr<const model::Sheet>& sheet);

/// The screen layout of one sheet in one frame. Sizes in screen points unless named sheet
/// units (the unit of the default row height 20 and column width 64).
class GridGeometry {
 public:
  /// Lays the sheet out over `area` (headers and gutters included) at the scroll offset
  /// (sheet units, from the first unfrozen row and column). `lines` may be given from the
  /// cache; without it they are built here.
  [[nodiscard]] static GridGeometry build(const model::Sheet& sheet, RectF area, float scroll_x, float scroll_y,
                                          std::shared_ptr<const SheetLines> lines = nullptr);
  /// The sheet as pages of paper: every position comes from the layout, at the sheet's zoom
  /// x 0.8 x the print scale, with no headers and no frozen panes; `inset` keeps bands free
  /// above and beside the cells for the rulers.
  [[nodiscard]] static GridGeometry build_paper(const model::Sheet& sheet, RectF area, float scroll_x, float scroll_y,
                                                std::shared_ptr<const SheetLines> lines,
                                                std::shared_ptr<const page::PaperLayout> paper, float inset);

  /// Left edge of the column on screen.
  [[nodiscard]] float col_x(std::uint32_t col) const noexcept;
  /// Top edge of the row on screen.
  [[nodiscard]] float row_y(std::uint32_t row) const noexcept;
  /// The column under a screen x: 0 left of the cells, the last column past it.
  [[nodiscard]] std::uint32_t col_at_x(float x) const noexcept;
  /// The row under a screen y: 0 above the cells, the last row past it.
  [[nodiscard]] std::uint32_t row_at_y(float y) const noexcept;
  [[nodiscard]] core::CellRef cell_at(float x, float y) const noexcept;
  /// The screen rectangle of one cell, not clipped to any pane.
  [[nodiscard]] RectF cell_rect(std::uint32_t row, std::uint32_t col) const noexcept;
  /// From the top-left of the start cell to the bottom-right of the end cell.
  [[nodiscard]] RectF range_rect(const core::RangeRef& range) const noexcept;
  /// The clip rectangles of the panes (frozen and scrolled parts) the range touches.
  [[nodiscard]] std::vector<RectF> pane_clip_rects(const core::RangeRef& range) const;
  /// The column whose right edge is within 4 points of x, with that edge's screen x.
  [[nodiscard]] std::optional<std::pair<std::uint32_t, float>> column_resize_hit(float x) const noexcept;
  /// The row whose bottom edge is within 4 points of y, with that edge's screen y.
  [[nodiscard]] std::optional<std::pair<std::uint32_t, float>> row_resize_hit(float y) const noexcept;

  /// A line's size in sheet units (0 when hidden).
  [[nodiscard]] double row_size(std::uint32_t row) const noexcept;
  [[nodiscard]] double col_size(std::uint32_t col) const noexcept;
  /// A line's offset in sheet units from line 0, not scrolled.
  [[nodiscard]] double row_offset(std::uint32_t row) const noexcept { return lines->rows.offset_of(row); }
  [[nodiscard]] double col_offset(std::uint32_t col) const noexcept { return lines->cols.offset_of(col); }
  /// A screen x mirrored about the grid area's vertical centre.
  [[nodiscard]] float mirror_x(float x) const noexcept { return area.left + area.right - x; }

  std::shared_ptr<const SheetLines> lines;
  RectF area;   ///< the whole grid area, headers and gutters included
  RectF cells;  ///< the cell area
  float scroll_x = 0.0f;
  float scroll_y = 0.0f;
  float scale = 0.8f;  ///< screen points per sheet unit
  float row_header_width = 0.0f;
  float col_header_height = 0.0f;
  float row_gutter_width = 0.0f;
  float col_gutter_height = 0.0f;
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_cols = 0;
  float frozen_width = 0.0f;
  float frozen_height = 0.0f;
  bool right_to_left = false;
  /// Set in the Page Layout view: rows and columns lie on its pages.
  std::shared_ptr<const page::PaperLayout> paper;
  /// A screen point's position on the paper, in sheet pixels.
  [[nodiscard]] double paper_x(float x) const noexcept { return (x - cells.left) / scale + scroll_x; }
  [[nodiscard]] double paper_y(float y) const noexcept { return (y - cells.top) / scale + scroll_y; }
  /// A paper position on screen.
  [[nodiscard]] float screen_x(double x) const noexcept { return cells.left + static_cast<float>((x - scroll_x) * scale); }
  [[nodiscard]] float screen_y(double y) const noexcept { return cells.top + static_cast<float>((y - scroll_y) * scale); }
};

/// The zoom a sheet is shown at: its percent / 100 kept within 0.1 .. 4.
[[nodiscard]] float sheet_zoom_factor(std::uint16_t percent) noexcept;
/// Round to the nearest integer, halves away from zero.
[[nodiscard]] float round_half_away(float v) noexcept;

}  // namespace tabulon::ui::grid
