// The grid's pointer: where a press lands decides the gesture (freeze handle, header border,
// header, fill handle, selection border, cell); each frame of the drag runs its step, and the
// release runs what the gesture leaves behind. Every change is a command.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "grid/grid_actions.hpp"
#include "grid/grid_input.hpp"
#include "grid/grid_state.hpp"
#include "grid/objects.hpp"
#include "grid/outline_gutter.hpp"
#include "grid/pointer.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

// Bounds the scan in fill_down_beside, whose counter stops the loop after this many rows even when
// the neighbour column is still filled.
constexpr std::uint32_t kMaxFillDownRows = 1'000'000;

// Ten significant digits without trailing zeros, so 8.43 reads "8.43" and 64.0 reads "64".
std::string number_text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

void select_quietly(App& app, SentCommand select) { app.run_quietly(std::move(select)); }

// Hands back the command's result, for release to pass to show_failure when a column move or a
// fill is refused.
std::expected<JsonValue, std::string> run_sent(App& app, SentCommand command) {
  return app.run_command(command.id, std::move(command.params));
}

// Falls back to the active cell when no range is listed, so callers have a range to work with. The
// fill handle and the movable border belong to this range, not to the earlier ones of a multiple
// selection.
core::RangeRef last_range(const engine::Selection& s) {
  return s.ranges.empty() ? core::RangeRef::single(s.active) : s.ranges.back();
}

// The one range of whole columns the selection is, when it is exactly that.
std::optional<core::RangeRef> whole_column_selection(const engine::Selection& s) {
  // Two separate blocks of whole columns give nothing, since a column move carries one first and
  // one last column.
  if (s.ranges.size() != 1 || !s.ranges[0].spans_all_rows()) return std::nullopt;
  return s.ranges[0];
}

// The selected whole columns (rows) joined, when `line` lies in one of them; else that line alone.
std::string lines_param(const engine::Selection& s, std::uint32_t line, bool columns) {
  std::vector<core::RangeRef> whole;
  bool inside_one = false;
  for (const core::RangeRef& r : s.ranges) {
    const bool is_whole = columns ? r.spans_all_rows() : r.start.col == 0 && r.end.col == core::kLastCol;
    if (!is_whole) continue;
    whole.push_back(r);
    if (columns ? (line >= r.start.col && line <= r.end.col) : (line >= r.start.row && line <= r.end.row))
      inside_one = true;
  }
  if (inside_one) return engine::ranges_to_a1_list(whole);
  return (columns ? core::RangeRef::whole_columns(line, line) : core::RangeRef::whole_rows(line, line)).to_a1();
}

// The same test of wholeness as in lines_param, for callers that need only the answer and not the
// text.
bool in_whole_lines(const engine::Selection& s, std::uint32_t line, bool columns) {
  return std::ranges::any_of(s.ranges, [&](const core::RangeRef& r) {
    if (columns) return r.spans_all_rows() && line >= r.start.col && line <= r.end.col;
    return r.start.col == 0 && r.end.col == core::kLastCol && line >= r.start.row && line <= r.end.row;
  });
}

// Row 0 stays in view when rows are frozen; otherwise it is the row one point inside the cells'
// top edge. A header press uses this to name a cell that is on screen rather than one far above
// the view.
std::uint32_t top_visible_row(const GridGeometry& g) { return g.frozen_rows > 0 ? 0 : g.row_at_y(g.cells.top + 1.0f); }
std::uint32_t left_visible_col(const GridGeometry& g) { return g.frozen_cols > 0 ? 0 : g.col_at_x(g.cells.left + 1.0f); }

// A second press on the same thing within the window, Shift released, is a double click.
bool double_click(App& app, Region region, std::uint32_t row, std::uint32_t col, double now, bool shift) {
  // Both coordinates must match, so border presses pass 0 for the axis they don't use. The last
  // comparison refuses a time earlier than the noted click, which would otherwise give a negative
  // interval and count as quick.
  const std::optional<LastClick>& last = app.grid_panel.last_click;
  return !shift && last && last->region == static_cast<std::uint8_t>(region) && last->row == row && last->col == col &&
         now - last->at_ms < kDoubleClickMs && now >= last->at_ms;
}

void note_click(App& app, Region region, std::uint32_t row, std::uint32_t col, double now) {
  // There is one slot, so noting a press on something else in between breaks the pair.
  app.grid_panel.last_click = LastClick{row, col, now, static_cast<std::uint8_t>(region)};
}

void show_failure(App& app, std::expected<JsonValue, std::string> result) {
  if (!result) app.widgets.message_box = MessageBox{kProgramTitle, error_detail(result.error())};
}

