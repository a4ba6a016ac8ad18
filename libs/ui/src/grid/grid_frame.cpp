// One frame of the grid: the scroll-bar strip, scrolling and zoom, the layout, the panes,
// the split lines, headers, the right-to-left mirror and the vertical scroll bar. Cells are
// painted pane by pane, each under its own clip; only visible lines are visited.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "cells/cell_paint.hpp"
#include "cells/pictures.hpp"
#include "editor/edit_box.hpp"
#include "editor/text_box_editor.hpp"
#include "grid/collect_lists.hpp"
#include "grid/filter_dropdown.hpp"
#include "grid/grid_menus.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "grid/outline_gutter.hpp"
#include "grid/sheet_overlays.hpp"
#include "paper/paper_draw.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr float kScrollStrip = 14.0f;
constexpr double kGlideSeconds = 0.12;
constexpr float kGlideReach = 48.0f;
constexpr ImU32 kSplitLine = paint::rgb(150, 150, 150);

float round_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

bool animations_allowed(const App& app) {
  return app.ui.animations && ImGui::GetIO().DeltaTime > 0.0f && !app.control_waiting();
}

// Rows (or columns) shown in the scrolled part: from the line at the scroll offset to the
// line at the far edge.
std::pair<std::uint32_t, std::uint32_t> scrolled_span(const model::LineOffsets& lines, std::uint32_t frozen,
                                                      float scroll, float visible, float scale) {
  const double start = lines.offset_of(frozen) + scroll;
  const std::uint32_t first = std::max(start > 0 ? lines.index_at(start) : 0u, frozen);
  const double end = start + std::max(visible, 0.0f) / scale;
  const std::uint32_t last = std::min(end > 0 ? lines.index_at(end) : 0u, lines.count - 1);
  return {first, last};
}

void clamp_scroll(ScrollOffset& offset, const SheetLines& lines) {
  offset.x = std::max(offset.x, 0.0f);
  offset.y = std::max(offset.y, 0.0f);
  offset.x = std::min(offset.x, static_cast<float>(lines.cols.offset_of(kLastScrollColumn)));
  offset.y = std::min(offset.y, static_cast<float>(lines.rows.offset_of(kLastScrollRow)));
}

// A selection that moved since the last frame on the same sheet, by a command or a key rather
// than by the pointer, is brought into view like one the cell editor moved.
void reveal_moved_selection(App& app, GridState& state, const engine::Document& doc, std::size_t sheet,
                            const core::RangeRef& range) {
  ShownSelection& seen = state.shown_selection;
  const bool moved = seen.stored && seen.document == doc.id && seen.sheet == sheet &&
                     (!(seen.active == doc.selection.active) || !(seen.range == range));
  if (moved && !app.grid_panel.selection_dragging && !app.grid_panel.reveal_request) app.grid_panel.reveal_request = 0;
  seen = ShownSelection{true, doc.id, sheet, doc.selection.active, range};
}

// Scrolls the active cell (or the selection's moving corner) into view.
void bring_into_view(App& app, const engine::Document& doc, GridGeometry& g, ScrollOffset& offset,
                     const model::Sheet& sheet, const std::shared_ptr<const SheetLines>& lines) {
  const std::uint8_t kind = *app.grid_panel.reveal_request;
  app.grid_panel.reveal_request.reset();
  core::CellRef target = doc.selection.active;
  if (kind == 1 && !doc.selection.ranges.empty()) {
    const core::RangeRef& last = doc.selection.ranges.back();
    target.row = doc.selection.anchor.row != last.start.row ? last.start.row : last.end.row;
    target.col = doc.selection.anchor.col != last.start.col ? last.start.col : last.end.col;
  }
  if (app.editing.cell_edit && app.editing.cell_edit->point_active) target = app.editing.cell_edit->point;
  const RectF r = g.cell_rect(target.row, target.col);
  const RectF& c = g.cells;
  if (target.row >= g.frozen_rows) {
    if (r.top < c.top + g.frozen_height)
      offset.y -= (c.top + g.frozen_height - r.top) / g.scale;
    else if (r.bottom > c.bottom - 2.0f)
      offset.y += (r.bottom - c.bottom + 2.0f) / g.scale;
  }
  if (target.col >= g.frozen_cols) {
    if (r.left < c.left + g.frozen_width)
      offset.x -= (c.left + g.frozen_width - r.left) / g.scale;
    else if (r.right > c.right - 2.0f)
      // A cell wider than the view keeps its left edge in view.
      offset.x += std::min((r.right - c.right + 2.0f) / g.scale, (r.left - c.left - g.frozen_width) / g.scale);
  }
  offset.x = std::max(offset.x, 0.0f);
  offset.y = std::max(offset.y, 0.0f);
  g = g.paper ? GridGeometry::build_paper(sheet, g.area, offset.x, offset.y, lines, g.paper, g.cells.top - g.area.top)
              : GridGeometry::build(sheet, g.area, offset.x, offset.y, lines);
}

