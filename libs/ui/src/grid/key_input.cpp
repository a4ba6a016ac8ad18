// The grid's keyboard: the frame's events in order. Copy, cut and paste arrive as their own
// events; typed text begins an entry; a key goes to the chord table, then the plain keys,
// then the chord table's Ctrl rows tried after them.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "grid/cell_value_text.hpp"
#include "grid/grid_actions.hpp"
#include "grid/grid_input.hpp"
#include "grid/keymap.hpp"
#include "grid/objects.hpp"
#include "sent/grid_sends.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

// The keys that would begin an entry begin none while a chart, picture or shape is selected:
// the person looks at the object, and the cells behind it are not what they type into.
bool begin_entry(App& app, std::optional<std::string> text) {
  if (app.grid_panel.selected_chart) return false;
  return app.begin_cell_edit(std::move(text));
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) return true;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The serial of the platform's clock in the workbook's date system.
double clock_serial(const Platform& platform, const model::Workbook& book) {
  const double now = platform.now_ms();
  double serial = now >= 0.0 ? now / 86'400'000.0 + 25'569.0 : 46'302.5;
  if (core::uses_1904(book.date_system)) serial -= 1'462.0;
  return serial;
}

// Today as the user's calendar shows it, as TODAY() gives it: the clock's date in the local
// time zone, not in UTC, which is a day off around midnight.
std::string today_text(const Platform& platform, const model::Workbook& book) {
  const double now = platform.now_ms();
  std::time_t seconds = static_cast<std::time_t>(std::floor(now / 1000.0));
  std::tm local{};
  const double offset_ms = now >= 0.0 && localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff * 1000.0 : 0.0;
  double serial = now >= 0.0 ? (now + offset_ms) / 86'400'000.0 + 25'569.0 : 46'302.5;
  if (core::uses_1904(book.date_system)) serial -= 1'462.0;
  return engine::display::format_value(book, core::Value::number(std::floor(serial)), "m/d/yyyy");
}

std::string time_text(const Platform& platform, const model::Workbook& book) {
  const double serial = clock_serial(platform, book);
  return engine::display::format_value(book, core::Value::number(serial - std::trunc(serial)), "h:mm AM/PM");
}

void reveal(App& app, bool moving_end = false) { app.grid_panel.reveal_request = moving_end ? 1 : 0; }

template <typename Command>
void dispatch_and_reveal(App& app, Command&& command) {
  app.dispatch(std::forward<Command>(command));
  reveal(app);
}

void move_selection(App& app, std::int64_t dr, std::int64_t dc, bool extend, bool jump) {
  SentCommand step = sent::step_selection(dr, dc, extend, jump);
  app.run_quietly(std::move(step));
  reveal(app, extend);
}

std::int64_t columns_per_page(const GridGeometry& g, const model::Sheet& sheet) {
  const double visible = std::max(1.0, static_cast<double>(g.cells.width() - g.frozen_width) / g.scale);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(visible / std::max(1.0f, sheet.default_col_width))));
}

std::int64_t rows_per_page(const GridGeometry& g, const model::Sheet& sheet) {
  return std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::floor(g.cells.height() / g.scale / std::max(1.0f, sheet.default_row_height))));
}

core::CellRef last_used_cell(const model::Sheet& sheet) {
  const std::optional<core::RangeRef> used = sheet.used_range();
  return used ? used->end : core::CellRef{0, 0};
}

// The selection from its anchor to the cell, the active cell kept.
void extend_to(App& app, core::CellRef to) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  const core::CellRef anchor = doc->selection.anchor;
  const core::RangeRef range{{std::min(anchor.row, to.row), std::min(anchor.col, to.col)},
                             {std::max(anchor.row, to.row), std::max(anchor.col, to.col)}};
  SentCommand select = sent::select_ranges(range.to_a1(), doc->selection.active);
  app.run_quietly(std::move(select));
  if (engine::Document* after = active_doc(app)) after->selection.anchor = anchor;
  reveal(app, true);
}