// Fill down beside the data: as far as the neighbour column holds values below the source.
void fill_down_beside(App& app, const model::Sheet& sheet, const core::RangeRef& source) {
  // The column to the left guides the fill; a source that starts in column 0 looks to the column
  // right of its end instead.
  const std::uint32_t neighbour = source.start.col > 0 ? source.start.col - 1 : source.end.col + 1;
  // A source spanning every column has no neighbour, and one ending on the last row has nothing
  // below it to fill.
  if (neighbour > core::kLastCol || source.end.row >= core::kLastRow) return;
  std::uint32_t last = source.end.row;
  // Stops at the first empty neighbour. With the source in row 1 and neighbours filled through row
  // 9, `last` ends at 9 and the target is rows 1 to 9, source included.
  for (std::uint32_t row = source.end.row + 1, n = 0; row <= core::kLastRow && n < kMaxFillDownRows; ++row, ++n) {
    if (sheet.value_at(row, neighbour).is_empty()) break;
    last = row;
  }
  // The neighbour directly below the source is empty, so there is nothing to fill and no command
  // is sent.
  if (last == source.end.row) return;
  core::RangeRef target = source;
  target.end.row = last;
  sent::send(app, sent::auto_fill(source, target));
}

// Tries the gestures in order: resize on a border, a reference for the formula being edited,
// moving the selected columns, then selecting. A border lies over a column, so testing it later
// would turn resizes into selections.
void press_column_header(App& app, const GridGeometry& g, const engine::Document& doc, const Pointer& p) {
  GridDrag& drag = app.grid_panel.drag;
  // The size at the press is kept without zoom: a border at 264 of a column starting at 200, at
  // scale 2, gives 32. drag_step adds the unscaled travel to it.
  if (const auto border = g.column_resize_hit(p.x)) {
    drag = GridDrag{.kind = DragKind::ResizeColumn, .line = border->first, .press = p.x,
                    .size_at_press = (border->second - g.col_x(border->first)) / g.scale};
    return;
  }
  const std::uint32_t col = g.col_at_x(p.x);
  const std::size_t sheet_index = doc.workbook->active_sheet;
  // While an edit can take a reference, the press writes the whole column into it and leaves the
  // selection alone; no drag begins.
  if (can_point(app)) {
    (void)insert_point_reference(app, core::RangeRef::whole_columns(col, col), doc.workbook->sheets[sheet_index]->name,
                                 sheet_index);
    return;
  }
  const std::optional<core::RangeRef> columns = whole_column_selection(doc.selection);
  // Only a plain press inside the one selected block moves it. With a modifier held the press goes
  // on to the selection below, so Shift can still extend and Ctrl still add.
  if (!p.ctrl && !p.shift && !p.alt && columns && col >= columns->start.col && col <= columns->end.col) {
    drag = GridDrag{.kind = DragKind::MoveColumns, .first_col = columns->start.col, .last_col = columns->end.col,
                    .target_col = col};
    return;
  }
  // Shift extends from the active cell's column: active column 2 and a press on 5 select 2 to 5.
  // The min and max below serve a press to the left of the anchor.
  const std::uint32_t anchor = p.shift ? doc.selection.active.col : col;
  select_range(app, core::RangeRef::whole_columns(std::min(anchor, col), std::max(anchor, col)), p.ctrl,
               core::CellRef{top_visible_row(g), col});
  // The anchor stays fixed while drag_step rebuilds the range from it to the column under the
  // pointer.
  drag = GridDrag{.kind = DragKind::SelectColumns, .anchor = anchor};
}

// Works as press_column_header does, except that a press inside selected rows starts no move and
// simply selects.
void press_row_header(App& app, const GridGeometry& g, const engine::Document& doc, const Pointer& p) {
  GridDrag& drag = app.grid_panel.drag;
  if (const auto border = g.row_resize_hit(p.y)) {
    drag = GridDrag{.kind = DragKind::ResizeRow, .line = border->first, .press = p.y,
                    .size_at_press = (border->second - g.row_y(border->first)) / g.scale};
    return;
  }
  const std::uint32_t row = g.row_at_y(p.y);
  const std::size_t sheet_index = doc.workbook->active_sheet;
  if (can_point(app)) {
    (void)insert_point_reference(app, core::RangeRef::whole_rows(row, row), doc.workbook->sheets[sheet_index]->name,
                                 sheet_index);
    return;
  }
  const std::uint32_t anchor = p.shift ? doc.selection.active.row : row;
  select_range(app, core::RangeRef::whole_rows(std::min(anchor, row), std::max(anchor, row)), p.ctrl,
               core::CellRef{row, left_visible_col(g)});
  drag = GridDrag{.kind = DragKind::SelectRows, .anchor = anchor};
}