// The displayed outline: slides from where it was shown to the new rectangle.
RectF glide(App& app, GridState& state, std::uint64_t document, std::size_t sheet, const core::RangeRef& range,
            RectF target, const RectF& cells, double now) {
  SelectionGlide& s = state.glide;
  const int frame = ImGui::GetFrameCount();
  if (!s.stored || s.document != document || s.sheet != sheet || !(s.range == range)) {
    const auto within = [&](const RectF& r) {
      return r.left >= cells.left - kGlideReach && r.right <= cells.right + kGlideReach &&
             r.top >= cells.top - kGlideReach && r.bottom <= cells.bottom + kGlideReach;
    };
    RectF offset{};
    if (s.stored && s.document == document && s.sheet == sheet && (s.frame == frame || s.frame == frame - 1) &&
        within(s.displayed) && within(target)) {
      const float w = cells.width(), h = cells.height();
      const auto limit = [](float v, float reach) { return std::isfinite(v) ? std::clamp(v, -reach, reach) : 0.0f; };
      offset = RectF{limit(s.displayed.left - target.left, w), limit(s.displayed.top - target.top, h),
                     limit(s.displayed.right - target.right, w), limit(s.displayed.bottom - target.bottom, h)};
    }
    s.offset = offset;
    s.start_s = now;
    s.document = document;
    s.sheet = sheet;
    s.range = range;
    s.stored = true;
  }
  s.frame = frame;
  RectF shown = target;
  if (!animations_allowed(app)) {
    s.offset = RectF{};
  } else {
    const double t = (now - s.start_s) / kGlideSeconds;
    // An outline that appears where it stays has nothing to glide; repainting for it would
    // keep an idle window busy.
    const bool moves = s.offset.left != 0.0f || s.offset.top != 0.0f || s.offset.right != 0.0f || s.offset.bottom != 0.0f;
    if (moves && t >= 0.0 && t < 1.0) {
      const auto k = static_cast<float>(std::pow(1.0 - t, 3.0));
      shown = RectF{target.left + s.offset.left * k, target.top + s.offset.top * k, target.right + s.offset.right * k,
                    target.bottom + s.offset.bottom * k};
      s.animating = true;
    } else {
      s.animating = false;
    }
  }
  s.displayed = shown;
  return shown;
}

// The open edit's box over its cell, in the cell's font, while the edit is not in the bar.
void in_cell_editor(App& app, const model::Workbook& book, const model::Sheet& sheet, const GridGeometry& g) {
  app.editing.cell_box_rect.reset();
  if (!app.editing.cell_edit || app.editing.cell_edit->in_formula_bar) return;
  const core::CellRef cell = app.editing.cell_edit->cell;
  core::RangeRef range = core::RangeRef::single(cell);
  if (auto merged = sheet.merged_range_at(cell.row, cell.col)) range = *merged;
  RectF r = g.range_rect(range);
  if (g.right_to_left) r = RectF{g.mirror_x(r.right), r.top, g.mirror_x(r.left), r.bottom};
  const model::Style& style = book.styles.get(sheet.style_index_at(cell.row, cell.col));
  const float points = style.font.size > 0.0 ? static_cast<float>(style.font.size) : 11.0f;
  const float size = g.scale * points * 96.0f / 72.0f;
  const std::string family = font_family_for(style.font.name, style.font.bold, style.font.italic);
  ImGui::SetCursorScreenPos(ImVec2(r.left, r.top));
  formula_bar_ui(app, "tabulon.cell_editor", font_for_text(family, size, app.editing.cell_edit->text), size, false,
                 r.width(), r.height());
}

}  // namespace

