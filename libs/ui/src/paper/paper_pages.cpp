// The desk and its pages: each page of the printout as a sheet of paper with a shadow, its
// cells inside the margins, and the pages beyond the print range veiled.
#include <algorithm>
#include <cmath>

#include "paper/paper_draw.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Paints the desk, then visits the pages in view column by column, giving each its shadow, paper,
// cells, veil and overlays in that order, so that later layers lie on top. Page positions are
// worked out in paper coordinates from the layout in the grid geometry and turned into screen
// points by that geometry. Along the way it refills app.paper_view.shown_pages with the pages on
// screen and collects the cell region of each for the caller. Two limits bound the work of a
// frame: pages visited and pages whose cells are painted.
constexpr std::size_t kMostPagesPainted = 96;

}  // namespace

ImU32 faded(ImU32 c, float k) {
  // Only the alpha bits change: 255 at 0.75 becomes 191. The clamp keeps a k above 1 or below 0
  // from spilling into the colour bits.
  const auto alpha = static_cast<ImU32>(std::clamp(std::lround(static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * k), 0L, 255L));
  return (c & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

const PaperColors& PaperColors::current() {
  using paint::rgb;
  // The values follow the order in which PaperColors declares its fields, so a field added or
  // moved there must be added or moved in both sets.
  static const PaperColors light{rgb(255, 255, 255), rgb(196, 223, 211), IM_COL32(0, 0, 0, 40),    rgb(234, 255, 242),
                                 rgb(234, 255, 242), rgb(200, 255, 232), rgb(49, 94, 82),         rgb(184, 221, 205),
                                 rgb(0, 124, 111)};
  static const PaperColors dark{rgb(255, 255, 255), rgb(0, 46, 44),   IM_COL32(0, 0, 0, 90), rgb(0, 61, 57),
                                rgb(0, 70, 63),     rgb(11, 101, 87), rgb(200, 233, 219),   rgb(36, 115, 102),
                                rgb(0, 124, 111)};
  // The palettes are compared by address, so current() has to return the dark() object itself for
  // the dark set to be chosen.
  return &paint::UiPalette::current() == &paint::UiPalette::dark() ? dark : light;
}

double paper_scroll_limit(const page::PaperLayout& p, bool rows, float view, float zoom) noexcept {
  const bool complete = rows ? p.rows_complete : p.cols_complete;
  // While pages can still be added the end is unknown, so the limit is set far out and scrolling
  // on can make the layout grow.
  if (!complete) return 1'000'000'000.0;
  const double pages = static_cast<double>(rows ? p.row_pages.size() : p.col_pages.size());
  const double pitch = (rows ? p.page_height : p.page_width) + p.gap;
  // There is a gap before each page and one after the last. Three pages 1000 high with a gap of
  // 20, seen through 800 points at zoom 0.8, give 3 * 1020 + 20 - 1000 = 2080. Pages that fit in
  // the view give 0.
  return std::max(pages * pitch + p.gap - static_cast<double>(view) / zoom, 0.0);
}

std::vector<PageCellRegion> paper_view_draw_pages(App& app, paint::Painter& painter, const grid::GridGeometry& g,
                                                  const model::Workbook& book, std::size_t sheet_index,
                                                  const model::Sheet& sheet, engine::CondFormatCache* cf,
                                                  const cells::OverlayInputs& overlay) {
  std::vector<PageCellRegion> regions;
  // Cleared before the early return below, so a layout without pages leaves no pages from the
  // previous frame.
  app.paper_view.shown_pages.clear();
  // The geometry must carry a paper layout; the pointer is not tested here.
  const page::PaperLayout& p = *g.paper;
  const PaperColors& colors = PaperColors::current();
  const paint::RectF& area = g.cells;
  painter.fill_rect(area, colors.desk);
  if (p.row_pages.empty() || p.col_pages.empty()) return regions;
  const page::PageSpan span = p.pages_in_rect(g.scroll_x, g.scroll_y, g.paper_x(area.right), g.paper_y(area.bottom));
  const paint::UiPalette& palette = paint::UiPalette::current();
  std::size_t visited = 0, painted = 0;
  // The count is shared by both loops and also tested here, so reaching the limit ends the whole
  // walk and not just one column.
  for (std::size_t c = span.first_col; c <= span.last_col && visited < kMostPagesVisited; ++c) {
    for (std::size_t r = span.first_row; r <= span.last_row && visited < kMostPagesVisited; ++r, ++visited) {
      // With pages 800 wide and a gap of 20, the page in column 2 starts at 20 + 2 * 820 = 1660.
      const double left = p.gap + static_cast<double>(c) * (p.page_width + p.gap);
      const double top = p.gap + static_cast<double>(r) * (p.page_height + p.gap);
      const paint::RectF page{g.screen_x(left), g.screen_y(top), g.screen_x(left + p.page_width),
                              g.screen_y(top + p.page_height)};
      if (page.right <= area.left || page.left >= area.right || page.bottom <= area.top || page.top >= area.bottom)
        continue;
      painter.fill_rect(paint::RectF{page.left + 1.5f, page.top + 2.0f, page.right + 1.5f, page.bottom + 2.0f}, colors.shadow);
      painter.fill_rect(page, colors.page);
      const std::optional<page::PageNumber> number = p.page_number(r, c);
      // Recorded before the printable area is tested, so a page showing no more than its margin is
      // still listed. A page without a number gets 0.
      app.paper_view.shown_pages.push_back({r, c, page.left, page.top, page.right, page.bottom, number ? number->number : 0});

      // The inner size is kept to at least 1, so margins that together exceed the page do not turn
      // the rectangle inside out. Cutting it to the cell area leaves only the part on screen.
      const paint::RectF printable = paint::intersect(
          paint::RectF{g.screen_x(left + p.margin_left), g.screen_y(top + p.margin_top),
                       g.screen_x(left + p.margin_left + std::max(p.page_width - p.margin_left - p.margin_right, 1.0)),
                       g.screen_y(top + p.margin_top + std::max(p.page_height - p.margin_top - p.margin_bottom, 1.0))},
          area);
      if (printable.right <= printable.left || printable.bottom <= printable.top) continue;
      const page::Band rows = p.row_pages[r], cols = p.col_pages[c];
      // The clamps keep the region within this page's own rows and columns. The bottom and right
      // edges are exclusive, so half a point is taken off to avoid picking up the row or column
      // that starts there.
      PageCellRegion region{std::clamp(g.row_at_y(printable.top), rows.first, rows.second),
                            std::clamp(g.row_at_y(printable.bottom - 0.5f), rows.first, rows.second),
                            std::clamp(g.col_at_x(printable.left), cols.first, cols.second),
                            std::clamp(g.col_at_x(printable.right - 0.5f), cols.first, cols.second),
                            printable.left, printable.top, printable.right, printable.bottom};
      if (region.first_row > region.last_row || region.first_col > region.last_col) continue;
      regions.push_back(region);
      // The region is already in the result, so a page past the 96th still reports its cells but
      // shows as blank paper.
      if (painted++ >= kMostPagesPainted) continue;
      cells::CellPaintContext ctx{book,    sheet_index, sheet, g, palette, cf,
                                  grid::Pane{region.first_row, region.last_row, region.first_col, region.last_col, printable},
                                  {}};
      cells::collect_pane_merges(ctx);
      paint::Painter cell_painter = painter.clipped(printable);
      cells::grid_paint_cells(cell_painter, ctx);
      // The veil goes over the painted cells and under the overlays, so cells outside the print
      // range show through faintly while the overlays keep their full strength.
      if (!p.is_content_page(r, c)) {
        painter.fill_rect(printable, faded(colors.page, 0.75f));
        // The hint is 14 points at a scale of 0.8 and grows with the zoom within limits: 0.4 would
        // give 7 and is raised to 8, 1.6 would give 28 and is cut to 22.
        const float size = std::clamp(g.scale / 0.8f * 14.0f, 8.0f, 22.0f);
        cell_painter.text_centered(ImVec2((printable.left + printable.right) / 2, (printable.top + printable.bottom) / 2),
                                   std::string(tr("Click to add data")), "ui", size, paint::rgb(150, 150, 150));
      }
      // Overlays get 3 points more than the cells on each side, so a line drawn on the edge of the
      // printable area is not cut in half, yet they stay on this page and inside the cell area.
      const paint::RectF grown = paint::intersect(
          paint::intersect(paint::RectF{printable.left - 3, printable.top - 3, printable.right + 3, printable.bottom + 3}, page),
          area);
      paint::Painter overlay_painter = painter.clipped(grown);
      cells::paint_cell_overlays(overlay_painter, ctx, overlay);
    }
  }
  return regions;
}

}  // namespace tabulon::ui