void open_drop_down(App& app, const GridGeometry& g, const model::Sheet& sheet) {
  const engine::Document* doc = active_doc(app);
  if (!doc) return;
  const core::CellRef active = doc->selection.active;
  if (validation_button_rect(sheet, g, active.row, active.col)) {
    app.grid_panel.popups.list_dropdown = std::pair{active.row, active.col};
  } else if (sheet.filter_button_at(active.row, active.col)) {
    const RectF b = filter_button_rect(g, sheet, active.row, active.col);
    const float x = (b.left + b.right) / 2;
    app.grid_panel.popups.filter_dropdown = std::pair{active.row, active.col};
    app.grid_panel.popups.filter_anchor = {g.right_to_left ? g.mirror_x(x) : x, (b.top + b.bottom) / 2};
  } else if (active.row > 0 && !sheet.value_at(active.row - 1, active.col).is_empty()) {
    // Under a column of values: the values to pick one from.
    app.open_dialog("pickList", engine::JsonValue::object());
  }
}

void run_action(App& app, Platform& platform, const ShortcutResult& r, const GridGeometry& g, const model::Sheet& sheet,
                bool shift) {
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  const model::Workbook& book = *doc->workbook;
  const core::CellRef active = doc->selection.active;
  switch (r.action) {
    case ShortcutAction::InsertDate: begin_entry(app, today_text(platform, book)); break;
    case ShortcutAction::InsertTime: begin_entry(app, time_text(platform, book)); break;
    case ShortcutAction::CopyFormulaAbove:
      if (active.row > 0) begin_entry(app, engine::display::edit_text(book, sheet, active.row - 1, active.col));
      break;
    case ShortcutAction::CopyValueAbove:
      if (active.row > 0) begin_entry(app, cell_value_text_general(sheet, active.row - 1, active.col, book).value_or(""));
      break;
    case ShortcutAction::ExtendToSheetStart: extend_to(app, {0, 0}); break;
    case ShortcutAction::ExtendToLastCell: extend_to(app, last_used_cell(sheet)); break;
    case ShortcutAction::ExtendToRowStart: extend_to(app, {active.row, 0}); break;
    case ShortcutAction::PageRight: move_selection(app, 0, columns_per_page(g, sheet), shift, false); break;
    case ShortcutAction::PageLeft: move_selection(app, 0, -columns_per_page(g, sheet), shift, false); break;
    case ShortcutAction::EditActive: begin_entry(app, std::nullopt); break;
    case ShortcutAction::ContextMenu: {
      // A selected object's own menu, at its middle, as a right-click on it opens.
      GridPopupRequests& popups = app.grid_panel.popups;
      if (const std::optional<std::uint32_t> id = app.grid_panel.selected_chart)
        if (const std::optional<ObjectHit> hit = object_with_id(g, sheet, *id)) {
          const float x = (hit->rect.left + hit->rect.right) / 2;
          popups.cell_menu.reset();
          popups.object_menu = GridPopupRequests::ObjectMenu{std::string(hit->kind), hit->id, hit->text_box,
                                                             {g.right_to_left ? g.mirror_x(x) : x, (hit->rect.top + hit->rect.bottom) / 2}};
          break;
        }
      const RectF c = g.cell_rect(active.row, active.col);
      const float x = (c.left + c.right) / 2;
      app.grid_panel.popups.cell_menu = std::pair{g.right_to_left ? g.mirror_x(x) : x, (c.top + c.bottom) / 2};
      break;
    }
    case ShortcutAction::DropDown: open_drop_down(app, g, sheet); break;
    case ShortcutAction::Zoom: {
      const int percent = std::clamp(static_cast<int>(sheet.zoom) + r.zoom_delta, 10, 400);
      SentCommand zoom = sent::zoom(static_cast<std::uint16_t>(percent));
      dispatch_and_reveal(app, std::move(zoom));
      break;
    }
    case ShortcutAction::None: case ShortcutAction::Command: case ShortcutAction::Dialog:
    case ShortcutAction::Elsewhere: break;
  }
}