// The order of the tests is the priority of what overlaps in a cell: dropdown buttons, an open
// edit, the armed format painter, the fill handle, the selection border, and last the cell itself.
// Each earlier case returns before the selection changes.
void press_cell(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, double now) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  const core::CellRef cell = g.cell_at(p.x, p.y);
  GridPanelState& panel = app.grid_panel;
  const core::CellRef active = doc->selection.active;
  if (const auto button = validation_button_rect(sheet, g, active.row, active.col); button && button->contains(p.x, p.y)) {
    panel.popups.list_dropdown = std::pair{active.row, active.col};
    return;
  }
  if (const auto filter = filter_button_hit(sheet, g, p.x, p.y)) {
    panel.popups.filter_dropdown = std::pair{filter->row, filter->col};
    // The pointer was mirrored on a right-to-left sheet; mirroring it again gives the screen
    // position the popup is anchored to.
    panel.popups.filter_anchor = {g.right_to_left ? g.mirror_x(p.x) : p.x, p.y};
    return;
  }
  if (app.editing.cell_edit) {
    // A press on the open edit's own box moves its caret there instead.
    if (const auto& box = app.editing.cell_box_rect; box && !app.editing.cell_edit->in_formula_bar) {
      // Compared with the raw mouse position rather than `p`, because the edit's box is held in
      // screen coordinates, unmirrored.
      const ImVec2 mouse = ImGui::GetIO().MousePos;
      if (mouse.x >= (*box)[0] && mouse.x < (*box)[2] && mouse.y >= (*box)[1] && mouse.y < (*box)[3]) return;
    }
    if (can_point(app)) {
      const std::size_t index = doc->workbook->active_sheet;
      const std::string name = doc->workbook->sheets[index]->name;
      panel.pointing.reset();  // a new press points at a new reference
      if (insert_point_reference(app, core::RangeRef::single(cell), name, index)) {
        app.editing.cell_edit->point_active = true;
        app.editing.cell_edit->point = cell;
        panel.drag = GridDrag{.kind = DragKind::SelectCells};
      }
      return;
    }
    // An edit that can't be committed takes the press: the selection stays where it is and no drag
    // begins.
    if (!app.commit_editor()) return;
    // Looked up again, since the commit ran in between and the earlier pointer may no longer be
    // the active document.
    doc = active_doc(app);
    if (!doc) return;
  }
  if (app.engine.format_pick) {
    // The armed painter takes the press: the cells clicked or dragged over are its target.
    select_quietly(app, sent::select_cell(cell));
    panel.drag = GridDrag{.kind = DragKind::PaintFormats};
    panel.selection_dragging = true;
    return;
  }
  const core::RangeRef last = last_range(doc->selection);
  // Tested before the border, because the two hit areas can meet at the range's corner, where the
  // handle has to win.
  if (on_fill_handle(g, last, p.x, p.y)) {
    // Keyed by the range's end cell, so two presses count as a pair only while the same corner
    // carries the handle.
    if (double_click(app, Region::FillHandle, last.end.row, last.end.col, now, p.shift)) {
      panel.last_click.reset();
      panel.selection_dragging = false;
      fill_down_beside(app, sheet, last);
      return;
    }
    note_click(app, Region::FillHandle, last.end.row, last.end.col, now);
    // The target starts equal to the source, which lets release recognise a fill that went
    // nowhere.
    panel.drag = GridDrag{.kind = DragKind::Fill, .first_row = last.start.row, .last_row = last.end.row,
                          .fill_first_col = last.start.col, .fill_last_col = last.end.col};
    return;
  }
  if (on_selection_border(g, last, p.x, p.y)) {
    // The pressed cell is kept besides the range's start, so the range keeps its distance to the
    // pointer while it moves, wherever on the border it was grabbed.
    panel.drag = GridDrag{.kind = DragKind::MoveSelection, .target_col = last.start.col, .press_row = cell.row,
                          .press_col = cell.col, .target_row = last.start.row};
    return;
  }
  if (double_click(app, Region::Cell, cell.row, cell.col, now, p.shift)) {
    // Forgetting the click keeps a quick third press from counting as another double click.
    panel.last_click.reset();
    app.begin_cell_edit(std::nullopt);
    return;
  }
  note_click(app, Region::Cell, cell.row, cell.col, now);
  if (p.shift) {
    // The range runs from the active cell to the pressed one, and the active cell stays where it
    // was.
    select_quietly(app, sent::select_ranges(core::RangeRef{active, cell}.to_a1(), active));
    if (engine::Document* after = active_doc(app)) after->selection.anchor = active;
  } else if (p.ctrl) {
    select_range(app, core::RangeRef::single(cell), true, cell);
  } else {
    select_quietly(app, sent::select_cell(cell));
    // Must follow the selection above, because the checkbox test looks at the active cell, which
    // is the pressed cell only from here on.
    if (active_cell_is_checkbox(sheet, app)) sent::send(app, sent::toggle_checkbox(cell));
    // A link opens from the left four fifths of its cell: in a cell from 100 to 200, a press left
    // of 180 follows it and the rest only selects. Alt or Super selects without following.
    const auto link = sheet.hyperlinks.find(cell);
    const RectF r = g.cell_rect(cell.row, cell.col);
    if (link != sheet.hyperlinks.end() && !p.alt && !ImGui::GetIO().KeyCtrl && !ImGui::GetIO().KeySuper &&
        p.x < r.left + 0.8f * r.width())
      follow_hyperlink(app, link->second.target);
  }
  panel.drag = GridDrag{.kind = DragKind::SelectCells};
  panel.selection_dragging = true;
}

