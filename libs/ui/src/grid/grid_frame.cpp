// One frame of the grid: the scroll-bar strip, input, scrolling and zoom, the layout, the panes,
// the split lines, headers, the right-to-left mirror, objects and the vertical scroll bar. Cells are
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
#include "grid/grid_actions.hpp"
#include "grid/grid_menus.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "grid/outline_gutter.hpp"
#include "grid/selection_view.hpp"
#include "grid/sheet_overlays.hpp"
#include "paper/paper_draw.hpp"
#include "icons/icons.hpp"
#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui::grid {
namespace {

constexpr float kScrollStrip = 14.0f;
constexpr ImU32 kSplitLine = paint::rgb(150, 150, 150);

float round_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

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

// The active document's workbook, when it has a sheet to show.
struct ActiveBook {
  engine::Document* doc = nullptr;
  const model::Workbook* book = nullptr;
  bool has_sheet = false;
};

ActiveBook active_book(App& app) {
  auto found = app.engine.active_document();
  ActiveBook active;
  active.doc = found ? *found : nullptr;
  active.book = active.doc ? active.doc->workbook.get() : nullptr;
  active.has_sheet = active.book && active.book->active_sheet < active.book->sheets.size();
  return active;
}

// Clears what the last frame left for others to read and hands back its layout, against
// which this frame's input is read so that its effect is painted in this frame.
std::optional<GridGeometry> begin_frame(App& app, GridState& state) {
  std::optional<GridGeometry> previous = std::move(state.last_geometry);
  state.paint.shapes.clear();
  state.panes.clear();
  state.last_geometry.reset();
  state.selection_outline.reset();
  state.vscroll_rect.reset();
  state.objects.clear();
  // The pop-ups close when the window loses the input focus.
  state.popup_book.window_focused = focused_after(app.frame_events(), state.popup_book.window_focused);
  return previous;
}

// The region on a 1/32-point grid, split into the cell area and the scroll-bar strip on its
// far side; the area takes the pointer.
struct GridArea {
  RectF strip, area;
  bool hovered = false;
};

GridArea place_area(App& app, RectF region, bool right_to_left) {
  region = RectF{round_32nd(region.left), round_32nd(region.top), round_32nd(region.right), round_32nd(region.bottom)};
  const float strip_width = std::min(kScrollStrip, std::max(region.width(), 0.0f));
  GridArea placed;
  placed.strip = right_to_left ? RectF{region.left, region.top, region.left + strip_width, region.bottom}
                               : RectF{region.right - strip_width, region.top, region.right, region.bottom};
  placed.area = right_to_left ? RectF{placed.strip.right, region.top, region.right, region.bottom}
                              : RectF{region.left, region.top, placed.strip.left, region.bottom};
  const RectF& area = placed.area;
  if (area.width() > 0.0f && area.height() > 0.0f) {
    ImGui::SetCursorScreenPos(ImVec2(area.left, area.top));
    ImGui::InvisibleButton("grid", ImVec2(area.width(), area.height()));
    placed.hovered = ImGui::IsItemHovered();
    // A press that closes an open menu lands on the grid as well: the menu only blocks the
    // grid while it is open, and a person clicking a cell expects that cell.
    if (!placed.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
      placed.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup);
  }
  app.grid_panel.content_rect = Rect{area.left, area.top, std::max(area.width(), 0.0f), std::max(area.height(), 0.0f)};
  app.grid_panel.cells_rect.reset();
  return placed;
}

// Pointer and keys against the last frame's layout. Their commands may close or replace the
// workbook; false when the page view's input left no sheet to go on with.
bool take_pointer_and_keys(App& app, Platform& platform, const GridGeometry& previous, const model::Workbook& book,
                           bool hovered) {
  // The sheet stays alive while commands replace the snapshot under it.
  std::shared_ptr<const model::Sheet> held = book.sheets[book.active_sheet].share();
  if (previous.paper && held->view == model::ViewMode::PageLayout) {
    paper_view_show(app, platform, previous, book, book.active_sheet, *held, hovered);
    auto again = app.engine.active_document();
    if (!again || (*again)->workbook->active_sheet >= (*again)->workbook->sheets.size()) return false;
    held = (*again)->workbook->sheets[(*again)->workbook->active_sheet].share();
  }
  grid_pointer_input(app, platform, previous, *held, hovered);
  if (auto again = app.engine.active_document(); again && (*again)->workbook->active_sheet < (*again)->workbook->sheets.size()) {
    held = (*again)->workbook->sheets[(*again)->workbook->active_sheet].share();
    grid_key_input(app, platform, previous, *held);
  }
  return true;
}

// Where the view stands: the stored scroll offset kept within the sheet's (or the pages')
// limits; on paper every position comes from the pages, laid out as far as the view reaches.
struct ViewPlace {
  std::shared_ptr<const SheetLines> lines;
  ScrollOffset* stored = nullptr;
  ScrollOffset offset;
  std::shared_ptr<const page::PaperLayout> paper;
  float inset = 0.0f;
};

ViewPlace place_view(App& app, const engine::Document& doc, std::size_t sheet_index, const model::Sheet& shown,
                     const engine::Selection& selection, const RectF& area) {
  ViewPlace view;
  view.lines = cached_sheet_lines(doc.workbook->sheets[sheet_index].share());
  view.stored = app.scroll_state_mut();
  view.offset = view.stored ? *view.stored : ScrollOffset{};
  ScrollOffset& offset = view.offset;
  if (shown.view == model::ViewMode::PageLayout) {
    view.inset = app.engine.windows.ruler_hidden ? 0.0f : kRulerBand;
    const model::Workbook& current = *doc.workbook;
    // The view first: the active cell then mostly lies on pages already laid out.
    (void)paper_layout_for_view(app, current, sheet_index, shown, area.width() - view.inset, area.height() - view.inset,
                                std::max(offset.x, 0.0f), std::max(offset.y, 0.0f));
    paper_layout_for_active_sheet(app, current, sheet_index, selection.active.row, selection.active.col);
    view.paper = app.paper_view.layout;
    view.paper = paper_layout_margin_preview(app, current, sheet_index, view.paper);
  }
  if (view.paper) {
    const page::PaperLayout& paper = *view.paper;
    const std::pair<std::uint64_t, std::size_t> here{doc.id, sheet_index};
    if (app.paper_view.placed != here) {
      // The view opens on the first page that prints: pages before a print range that starts
      // further down or right print nothing.
      app.paper_view.placed = here;
      offset.x = std::max(offset.x, static_cast<float>(static_cast<double>(paper.first_col_page) * (paper.page_width + paper.gap)));
      offset.y = std::max(offset.y, static_cast<float>(static_cast<double>(paper.first_row_page) * (paper.page_height + paper.gap)));
    }
    const float zoom = paper_zoom(shown.zoom, paper.scale);
    offset.x = std::clamp(offset.x, 0.0f, static_cast<float>(paper_scroll_limit(paper, false, area.width() - view.inset, zoom)));
    offset.y = std::clamp(offset.y, 0.0f, static_cast<float>(paper_scroll_limit(paper, true, area.height() - view.inset, zoom)));
  } else {
    clamp_scroll(offset, *view.lines);
  }
  return view;
}

// The cells pane by pane, each under its own clip, with their overlays; on paper, page by page.
void paint_panes(App& app, GridState& state, paint::Painter& painter, const GridGeometry& g, const engine::Document& doc,
                 std::size_t sheet_index, const model::Sheet& shown, const engine::Selection& selection,
                 const RectF& outline) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  state.panes = visible_panes(g);
  engine::CondFormatCache cf;  // one per frame: the snapshot may change between frames
  std::vector<HighlightRef> references;
  if (app.editing.cell_edit && app.editing.cell_edit->text.starts_with('='))
    references = highlight_references(app.editing.cell_edit->text);
  // The copied cells are outlined on their own document's sheet only.
  std::vector<core::RangeRef> copied;
  if (const std::optional<engine::Clipboard>& clip = app.engine.clipboard;
      clip && clip->document == doc.id && clip->sheet == sheet_index) {
    copied = clip->areas;
    if (copied.empty()) copied.push_back(clip->selection.normalized());
  }
  const cells::OverlayInputs overlay{selection, app.editing.cell_edit.has_value(), outline, references, copied,
                                     state.copy_dash_phase};
  paint::Painter cells_painter = painter.clipped(g.cells);
  if (g.paper) {
    state.panes.clear();
    for (const PageCellRegion& r : paper_view_draw_pages(app, painter, g, *doc.workbook, sheet_index, shown, &cf, overlay))
      state.panes.push_back(Pane{r.first_row, r.last_row, r.first_col, r.last_col, RectF{r.left, r.top, r.right, r.bottom}});
  }
  for (const Pane& pane : g.paper ? std::vector<Pane>{} : state.panes) {
    if (pane.first_row > pane.last_row || pane.first_col > pane.last_col) continue;
    cells::CellPaintContext ctx{*doc.workbook, sheet_index, shown, g, palette, &cf, pane, {}};
    cells::collect_pane_merges(ctx);
    paint::Painter pane_painter = painter.clipped(pane.clip);
    cells::grid_paint_cells(pane_painter, ctx);
    cells::paint_cell_overlays(cells_painter, ctx, overlay);
  }
}