bool handle_grid_keys(App& app, Platform& platform, const KeyEvent& key, const GridGeometry& g,
                      const model::Sheet& sheet, bool frame_has_text) {
  const Modifiers& m = key.modifiers;
  // AltGr reports Ctrl and Alt: the character it made is typed, the chord is not taken.
  if (m.ctrl && m.alt && frame_has_text) return false;
  ShortcutResult r = shortcut_command(key.key, key.position, m, false);
  switch (r.action) {
    case ShortcutAction::None: return false;
    case ShortcutAction::Command: dispatch_and_reveal(app, r.target); return true;
    case ShortcutAction::Dialog: app.open_dialog(std::string(r.target.id), r.target.make_params()); return true;
    default: run_action(app, platform, r, g, sheet, m.shift); return true;
  }
}

// The chord table's rows tried after the plain keys.
void late_ctrl_chord(App& app, Platform& platform, const KeyEvent& key, const GridGeometry& g,
                     const model::Sheet& sheet) {
  ShortcutResult r = ctrl_chord_after_plain_keys(key.key, key.position, key.modifiers.shift);
  switch (r.action) {
    case ShortcutAction::None: return;
    case ShortcutAction::Command: dispatch_and_reveal(app, r.target); return;
    case ShortcutAction::Dialog: app.open_dialog(std::string(r.target.id), r.target.make_params()); return;
    default: run_action(app, platform, r, g, sheet, key.modifiers.shift); return;
  }
}

bool marquee_shown(const App& app) { return app.engine.clipboard.has_value(); }

void delete_key(App& app, const model::Sheet& sheet) {
  if (const std::optional<std::uint32_t> id = app.grid_panel.selected_chart) {
    const auto is = [&](const auto& objects) {
      return std::ranges::any_of(objects, [&](const auto& o) { return o.id == *id; });
    };
    const char* kind = is(sheet.charts) ? "chart" : is(sheet.images) ? "image" : is(sheet.shapes) ? "shape" : nullptr;
    if (kind) {
      sent::send(app, sent::delete_object(kind, *id));
      app.grid_panel.selected_chart.reset();
      return;
    }
  }
  app.dispatch("edit.clearContents");
}

// Escape puts away the armed Format Painter or ink tool; false when none was armed.
bool put_away_tool(App& app) {
  if (app.engine.format_pick) {
    app.engine.format_pick.reset();
    return true;
  }
  if (app.engine.ink.tool.empty()) return false;
  app.engine.ink.tool.clear();
  return true;
}

// The chords that do not act on the selected cells, so they also run while an object is
// selected: the file, the view, the sheets, undo and recalculation.
bool leaves_cells(const ShortcutResult& r) {
  const std::string_view id = r.target.id;
  switch (r.action) {
    case ShortcutAction::Command:
      return id.starts_with("file.") || id.starts_with("view.") || id.starts_with("sheet.") || id == "edit.undo" ||
             id == "edit.redo" || id == "home.insertSheet" || id.starts_with("formulas.calculate") ||
             id == "formulas.showFormulas";
    case ShortcutAction::Dialog: return id == "find" || id == "nameManager";
    case ShortcutAction::ContextMenu: case ShortcutAction::Zoom: return true;
    default: return false;
  }
}

// One step of an arrow key: the object's top-left moved by a point, kept on the sheet.
void nudge_object(App& app, const GridGeometry& g, const ObjectHit& hit, double dx, double dy) {
  if (hit.kind == "slicer" || hit.anchor == nullptr) return;
  const model::Anchor& a = *hit.anchor;
  const double left = std::max(0.0, g.col_offset(a.cell.col) + a.dx + dx);
  const double top = std::max(0.0, g.row_offset(a.cell.row) + a.dy + dy);
  const core::CellRef at{g.lines->rows.index_at(top), g.lines->cols.index_at(left)};
  sent::send(app, sent::move_object(hit.kind, hit.id, at, left - g.col_offset(at.col), top - g.row_offset(at.row)));
}