// Sends a press to the first thing that claims it. Outline buttons and objects come before headers
// and cells, so a chart lying over cells gets its own press. `p` is the place of the press, which
// need not be where the pointer is now.
void handle_press(App& app, Platform& platform, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  const double now = platform.now_ms();
  GridPanelState& panel = app.grid_panel;
  if (const auto button = outline::hit(g, sheet, p.x, p.y)) {
    app.dispatch(outline::button_command(*button));
    return;
  }
  if (press_object(app, g, sheet, p, now)) return;
  const bool column_header = in_column_header(g, p.x, p.y);
  const bool row_header = in_row_header(g, p.x, p.y);
  // Double clicks on a header border fit the line to its content.
  if (column_header) {
    // The first press on a border is only noted here and goes on to press_column_header, which
    // begins the resize. The second one fits the width and returns, so it starts no resize.
    if (const auto border = g.column_resize_hit(p.x)) {
      const std::uint32_t col = border->first;
      if (double_click(app, Region::ColumnBorder, 0, col, now, p.shift)) {
        panel.last_click.reset();
        panel.drag = GridDrag{};
        panel.selection_dragging = false;
        // A column inside a selected block of whole columns is sent without a number; any other is
        // named by its own.
        sent::send(app, sent::autofit_line(true, in_whole_lines(doc->selection, col, true)
                                                     ? std::nullopt
                                                     : std::optional<std::uint32_t>(col)));
        platform.request_repaint();
        return;
      }
      note_click(app, Region::ColumnBorder, 0, col, now);
    }
  } else if (row_header) {
    // The row counterpart: the row is the key of the click and the column is 0.
    if (const auto border = g.row_resize_hit(p.y)) {
      const std::uint32_t row = border->first;
      if (double_click(app, Region::RowBorder, row, 0, now, p.shift)) {
        panel.last_click.reset();
        panel.drag = GridDrag{};
        panel.selection_dragging = false;
        sent::send(app, sent::autofit_line(false, in_whole_lines(doc->selection, row, false)
                                                      ? std::nullopt
                                                      : std::optional<std::uint32_t>(row)));
        platform.request_repaint();
        return;
      }
      note_click(app, Region::RowBorder, row, 0, now);
    }
  }
  // Comes before the header and cell gestures, so the handle wins where it overlaps them. The drag
  // starts from the present frozen count, which release compares against.
  if (on_column_freeze_handle(g, p.x, p.y)) {
    panel.drag = GridDrag{.kind = DragKind::FreezePanes, .line = g.frozen_cols, .columns = true};
    return;
  }
  if (on_row_freeze_handle(g, p.x, p.y)) {
    panel.drag = GridDrag{.kind = DragKind::FreezePanes, .line = g.frozen_rows, .columns = false};
    return;
  }
  if (column_header) return press_column_header(app, g, *doc, p);
  if (row_header) return press_row_header(app, g, *doc, p);
  if (in_cells(g, p.x, p.y)) press_cell(app, g, sheet, p, now);
}