void paint_frozen_split_lines(paint::Painter& painter, const GridGeometry& g) {
  if (g.frozen_rows > 0) {
    const float y = g.cells.top + g.frozen_height;
    painter.line(ImVec2(g.cells.left, y), ImVec2(g.cells.right, y), kSplitLine, 1.0f);
  }
  if (g.frozen_cols > 0) {
    const float x = g.cells.left + g.frozen_width;
    painter.line(ImVec2(x, g.cells.top), ImVec2(x, g.cells.bottom), kSplitLine, 1.0f);
  }
}

// The notes' connectors, the trace's arrows and Page Break Preview over the cells; returns
// the notes shown.
std::vector<core::CellRef> paint_over_cells(App& app, GridState& state, paint::Painter& painter, const GridGeometry& g,
                                            const engine::Document& doc, std::size_t sheet_index,
                                            const model::Sheet& shown) {
  paint::Painter cells_painter = painter.clipped(g.cells);
  std::vector<core::CellRef> notes = shown_notes(app, g, shown);
  paint_note_connectors(cells_painter, g, notes, paint::UiPalette::current().text_muted);
  app.grid_panel.drawn_arrows.clear();
  if (app.grid_panel.trace_arrows)
    app.grid_panel.drawn_arrows = paint_trace_arrows(cells_painter, g, shown.identity, *app.grid_panel.trace_arrows);
  // An edit since the circles were found may have mended or broken any cell: they go.
  if (auto& circles = app.grid_panel.validation_circles; circles && circles->document == doc.id &&
                                                          circles->version != doc.version)
    circles.reset();
  if (const auto& circles = app.grid_panel.validation_circles; circles && circles->document == doc.id &&
                                                                circles->sheet == shown.identity)
    paint_validation_circles(cells_painter, g, shown, circles->cells);
  if (shown.view == model::ViewMode::PageBreakPreview)
    paint_page_break_preview(cells_painter, g, page_areas(app, state, doc, sheet_index));
  return notes;
}