std::vector<Pane> visible_panes(const GridGeometry& g) {
  const auto [first_row, last_row] = scrolled_span(g.lines->rows, g.frozen_rows, g.scroll_y,
                                                   g.cells.height() - g.frozen_height, g.scale);
  const auto [first_col, last_col] = scrolled_span(g.lines->cols, g.frozen_cols, g.scroll_x,
                                                   g.cells.width() - g.frozen_width, g.scale);
  const float fx = g.cells.left + g.frozen_width;
  const float fy = g.cells.top + g.frozen_height;
  std::vector<Pane> panes;
  panes.push_back(Pane{first_row, last_row, first_col, last_col, RectF{fx, fy, g.cells.right, g.cells.bottom}});
  if (g.frozen_rows > 0)
    panes.push_back(Pane{0, g.frozen_rows - 1, first_col, last_col, RectF{fx, g.cells.top, g.cells.right, fy}});
  if (g.frozen_cols > 0)
    panes.push_back(Pane{first_row, last_row, 0, g.frozen_cols - 1, RectF{g.cells.left, fy, fx, g.cells.bottom}});
  if (g.frozen_rows > 0 && g.frozen_cols > 0)
    panes.push_back(Pane{0, g.frozen_rows - 1, 0, g.frozen_cols - 1, RectF{g.cells.left, g.cells.top, fx, fy}});
  return panes;
}