// Selects what was pressed and records which menu to open and where. The anchors use `screen_x`,
// since `p.x` is mirrored on a right-to-left sheet.
void secondary_press(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p, float screen_x) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  GridPopupRequests& popups = app.grid_panel.popups;
  // An object's own menu, never the menu of the cell under it; the object becomes selected.
  if (const std::optional<ObjectHit> hit = object_at(g, sheet, p.x, p.y)) {
    app.grid_panel.selected_chart = hit->id;
    popups.cell_menu.reset();
    popups.object_menu = GridPopupRequests::ObjectMenu{std::string(hit->kind), hit->id, hit->text_box, {screen_x, p.y}};
    return;
  }
  if (in_cells(g, p.x, p.y)) {
    const core::CellRef cell = g.cell_at(p.x, p.y);
    // A press inside the selection keeps it, so the menu can act on all of it; a press outside
    // selects that cell first.
    if (std::ranges::none_of(doc->selection.ranges, [&](const core::RangeRef& r) { return r.contains(cell); }))
      select_quietly(app, sent::select_cell(cell));
    popups.object_menu.reset();
    popups.cell_menu = std::pair{screen_x, p.y};
    return;
  }
  const bool columns = in_column_header(g, p.x, p.y);
  if (!columns && !in_row_header(g, p.x, p.y)) return;
  const std::uint32_t line = columns ? g.col_at_x(p.x) : g.row_at_y(p.y);
  // As with cells, a header that is already part of a selected whole line keeps the selection, and
  // any other line replaces it.
  if (!in_whole_lines(doc->selection, line, columns)) {
    const core::RangeRef whole = columns ? core::RangeRef::whole_columns(line, line) : core::RangeRef::whole_rows(line, line);
    select_quietly(app, sent::select_ranges(whole.to_a1()));
  }
  popups.object_menu.reset();
  popups.header_menu = columns ? GridPopupRequests::Header::Column : GridPopupRequests::Header::Row;
  popups.header_anchor = {screen_x, p.y};
}

// Live resizes run their command each frame the rounded size changes; the steps after the
// first of one drag fold into its undo entry.
void live_step(App& app, GridDrag& drag, SentCommand command) {
  // The command must run before the undo merge, because it makes the entry that is folded. `moved`
  // is set last, so the first step keeps an entry of its own: widths 70, 71 and 72 sent in one
  // drag undo together.
  sent::send(app, std::move(command));
  if (drag.moved) coalesce_undo(app);
  drag.moved = true;
}