// A key while a chart, picture or shape is selected: the object's own keys act on it, the
// chords that leave the cells run, and the rest do nothing, as the cells they would act on are
// not the ones the person sees selected.
void object_key(App& app, Platform& platform, const KeyEvent& key, const GridGeometry& g, const model::Sheet& sheet,
                const ObjectHit& hit, bool frame_has_text) {
  const Modifiers& m = key.modifiers;
  const double lr = g.right_to_left ? -1.0 : 1.0;
  switch (key.key) {
    case Key::Escape:
      // An open menu is closed by this Escape, and the object stays selected.
      if (app.grid_panel.popups.object_menu || app.grid_panel.popups.cell_menu ||
          ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
      if (!put_away_tool(app)) app.grid_panel.selected_chart.reset();
      return;
    case Key::Delete: case Key::Backspace:
      if (hit.kind != "slicer") delete_key(app, sheet);
      return;
    case Key::Left: nudge_object(app, g, hit, -lr, 0); return;
    case Key::Right: nudge_object(app, g, hit, lr, 0); return;
    case Key::Up: nudge_object(app, g, hit, 0, -1); return;
    case Key::Down: nudge_object(app, g, hit, 0, 1); return;
    default: break;
  }
  if (m.ctrl && m.alt && frame_has_text) return;
  ShortcutResult r = shortcut_command(key.key, key.position, m, false);
  if (r.action == ShortcutAction::None && (m.command || m.ctrl))
    r = ctrl_chord_after_plain_keys(key.key, key.position, m.shift);
  if (!leaves_cells(r)) return;
  switch (r.action) {
    case ShortcutAction::Command: dispatch_and_reveal(app, r.target); return;
    case ShortcutAction::Dialog: app.open_dialog(std::string(r.target.id), r.target.make_params()); return;
    default: run_action(app, platform, r, g, sheet, m.shift); return;
  }
}

// The keys without a chord of their own. False when the key is none of them.
bool plain_key(App& app, const KeyEvent& key, const GridGeometry& g, const model::Sheet& sheet) {
  const Modifiers& m = key.modifiers;
  const bool command = m.command || m.ctrl;
  const std::int64_t lr = g.right_to_left ? -1 : 1;
  switch (key.key) {
    case Key::Down: move_selection(app, 1, 0, m.shift, command); return true;
    case Key::Up: move_selection(app, -1, 0, m.shift, command); return true;
    case Key::Right: move_selection(app, 0, lr, m.shift, command); return true;
    case Key::Left: move_selection(app, 0, -lr, m.shift, command); return true;
    case Key::PageDown: case Key::PageUp: {
      const bool down = key.key == Key::PageDown;
      if (command) {
        app.dispatch(down ? "sheet.next" : "sheet.previous");
      } else {
        const std::int64_t rows = rows_per_page(g, sheet);
        move_selection(app, down ? rows : -rows, 0, m.shift, false);
      }
      return true;
    }
    case Key::Home: {
      engine::Document* doc = active_doc(app);
      if (!doc) return true;
      const core::CellRef cell = command ? core::CellRef{g.frozen_rows, g.frozen_cols} : core::CellRef{doc->selection.active.row, 0};
      SentCommand select = sent::select_cell(cell);
      dispatch_and_reveal(app, std::move(select));
      return true;
    }
    case Key::End:
      if (command) {
        SentCommand select = sent::select_cell(last_used_cell(sheet));
        dispatch_and_reveal(app, std::move(select));
      }
      return true;
    case Key::Delete: delete_key(app, sheet); return true;
    case Key::Backspace: {
      const bool object = app.grid_panel.selected_chart.has_value();
      delete_key(app, sheet);
      const engine::Document* doc = active_doc(app);
      if (!object && doc && doc->selection.ranges.size() <= 1 &&
          (doc->selection.ranges.empty() || doc->selection.ranges[0].start == doc->selection.ranges[0].end))
        begin_entry(app, std::string());
      return true;
    }
    case Key::Escape:
      // An armed tool goes first, as a click on its button would put it away.
      if (!put_away_tool(app) && marquee_shown(app)) app.dispatch("edit.clearClipboard");
      return true;
    case Key::Tab: app.move_after_commit(0, m.shift ? -1 : 1); return true;
    case Key::Enter: case Key::KeypadEnter:
      if (m.alt || m.ctrl) {
        begin_entry(app, std::nullopt);
      } else if (m.shift || m.command) {
        app.move_after_commit(m.shift ? -1 : 1, 0);
      } else if (marquee_shown(app)) {
        app.dispatch("edit.paste");
        app.engine.clipboard.reset();
        reveal(app);
      } else {
        app.move_after_commit(1, 0);
      }
      return true;
    case Key::F2: begin_entry(app, std::nullopt); return true;
    case Key::Space:
      if (m.shift || command) return false;
      if (!app.grid_panel.selected_chart && active_cell_is_checkbox(sheet, app))
        app.dispatch("cell.toggleCheckbox");
      return true;
    case Key::F9: app.dispatch("formulas.calculateNow"); return true;
    case Key::F8:
      if (!m.alt) return false;
      app.open_dialog("macros", JsonValue::object());
      return true;
    default: return false;
  }
}

}  // namespace

