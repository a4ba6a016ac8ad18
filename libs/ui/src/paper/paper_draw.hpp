// What the grid's frame calls of the Page Layout view: the pages with their cells, then the
// header and footer bands, the rulers, and the view's own pointer and keyboard handling.
#pragma once

#include <array>
#include <vector>

#include "cells/cell_paint.hpp"
#include "grid/grid_geometry.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/ui/paper_view.hpp"

namespace tabulon::ui {

class Platform;

/// The view's colours, light or dark with the interface.
struct PaperColors {
  ImU32 page, desk, shadow, ruler_background, ruler_printable, ruler_margin, ruler_text, ruler_line, accent;
  [[nodiscard]] static const PaperColors& current();
};

/// The colour at k times its opacity, as the painter blends it (straight alpha): the look of
/// every channel scaled by k under premultiplied blending.
[[nodiscard]] ImU32 faded(ImU32 c, float k);
/// Most pages one frame visits.
inline constexpr std::size_t kMostPagesVisited = 2000;

/// Rulers' band width in points, above and beside the cells.
inline constexpr float kRulerBand = 18.0f;

/// The desk, the pages in view with their cells, the veil and "Click to add data" on pages
/// outside the print range; the regions whose cells were laid out.
std::vector<PageCellRegion> paper_view_draw_pages(App& app, paint::Painter& painter, const grid::GridGeometry& g,
                                                  const model::Workbook& book, std::size_t sheet_index,
                                                  const model::Sheet& sheet, engine::CondFormatCache* cf,
                                                  const cells::OverlayInputs& overlay);
/// The header and footer of every page in view, and "Add header" / "Add footer" while hovered.
void paper_view_header_footer_band(App& app, paint::Painter& painter, const grid::GridGeometry& g,
                                   const engine::Document& doc, std::size_t sheet_index, const model::Sheet& sheet);
/// The three section boxes of a page's header or footer band on screen.
[[nodiscard]] std::array<paint::RectF, 3> header_footer_section_rects(const grid::GridGeometry& g,
                                                                      const page::PaperLayout& p, std::size_t page_row,
                                                                      std::size_t page_col, bool footer);
void paper_view_rulers(App& app, paint::Painter& painter, const grid::GridGeometry& g);
/// The rulers' margin drags, then clicks on the bands and the open header or footer editor.
/// `hovered`: the pointer is over the grid, not over a menu or window above it.
void paper_view_show(App& app, Platform& platform, const grid::GridGeometry& g, const model::Workbook& book,
                     std::size_t sheet_index, const model::Sheet& sheet, bool hovered);
/// The rulers' hovering, grabbing and dragging of margin lines; a line is grabbed only while
/// `hovered`.
void paper_view_rulers_input(App& app, Platform& platform, const grid::GridGeometry& g, std::size_t sheet_index,
                             const model::Sheet& sheet, bool hovered);
/// The open band's section boxes, the other sections' texts.
void paper_view_editor(App& app, paint::Painter& painter, const grid::GridGeometry& g);
/// The open band's text field and the other sections' click areas, over the painted grid.
void paper_view_editor_field(App& app, Platform& platform, const grid::GridGeometry& g);
/// Ends an edit whose sheet is gone from view (another sheet, another view); called each
/// frame before the grid draws.
void paper_view_leave(App& app);
/// The scroll limit along one axis in sheet pixels: none while the layout still grows.
[[nodiscard]] double paper_scroll_limit(const page::PaperLayout& p, bool rows, float view, float zoom) noexcept;

}  // namespace tabulon::ui