// Runs once per frame while the button is held, after the frame of the press. Selections and
// resizes take effect at once; moves, fills and freezes only update the drag's target, which
// release carries out.
void drag_step(App& app, Platform& platform, const GridGeometry& g, const Pointer& p) {
  GridDrag& drag = app.grid_panel.drag;
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  // Scroll speed near or beyond an edge. With cells from 100 to 500, a pointer at 105 scrolls up
  // by 20, one at 480 scrolls down by 20, and one between 112 and 476 doesn't scroll.
  const float vy = p.y < g.cells.top + 12.0f ? -20.0f : p.y > g.cells.bottom - 24.0f ? 20.0f : 0.0f;
  const float vx = p.x < g.cells.left + 12.0f ? -30.0f : p.x > g.cells.right - 24.0f ? 30.0f : 0.0f;
  // Clamped, because a drag may leave the cells' area and the gestures below still need a cell.
  const core::CellRef cell = clamped_cell_at(g, p.x, p.y);
  switch (drag.kind) {
    case DragKind::SelectCells:
    case DragKind::PaintFormats:
      drag_extend_selection(app, g, p.x, p.y);
      break;
    case DragKind::SelectRows:
    case DragKind::SelectColumns: {
      const bool columns = drag.kind == DragKind::SelectColumns;
      const std::uint32_t to = columns ? cell.col : cell.row;
      const std::uint32_t a = std::min(drag.anchor, to), b = std::max(drag.anchor, to);
      const core::RangeRef whole = columns ? core::RangeRef::whole_columns(a, b) : core::RangeRef::whole_rows(a, b);
      select_quietly(app, sent::select_ranges(whole.to_a1(), doc->selection.active));
      break;
    }
    case DragKind::MoveColumns: {
      // The target is the boundary to drop at, not a column. Over column 4, starting at 200 and 80
      // wide on screen, a pointer at 230 gives 4 and one at 240 or beyond gives 5.
      std::uint32_t target = cell.col;
      if (p.x >= g.col_x(cell.col) + static_cast<float>(g.col_size(cell.col)) * g.scale * 0.5f) ++target;
      drag.target_col = std::min(target, core::kLastCol);
      // Dropping at a boundary of the block or inside it changes nothing: for columns 2 to 3, the
      // targets 2, 3 and 4 leave `moved` false, and release then sends no command.
      drag.moved = drag.target_col < drag.first_col || drag.target_col > drag.last_col + 1;
      break;
    }
    case DragKind::ResizeColumn: {
      // Travel is divided by the zoom before it is added: pressed at 264, now at 284, scale 2 and
      // a starting size of 32 give 42. Dragging past the column's left edge stops at 0.
      const double width = std::max(0.0, static_cast<double>(p.x - drag.press) / g.scale + drag.size_at_press);
      const double rounded = std::round(width);
      app.grid_panel.size_tip = SizeTip{column_width_tip(width), platform.now_ms()};
      // Skips frames whose rounded width was already sent, so a still pointer runs no commands.
      // The tip above is refreshed regardless, to keep its time current.
      if (drag.moved && rounded == drag.sent_size) break;
      drag.sent_size = static_cast<float>(rounded);
      live_step(app, drag, sent::line_size(true, lines_param(doc->selection, drag.line, true), rounded));
      break;
    }
    case DragKind::ResizeRow: {
      // The same sum as for a column's width, along y.
      const double height = std::max(0.0, static_cast<double>(p.y - drag.press) / g.scale + drag.size_at_press);
      const double rounded = std::round(height);
      app.grid_panel.size_tip = SizeTip{row_height_tip(height), platform.now_ms()};
      if (drag.moved && rounded == drag.sent_size) break;
      drag.sent_size = static_cast<float>(rounded);
      live_step(app, drag, sent::line_size(false, lines_param(doc->selection, drag.line, false), rounded));
      break;
    }
    case DragKind::Fill: {
      // Worked out from the selection each frame, not from the previous target, so moving the
      // pointer back shrinks the fill again.
      const core::RangeRef source = last_range(doc->selection);
      const core::RangeRef target = fill_target_range(source, cell.row, cell.col);
      drag.first_row = target.start.row;
      drag.last_row = target.end.row;
      drag.fill_first_col = target.start.col;
      drag.fill_last_col = target.end.col;
      drag.moved = true;
      break;
    }
    case DragKind::FreezePanes:
      drag.line = boundary_at(g, drag.columns ? p.x : p.y, drag.columns);
      drag.moved = true;
      break;
    case DragKind::MoveSelection: {
      const core::RangeRef source = last_range(doc->selection);
      // Signed 64-bit, since the result can fall below zero: a range starting at row 2, grabbed at
      // row 5 and dragged to row 1, gives -2, which the clamp turns into 0. Unsigned arithmetic
      // would wrap to a huge row.
      const std::int64_t row = static_cast<std::int64_t>(source.start.row) + cell.row - drag.press_row;
      const std::int64_t col = static_cast<std::int64_t>(source.start.col) + cell.col - drag.press_col;
      drag.target_row = static_cast<std::uint32_t>(std::clamp<std::int64_t>(row, 0, core::kLastRow));
      drag.target_col = static_cast<std::uint32_t>(std::clamp<std::int64_t>(col, 0, core::kLastCol));
      // Once set it stays set, so returning to the pressed cell is still a drag and not the click
      // that release would otherwise make of it.
      drag.moved = drag.moved || cell.row != drag.press_row || cell.col != drag.press_col;
      break;
    }
    case DragKind::MoveObject:
      object_step(app, g, p);
      break;
    case DragKind::None:
      break;
  }
  float sx = 0.0f, sy = 0.0f;
  // Each gesture scrolls only along the axes it works in. Resizes, freeze drags and object drags
  // get no edge scrolling here.
  switch (drag.kind) {
    case DragKind::SelectCells: case DragKind::PaintFormats: case DragKind::Fill: case DragKind::MoveSelection:
      sx = vx, sy = vy;
      break;
    case DragKind::SelectRows: sy = vy; break;
    case DragKind::SelectColumns: case DragKind::MoveColumns: sx = vx; break;
    default: break;
  }
  if (sx != 0.0f || sy != 0.0f) {
    app.scroll_by(sx, sy);  // the pointer is already mirrored: these are sheet terms
    // Asks for another frame, so scrolling goes on while the pointer rests near the edge.
    platform.request_repaint();
  }
}