// Headers, the corner box and the freeze handles, the outline gutter beside them; on paper
// the header and footer band, the rulers and the header editor.
void paint_headers_and_margins(App& app, const GridState& state, paint::Painter& painter, const GridGeometry& g,
                               const engine::Document& doc, std::size_t sheet_index, const model::Sheet& shown,
                               const engine::Selection& selection) {
  if (shown.show_headings && !g.paper) paint_headers(painter, g, state.panes, selection.ranges);
  outline::gutter(painter, g, shown, paint::UiPalette::current());
  if (g.paper) {
    paper_view_header_footer_band(app, painter, g, doc, sheet_index, shown);
    paper_view_rulers(app, painter, g);
    paper_view_editor(app, painter, g);
  }
}

// The sheet's objects over the cells, placed after the mirror (their rectangles are mirrored
// whole, their labels not).
void paint_objects(App& app, GridState& state, paint::Painter& painter, const GridGeometry& g,
                   const engine::Document& doc, std::size_t sheet_index, const model::Sheet& shown,
                   const RectF& mirrored) {
  state.objects = sheet_object_frames(shown, g);
  paint::Painter objects_painter = painter.clipped(mirrored);
  const ObjectMarks marks{app.grid_panel.selected_chart,
                          app.editing.text_box_edit ? std::optional(app.editing.text_box_edit->shape_id) : std::nullopt,
                          &paint::UiPalette::current(), &state.ink_paths};
  std::vector<ObjectRange> drawn;
  if (g.paper) {
    // Page by page, each cut at its own cells as the printed page cuts it.
    for (const Pane& page : state.panes) {
      const RectF clip = g.right_to_left ? RectF{g.mirror_x(page.clip.right), page.clip.top, g.mirror_x(page.clip.left), page.clip.bottom}
                                         : page.clip;
      paint::Painter page_painter = objects_painter.clipped(clip);
      std::vector<ObjectRange> on_page = draw_objects(page_painter, marks, g, *doc.workbook, sheet_index, &page);
      drawn.insert(drawn.end(), on_page.begin(), on_page.end());
    }
  } else {
    drawn = draw_objects(objects_painter, marks, g, *doc.workbook, sheet_index);
  }
  // Each chart's texts as drawn, for control clients that check what a person reads.
  for (ObjectFrame& frame : state.objects) {
    if (frame.type != "chart") continue;
    const auto range = std::ranges::find(drawn, frame.rect, &ObjectRange::rect);
    if (range == drawn.end()) continue;
    for (std::size_t i = range->first; i < range->last && i < state.paint.shapes.size(); ++i)
      if (const paint::Shape& s = state.paint.shapes[i]; s.kind == paint::ShapeKind::TextAt)
        frame.texts.push_back({s.text, s.size, s.color, s.family});
  }
}