void grid_key_input(App& app, Platform& platform, const GridGeometry& g, const model::Sheet& sheet) {
  if (app.editing.text_box_edit || app.dialog || app.widgets.message_box || app.grid_panel.renaming_sheet) return;
  if (ImGui::GetIO().WantTextInput) return;  // another text field has the keyboard
  if (app.grid_panel.popups.filter_dropdown) return;  // the filter drop-down has the keyboard
  if (app.paper_view.edit) return;           // the header or footer being edited has it
  const std::vector<RawEvent>& events = app.frame_events();
  // An open entry's keys belong to its text box, also in the frame its commit closed it.
  if (app.editing.cell_edit || app.editing.keys_used_in_frame == ImGui::GetFrameCount()) return;
  // Characters that a Ctrl chord or Shift+Space made begin no entry.
  bool chord_text = false;
  bool frame_has_text = false;
  for (const RawEvent& event : events) {
    if (std::holds_alternative<TextEvent>(event)) frame_has_text = true;
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || !key->pressed) continue;
    const Modifiers& m = key->modifiers;
    if (!m.alt && (m.ctrl || m.command)) chord_text = true;
    if (key->key == Key::Space && m.shift) chord_text = true;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const RawEvent& event = events[i];
    // A selected object shown on this sheet takes the keys (its id may name one gone or hidden).
    const std::optional<std::uint32_t> selected = app.grid_panel.selected_chart;
    if (const std::optional<ObjectHit> hit = selected ? object_with_id(g, sheet, *selected) : std::nullopt) {
      if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed)
        object_key(app, platform, *key, g, sheet, *hit, frame_has_text);
      continue;  // no copy, cut, paste or entry of the cells behind it
    }
    if (app.editing.cell_edit) {
      // An entry began: the rest of the frame is its text box's, typed characters and all.
      app.editing.cell_edit->frame_events_used = i;
      return;
    }
    if (std::holds_alternative<CopyEvent>(event)) {
      app.copy_to_clipboard("edit.copy");
    } else if (std::holds_alternative<CutEvent>(event)) {
      app.copy_to_clipboard("edit.cut");
    } else if (const auto* paste = std::get_if<PasteEvent>(&event)) {
      if (paste->text.empty())
        app.paste();
      else
        app.paste_text(paste->text);
    } else if (const auto* text = std::get_if<TextEvent>(&event)) {
      if (chord_text || text->text.empty() || has_control_character(text->text)) continue;
      begin_entry(app, text->text);
    } else if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed) {
      if (handle_grid_keys(app, platform, *key, g, sheet, frame_has_text)) continue;
      if (plain_key(app, *key, g, sheet)) continue;
      if (key->modifiers.command || key->modifiers.ctrl) late_ctrl_chord(app, platform, *key, g, sheet);
    }
  }
  if (app.editing.cell_edit) app.editing.cell_edit->frame_events_used = events.size();
}

}  // namespace tabulon::ui::grid