void release(App& app, const GridGeometry& g, const Pointer& p) {
  // The drag is taken out before anything runs, so every exit below leaves the grid without a
  // gesture, even when there is no document or a command fails.
  const GridDrag drag = std::exchange(app.grid_panel.drag, GridDrag{});
  app.grid_panel.selection_dragging = false;
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  switch (drag.kind) {
    case DragKind::SelectCells:
      // The frame of the release runs no drag_step, so the selection is extended here to where the
      // button was let go.
      drag_extend_selection(app, g, p.x, p.y);
      break;
    case DragKind::PaintFormats: {
      drag_extend_selection(app, g, p.x, p.y);
      // Read after the last extension, so the format goes onto the final range. If the painter is
      // no longer armed, nothing is painted.
      const engine::Document* now = active_doc(app);
      if (!now || !app.engine.format_pick) break;
      app.dispatch(sent::format_paint(last_range(now->selection)));
      break;
    }
    case DragKind::MoveColumns:
      if (drag.moved)
        show_failure(app, run_sent(app, sent::move_columns(drag.first_col, drag.last_col, drag.target_col)));
      break;
    case DragKind::Fill: {
      const core::RangeRef source = last_range(doc->selection);
      const core::RangeRef target{{drag.first_row, drag.fill_first_col}, {drag.last_row, drag.fill_last_col}};
      // drag_step sets `moved` on any frame of a fill, so comparing the ranges is what detects a
      // pointer back on the source. Ctrl is read at the release, not at the press.
      if (drag.moved && !(target == source))
        show_failure(app, run_sent(app, sent::auto_fill(source, target, p.ctrl ? "alternate" : "series")));
      break;
    }
    case DragKind::FreezePanes: {
      if (!drag.moved) break;
      const core::CellRef now{g.frozen_rows, g.frozen_cols};
      // The frozen counts written as a cell, with the other axis kept: with 2 rows frozen,
      // dragging the column edge to boundary 3 gives row 2, column 3.
      const core::CellRef cell = drag.columns ? core::CellRef{g.frozen_rows, drag.line} : core::CellRef{drag.line, g.frozen_cols};
      if (!(cell == now)) sent::send(app, sent::freeze_panes_at(cell));
      break;
    }
    case DragKind::MoveSelection: {
      const core::RangeRef source = last_range(doc->selection);
      if (!drag.moved) {
        // A press on the border that never moved is a click on the cell.
        select_quietly(app, sent::select_cell(core::CellRef{drag.press_row, drag.press_col}));
        break;
      }
      // Dragged away and back to the start: a cut and paste onto itself is skipped.
      if (drag.target_row == source.start.row && drag.target_col == source.start.col) break;
      // The cut has to come first, since the paste places what the cut has taken.
      sent::send(app, sent::cut_range(source));
      sent::send(app, sent::paste_at(core::CellRef{drag.target_row, drag.target_col}));
      break;
    }
    default:
      break;
  }
}

// Chooses the cursor, the tooltip and the hovered cell. The tests run from the most specific
// target to the least and return at the first match, much as a press would be decided.
void hover(App& app, const GridGeometry& g, const model::Sheet& sheet, const Pointer& p) {
  GridPanelState& panel = app.grid_panel;
  const ImGuiIO& io = ImGui::GetIO();
  const bool idle = panel.drag.kind == DragKind::None && !io.MouseDown[0];
  // A freeze drag keeps its cursor wherever the pointer goes, including off the handle.
  if (panel.drag.kind == DragKind::FreezePanes) {
    ImGui::SetMouseCursor(panel.drag.columns ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    return;
  }
  if (panel.drag.kind == DragKind::MoveObject && panel.drag.resize) return ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
  // Only the selected object offers its corner, and only when it is the one found under the
  // pointer.
  if (panel.selected_chart && idle)
    if (const auto hit = object_at(g, sheet, p.x, p.y); hit && hit->id == *panel.selected_chart && near_corner(hit->rect, p.x, p.y))
      return ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
  if (on_column_freeze_handle(g, p.x, p.y) || on_row_freeze_handle(g, p.x, p.y)) {
    const bool columns = on_column_freeze_handle(g, p.x, p.y);
    ImGui::SetMouseCursor(columns ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    if (idle) ImGui::SetTooltip("%s", std::string(tr(columns ? "Drag to freeze columns" : "Drag to freeze rows")).c_str());
    return;
  }
  if (in_column_header(g, p.x, p.y) && g.column_resize_hit(p.x)) return ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (in_row_header(g, p.x, p.y) && g.row_resize_hit(p.y)) return ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  const engine::Document* doc = active_doc(app);
  if (!doc) return;
  const core::RangeRef last = last_range(doc->selection);
  // With an edit open, press_cell deals with the edit before it looks at the handle, so no fill
  // cursor is offered then.
  if (!app.editing.cell_edit && on_fill_handle(g, last, p.x, p.y)) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (idle)
      ImGui::SetTooltip("%s", std::string(tr("Drag to fill cells. Drag from inside a cell to select a range.")).c_str());
    return;
  }
  if (in_cells(g, p.x, p.y)) {
    const core::CellRef cell = g.cell_at(p.x, p.y);
    // Set only when the pointer is on plain cells or the selection border; the caller clears the
    // old value first, so the earlier returns leave none.
    panel.hovered_cell = std::pair{cell.row, cell.col};
    if (!app.editing.cell_edit && on_selection_border(g, last, p.x, p.y)) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    return;
  }
  if (in_column_header(g, p.x, p.y)) {
    const auto columns = whole_column_selection(doc->selection);
    const std::uint32_t col = g.col_at_x(p.x);
    // Shows that a press here would move the block, the case press_column_header checks for.
    if (columns && col >= columns->start.col && col <= columns->end.col) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
  }
}

}  // namespace

bool in_cells(const GridGeometry& g, float x, float y) { return g.cells.contains(x, y); }