// The active cell's list button beside it, over the objects; none while a cell is edited.
void paint_list_button(App& app, paint::Painter& painter, const GridGeometry& g, const model::Sheet& shown,
                       const engine::Selection& selection, const RectF& mirrored) {
  if (app.editing.cell_edit) return;
  const core::CellRef active = selection.active;
  std::optional<RectF> button = validation_button_rect(shown, g, active.row, active.col);
  if (!button) return;
  if (g.right_to_left) button = RectF{g.mirror_x(button->right), button->top, g.mirror_x(button->left), button->bottom};
  const paint::UiPalette& palette = paint::UiPalette::current();
  paint::Painter clipped = painter.clipped(mirrored);
  clipped.fill_rect(*button, palette.button_fill, 2.0f);
  clipped.stroke_rect(*button, palette.button_stroke, 1.0f, 2.0f);
  clipped.icon(RectF{button->left + 3.0f, button->top + 3.0f, button->right - 3.0f, button->bottom - 3.0f},
               static_cast<std::uint8_t>(IconKind::ChevronDown), palette.text_muted);
  const RectF shown_part = paint::intersect(*button, mirrored);
  if (shown_part.width() > 0.0f && shown_part.height() > 0.0f)
    describe_control("list button", active.to_a1(), true, std::nullopt, ImVec2(shown_part.left, shown_part.top),
                     ImVec2(shown_part.right, shown_part.bottom));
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
  const std::optional<GridGeometry> previous = begin_frame(app, state);
  const float pinch = app.grid_panel.pinch_factor;
  app.grid_panel.pinch_factor = 1.0f;

  ActiveBook active = active_book(app);
  const bool rtl = active.has_sheet && active.book->sheets[active.book->active_sheet]->right_to_left;
  const GridArea placed = place_area(app, region, rtl);
  const RectF& area = placed.area;

  paper_view_leave(app);
  if (previous && active.has_sheet) {
    if (!take_pointer_and_keys(app, platform, *previous, *active.book, placed.hovered)) return;
    active = active_book(app);
  }
  if (!active.has_sheet) return;
  engine::Document& doc = *active.doc;
  const std::size_t sheet_index = active.book->active_sheet;
  const model::Sheet& sheet = *active.book->sheets[sheet_index];
  // Keeps `sheet` alive while the zoom below replaces the snapshot.
  const std::shared_ptr<const model::Sheet> shared_sheet = active.book->sheets[sheet_index].share();
  const engine::Selection selection = doc.selection;

  app.grid_panel.pinch_factor = pinch;
  scroll_and_zoom_input(app, platform, sheet, placed.hovered);
  app.grid_panel.pinch_factor = 1.0f;
  zoom_animation(app, platform, sheet);
  // The zoom may have changed the snapshot: read the sheet again.
  const model::Sheet& shown = *doc.workbook->sheets[sheet_index];
  ViewPlace view = place_view(app, doc, sheet_index, shown, selection, area);

  const core::RangeRef last_range =
      selection.ranges.empty() ? core::RangeRef::single(selection.active) : selection.ranges.back();
  reveal_moved_selection(app, state, doc, sheet_index, last_range);
  GridGeometry g = view.paper ? GridGeometry::build_paper(shown, area, view.offset.x, view.offset.y, view.lines, view.paper, view.inset)
                              : GridGeometry::build(shown, area, view.offset.x, view.offset.y, view.lines);
  if (app.grid_panel.reveal_request) bring_into_view(app, doc, g, view.offset, shown, view.lines);
  if (view.stored) *view.stored = view.offset;
  const RectF mirrored = rtl ? RectF{g.mirror_x(g.cells.right), g.cells.top, g.mirror_x(g.cells.left), g.cells.bottom}
                             : g.cells;
  app.grid_panel.cells_rect = Rect{mirrored.left, mirrored.top, std::max(mirrored.width(), 0.0f), std::max(mirrored.height(), 0.0f)};

  const double now = platform.now_ms() / 1000.0;
  const RectF outline = glide(app, state, doc.id, sheet_index, last_range, g.range_rect(last_range), g.cells, now);
  if (state.glide.animating) platform.request_repaint();
  state.selection_outline = outline;
  // The copy outline marches while the copy waits for its destination, unless motion is off.
  state.copy_dash_phase = 0.0f;
  if (app.engine.clipboard && app.ui.animations) {
    const double phase = std::fmod(now / 0.12, 8.0);
    state.copy_dash_phase = std::isfinite(phase) ? static_cast<float>(phase < 0 ? phase + 8.0 : phase) : 0.0f;
    platform.request_repaint_after(60);
  }

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const RectF window_clip{draw.GetClipRectMin().x, draw.GetClipRectMin().y, draw.GetClipRectMax().x,
                          draw.GetClipRectMax().y};
  paint::Painter painter(state.paint, paint::intersect(area, window_clip));
  painter.fill_rect(area, paint::UiPalette::current().grid_cell_fill);
  const std::size_t mirror_begin = painter.marker();
  cells::picture_cache().bind(platform);
  paint_panes(app, state, painter, g, doc, sheet_index, shown, selection, outline);
  paint_frozen_split_lines(painter, g);
  const std::vector<core::CellRef> notes = paint_over_cells(app, state, painter, g, doc, sheet_index, shown);
  paint_headers_and_margins(app, state, painter, g, doc, sheet_index, shown, selection);
  // A right-to-left sheet is drawn left to right, then mirrored shape by shape.
  if (g.right_to_left) paint::mirror_shapes_x(state.paint, mirror_begin, painter.marker(), area.left + area.right);
  paint_objects(app, state, painter, g, doc, sheet_index, shown, mirrored);
  paint_list_button(app, painter, g, shown, selection, mirrored);

  state.last_geometry = g;
  vertical_scrollbar(app, platform, g, placed.strip);
  paint::replay(state.paint, draw);
  in_cell_editor(app, *doc.workbook, shown, g);
  paper_view_editor_field(app, platform, g);
  text_box_editor(app, g, shown);

  // The tips, then the pop-ups the input asked for; their commands may replace the snapshot.
  describe_filter_buttons(g, shown, state.panes);
  show_sheet_tips(app, state, g, doc, shown, notes);
  filter_dropdown_frame(app, state);
  grid_menus_frame(app, state, g);
}

}  // namespace tabulon::ui::grid