void grid_ui(App& app, Platform& platform, RectF region) {
  if (!app.grid) app.grid = std::make_shared<GridState>();
  GridState& state = *app.grid;
  // Input is read against the layout the user saw, and its effect is painted in this frame.
  const std::optional<GridGeometry> previous = std::move(state.last_geometry);
  state.paint.shapes.clear();
  state.panes.clear();
  state.last_geometry.reset();
  state.selection_outline.reset();
  state.vscroll_rect.reset();
  state.objects.clear();
  const float pinch = app.grid_panel.pinch_factor;
  app.grid_panel.pinch_factor = 1.0f;
  // The pop-ups close when the window loses the input focus.
  for (const RawEvent& event : app.frame_events())
    if (const auto* focus = std::get_if<FocusChanged>(&event)) state.popup_book.window_focused = focus->focused;

  // 1-2. The region on a 1/32-point grid; the scroll-bar strip on the far side.
  region = RectF{round_32nd(region.left), round_32nd(region.top), round_32nd(region.right), round_32nd(region.bottom)};
  auto doc_result = app.engine.active_document();
  engine::Document* doc = doc_result ? *doc_result : nullptr;
  const model::Workbook* book = doc ? doc->workbook.get() : nullptr;
  bool has_sheet = book && book->active_sheet < book->sheets.size();
  const bool rtl = has_sheet && book->sheets[book->active_sheet]->right_to_left;
  const float strip_width = std::min(kScrollStrip, std::max(region.width(), 0.0f));
  RectF strip = rtl ? RectF{region.left, region.top, region.left + strip_width, region.bottom}
                    : RectF{region.right - strip_width, region.top, region.right, region.bottom};
  RectF area = rtl ? RectF{strip.right, region.top, region.right, region.bottom}
                   : RectF{region.left, region.top, strip.left, region.bottom};
  bool hovered = false;
  if (area.width() > 0.0f && area.height() > 0.0f) {
    ImGui::SetCursorScreenPos(ImVec2(area.left, area.top));
    ImGui::InvisibleButton("grid", ImVec2(area.width(), area.height()));
    hovered = ImGui::IsItemHovered();
    // A press that closes an open menu lands on the grid as well: the menu only blocks the
    // grid while it is open, and a person clicking a cell expects that cell.
    if (!hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
      hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup);
  }
  app.grid_panel.content_rect = Rect{area.left, area.top, std::max(area.width(), 0.0f), std::max(area.height(), 0.0f)};
  app.grid_panel.cells_rect.reset();

  // 4-5. Pointer and keys; their commands may close or replace the workbook, so it is read again.
  paper_view_leave(app);
  if (previous && has_sheet) {
    // The sheet stays alive while commands replace the snapshot under it.
    std::shared_ptr<const model::Sheet> held = book->sheets[book->active_sheet].share();
    if (previous->paper && held->view == model::ViewMode::PageLayout) {
      paper_view_show(app, platform, *previous, *book, book->active_sheet, *held);
      auto again = app.engine.active_document();
      if (!again || (*again)->workbook->active_sheet >= (*again)->workbook->sheets.size()) return;
      held = (*again)->workbook->sheets[(*again)->workbook->active_sheet].share();
    }
    grid_pointer_input(app, platform, *previous, *held, hovered);
    if (auto again = app.engine.active_document(); again && (*again)->workbook->active_sheet < (*again)->workbook->sheets.size()) {
      held = (*again)->workbook->sheets[(*again)->workbook->active_sheet].share();
      grid_key_input(app, platform, *previous, *held);
    }
    doc_result = app.engine.active_document();
    doc = doc_result ? *doc_result : nullptr;
    book = doc ? doc->workbook.get() : nullptr;
    has_sheet = book && book->active_sheet < book->sheets.size();
  }

  // 3. Nothing more without a sheet.
  if (!has_sheet) return;
  const std::size_t sheet_index = book->active_sheet;
  const model::Sheet& sheet = *book->sheets[sheet_index];
  const std::shared_ptr<const model::Sheet> shared_sheet = book->sheets[sheet_index].share();
  const engine::Selection selection = doc->selection;

  // 6. Wheel and zoom input, the zoom animation, the limits and bringing into view.
  app.grid_panel.pinch_factor = pinch;
  scroll_and_zoom_input(app, platform, sheet, hovered);
  app.grid_panel.pinch_factor = 1.0f;
  zoom_animation(app, platform, sheet);
  // The zoom may have changed the snapshot: read the sheet again.
  const model::Sheet& shown = *doc->workbook->sheets[sheet_index];
  const std::shared_ptr<const SheetLines> lines = cached_sheet_lines(doc->workbook->sheets[sheet_index].share());
  ScrollOffset* stored = app.scroll_state_mut();
  ScrollOffset offset = stored ? *stored : ScrollOffset{};
  // On paper every position comes from the pages of the sheet, laid out as far as the view reaches.
  std::shared_ptr<const page::PaperLayout> paper;
  float inset = 0.0f;
  if (shown.view == model::ViewMode::PageLayout) {
    inset = app.engine.windows.ruler_hidden ? 0.0f : kRulerBand;
    const model::Workbook& current = *doc->workbook;
    // The view first: the active cell then mostly lies on pages already laid out.
    (void)paper_layout_for_view(app, current, sheet_index, shown, area.width() - inset, area.height() - inset,
                                std::max(offset.x, 0.0f), std::max(offset.y, 0.0f));
    paper_layout_for_active_sheet(app, current, sheet_index, selection.active.row, selection.active.col);
    paper = app.paper_view.layout;
    paper = paper_layout_margin_preview(app, current, sheet_index, paper);
  }
  if (paper) {
    const float zoom = paper_zoom(shown.zoom, paper->scale);
    offset.x = std::clamp(offset.x, 0.0f, static_cast<float>(paper_scroll_limit(*paper, false, area.width() - inset, zoom)));
    offset.y = std::clamp(offset.y, 0.0f, static_cast<float>(paper_scroll_limit(*paper, true, area.height() - inset, zoom)));
  } else {
    clamp_scroll(offset, *lines);
  }

  // 7. The layout.
  const core::RangeRef last_range =
      selection.ranges.empty() ? core::RangeRef::single(selection.active) : selection.ranges.back();
  reveal_moved_selection(app, state, *doc, sheet_index, last_range);
  GridGeometry g = paper ? GridGeometry::build_paper(shown, area, offset.x, offset.y, lines, paper, inset)
                         : GridGeometry::build(shown, area, offset.x, offset.y, lines);
  if (app.grid_panel.reveal_request) bring_into_view(app, *doc, g, offset, shown, lines);
  if (stored) *stored = offset;
  const RectF mirrored = rtl ? RectF{g.mirror_x(g.cells.right), g.cells.top, g.mirror_x(g.cells.left), g.cells.bottom}
                             : g.cells;
  app.grid_panel.cells_rect = Rect{mirrored.left, mirrored.top, std::max(mirrored.width(), 0.0f), std::max(mirrored.height(), 0.0f)};

  // 8. The selection outline, gliding.
  const double now = platform.now_ms() / 1000.0;
  const RectF outline = glide(app, state, doc->id, sheet_index, last_range, g.range_rect(last_range), g.cells, now);
  if (state.glide.animating) platform.request_repaint();
  state.selection_outline = outline;

  // 9-10. The panes, each under its own clip.
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const RectF window_clip{draw.GetClipRectMin().x, draw.GetClipRectMin().y, draw.GetClipRectMax().x,
                          draw.GetClipRectMax().y};
  paint::Painter painter(state.paint, paint::intersect(area, window_clip));
  painter.fill_rect(area, palette.grid_cell_fill);
  const std::size_t mirror_begin = painter.marker();
  state.panes = visible_panes(g);
  cells::picture_cache().bind(platform);
  engine::CondFormatCache cf;  // one per frame: the snapshot may change between frames
  std::vector<HighlightRef> references;
  if (app.editing.cell_edit && app.editing.cell_edit->text.starts_with('='))
    references = highlight_references(app.editing.cell_edit->text);
  const cells::OverlayInputs overlay{selection, app.editing.cell_edit.has_value(), outline, references};
  paint::Painter cells_painter = painter.clipped(g.cells);
  if (g.paper) {
    state.panes.clear();
    for (const PageCellRegion& r : paper_view_draw_pages(app, painter, g, *doc->workbook, sheet_index, shown, &cf, overlay))
      state.panes.push_back(Pane{r.first_row, r.last_row, r.first_col, r.last_col, RectF{r.left, r.top, r.right, r.bottom}});
  }
  for (const Pane& pane : g.paper ? std::vector<Pane>{} : state.panes) {
    if (pane.first_row > pane.last_row || pane.first_col > pane.last_col) continue;
    cells::CellPaintContext ctx{*doc->workbook, sheet_index, shown, g, palette, &cf, pane, {}};
    cells::collect_pane_merges(ctx);
    paint::Painter pane_painter = painter.clipped(pane.clip);
    cells::grid_paint_cells(pane_painter, ctx);
    cells::paint_cell_overlays(cells_painter, ctx, overlay);
  }

  // 11. Split lines of frozen panes.
  if (g.frozen_rows > 0) {
    const float y = g.cells.top + g.frozen_height;
    painter.line(ImVec2(g.cells.left, y), ImVec2(g.cells.right, y), kSplitLine, 1.0f);
  }
  if (g.frozen_cols > 0) {
    const float x = g.cells.left + g.frozen_width;
    painter.line(ImVec2(x, g.cells.top), ImVec2(x, g.cells.bottom), kSplitLine, 1.0f);
  }

  // 14-16. The notes' connectors, the trace's arrows and Page Break Preview over the cells.
  const std::vector<core::CellRef> notes = shown_notes(app, g, shown);
  paint_note_connectors(cells_painter, g, notes, palette.text_muted);
  if (app.grid_panel.trace_arrows)
    paint_trace_arrows(cells_painter, g, shown.name, selection.active, *app.grid_panel.trace_arrows);
  if (shown.view == model::ViewMode::PageBreakPreview)
    paint_page_break_preview(cells_painter, g, page_areas(app, state, *doc, sheet_index));

  // 18. Headers, the corner box and the freeze handles; the outline gutter beside them.
  if (shown.show_headings && !g.paper) paint_headers(painter, g, state.panes, selection.ranges);
  outline::gutter(painter, g, shown, palette);
  if (g.paper) {
    paper_view_header_footer_band(app, painter, g, *doc, sheet_index, shown);
    paper_view_rulers(app, painter, g);
    paper_view_editor(app, painter, g);
  }

  // 19. A right-to-left sheet is drawn left to right, then mirrored shape by shape.
  if (g.right_to_left) {
    const std::size_t mirror_end = painter.marker();
    paint::mirror_shapes_x(state.paint, mirror_begin, mirror_end, area.left + area.right);
  }

  // The sheet's objects over the cells, placed after the mirror (their rectangles are mirrored
  // whole, their labels not).
  state.objects = sheet_object_frames(shown, g);
  paint::Painter objects_painter = painter.clipped(mirrored);
  const ObjectMarks marks{app.grid_panel.selected_chart,
                          app.editing.text_box_edit ? std::optional(app.editing.text_box_edit->shape_id) : std::nullopt,
                          &palette, &state.ink_paths};
  draw_objects(objects_painter, marks, g, *doc->workbook, sheet_index);

  // 24. The vertical scroll bar.
  state.last_geometry = g;
  vertical_scrollbar(app, platform, g, strip);
  paint::replay(state.paint, draw);
  in_cell_editor(app, *doc->workbook, shown, g);
  paper_view_editor_field(app, g);
  text_box_editor(app, g, shown);

  // The tips, then the pop-ups the input asked for; their commands may replace the snapshot.
  describe_filter_buttons(g, shown, state.panes);
  show_sheet_tips(app, state, g, *doc, shown, notes);
  filter_dropdown_frame(app, state);
  grid_menus_frame(app, state, g);
}

}  // namespace tabulon::ui::grid