std::string column_width_tip(double width) {
  // Above 12 pixels, 5 are taken off and each 7 make one unit: 64 gives 59 / 7, shown as 8.43. Up
  // to 12, the width is a share of 12, so 6 gives 0.5. Both formulas give 1 at 12, so the tip
  // doesn't jump there.
  const double chars = width > 12.0 ? std::trunc((width - 5.0) / 7.0 * 100.0 + 0.5) / 100.0
                                    : std::round(width / 12.0 * 100.0) / 100.0;
  return "Width: " + number_text(chars) + " (" + number_text(std::round(width)) + " pixels)";
}

std::string row_height_tip(double height) {
  // The row takes the rounded height: the points shown are that height's, to two places.
  const double pixels = std::round(height);
  // Three quarters of a point per pixel: a height of 20.4 rounds to 20 and reads "15.00 (20
  // pixels)".
  char points[32];
  std::snprintf(points, sizeof points, "%.2f", pixels * 0.75);
  return "Height: " + std::string(points) + " (" + number_text(pixels) + " pixels)";
}

// Called each frame, it settles the hover, then the ink tools, then a new press, then the drag
// under way. The order matters: a stroke ends the frame before the press is seen, and a drag begun
// by the press can end in the same call.
void grid_pointer_input(App& app, Platform& platform, const GridGeometry& g, const model::Sheet& sheet, bool hovered) {
  if (app.editing.text_box_edit) return;
  const ImGuiIO& io = ImGui::GetIO();
  GridPanelState& panel = app.grid_panel;
  // A reference being pointed at has meaning only inside an edit, so it goes when the edit does.
  if (!app.editing.cell_edit) panel.pointing.reset();
  const float screen_x = io.MousePos.x;
  // Mirroring happens here once, so the handlers can treat every sheet as left to right. What is
  // placed on the screen needs the raw x instead.
  const auto pointer_at = [&](float x, float y) {
    return Pointer{g.right_to_left ? g.mirror_x(x) : x, y, io.KeyCtrl, io.KeyShift, io.KeyAlt};
  };
  const Pointer p = pointer_at(io.MousePos.x, io.MousePos.y);
  // On paper only the pages' cells are cells: margins, bands, rulers and the desk are the
  // view's own.
  if (g.paper && panel.drag.kind == DragKind::None) {
    const auto on_cells = [&](float x, float y) {
      // Right and bottom edges are excluded here, unlike a test that takes the edges in; the page
      // lookup then rejects points that fall between or beside the pages' cells.
      const bool inside = x >= g.cells.left && x < g.cells.right && y >= g.cells.top && y < g.cells.bottom;
      return inside && g.paper->cell_at_point(g.paper_x(x), g.paper_y(y));
    };
    // The place of the press decides, not the present position, as the pointer may have moved on
    // since the button went down.
    const ImVec2 press = io.MouseClicked[0] ? io.MouseClickedPos[0] : io.MouseClicked[1] ? io.MouseClickedPos[1] : io.MousePos;
    const Pointer at = pointer_at(press.x, press.y);
    // Clearing `hovered` stops both the hover and the presses below. A running drag skips this
    // whole block, so it may cross margins freely.
    if (!on_cells(at.x, at.y)) hovered = false;
  }
  if (hovered) {
    panel.hovered_cell.reset();
    hover(app, g, sheet, p);
  }
  put_away_ink_elsewhere(app);
  InkOutcome ink = InkOutcome::None;
  if (panel.drag.kind == DragKind::None) {
    // The pen is asked first and the eraser only if the pen wanted nothing; neither is asked
    // during a drag.
    ink = pen_input(app, g, p, hovered);
    if (ink == InkOutcome::None) ink = eraser_input(app, g, sheet, p, hovered);
  }
  if (ink == InkOutcome::Taken) return;
  if (ink == InkOutcome::Click || (panel.drag.kind == DragKind::None && hovered && io.MouseClicked[0])) {
    // A tool's click is pressed and let go by now: the press is taken as it came, and the
    // drag it began ends below.
    handle_press(app, platform, g, sheet, pointer_at(io.MouseClickedPos[0].x, io.MouseClickedPos[0].y));
  } else if (panel.drag.kind == DragKind::None && hovered && io.MouseClicked[1]) {
    secondary_press(app, g, sheet, p, screen_x);
  }
  if (panel.drag.kind == DragKind::None) return;
  if (io.MouseDown[0]) {
    // The frame of the press is skipped, as handle_press has just dealt with that position.
    if (!io.MouseClicked[0]) drag_step(app, platform, g, p);
  } else {
    // Reached too when the button went down and up within one frame, so the gesture begun above is
    // finished at once.
    release(app, g, p);
    platform.request_repaint();
  }
}

}  // namespace tabulon::ui::grid
