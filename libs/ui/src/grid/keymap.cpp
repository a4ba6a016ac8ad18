// The chord table, one row per chord, the rows tried after the plain keys last.
#include "grid/keymap.hpp"

#include <array>

namespace tabulon::ui::grid {
namespace {

using A = ShortcutAction;
using namespace chord_mods;
using engine::JsonValue;

constexpr auto kChords = std::to_array<Chord>({
    {Key::Left, kAlt | kShift, Mac::Absent, A::Command, {"data.ungroup"}},
    {Key::Right, kAlt | kShift, Mac::Absent, A::Command, {"data.group"}},
    {Key::Down, kAlt, Mac::Same, A::DropDown},
    {Key::PageUp, kAlt | kAnyShift, Mac::Same, A::PageLeft},
    {Key::PageDown, kAlt | kAnyShift, Mac::Same, A::PageRight},
    {Key::Space, kShift, Mac::Same, A::Command, {"selection.row"}},
    {Key::Space, kCtrl, Mac::Ctrl, A::Command, {"selection.column"}},
    {Key::Space, kCtrl | kShift, Mac::Cmd, A::Command, {"edit.selectAll"}},
    {Key::Home, kCtrl | kShift, Mac::Cmd, A::ExtendToSheetStart},
    {Key::Home, kShift, Mac::Same, A::ExtendToRowStart},
    {Key::End, kCtrl | kShift, Mac::Cmd, A::ExtendToLastCell},
    {Key::Comma, kCtrl | kShift, Mac::Cmd, A::Command, {"home.decreaseFontSize"}},
    {Key::Period, kCtrl | kShift, Mac::Cmd, A::Command, {"home.increaseFontSize"}},
    {Key::GraveAccent, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"format", "General"}}; }}},
    {Key::Num1, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "#,##0.00"}}; }}},
    {Key::Num2, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "h:mm AM/PM"}}; }}},
    {Key::Num3, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "d-mmm-yy"}}; }}},
    {Key::Num4, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "$#,##0.00_);($#,##0.00)"}}; }}},
    {Key::Num5, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "0%"}}; }}},
    {Key::Num6, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.numberFormat", [] { return JsonValue{{"code", "0.00E+00"}}; }}},
    {Key::Num7, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}},
    {Key::Minus, kCtrl | kShift, Mac::Ctrl, A::Command, {"home.borders", [] { return JsonValue{{"preset", "none"}}; }}},
    {Key::Num8, kCtrl | kShift, Mac::Ctrl, A::Command, {"selection.currentRegion"}},
    {Key::Num2, kCtrl, Mac::Absent, A::Command, {"home.bold"}},
    {Key::Num3, kCtrl, Mac::Absent, A::Command, {"home.italic"}},
    {Key::Num4, kCtrl, Mac::Absent, A::Command, {"home.underline"}},
    {Key::Num5, kCtrl, Mac::Absent, A::Command, {"home.strikethrough"}},
    {Key::Equals, kCtrl | kAlt | kAnyShift, Mac::Any, A::Zoom, {}, +10},
    {Key::Minus, kCtrl | kAlt | kAnyShift, Mac::Absent, A::Zoom, {}, -10},
    {Key::Equals, kAlt, Mac::Absent, A::Command, {"formulas.autoSum"}},
    {Key::Semicolon, kCtrl | kShift, Mac::Ctrl, A::InsertTime},
    {Key::Apostrophe, kCtrl, Mac::Ctrl, A::CopyFormulaAbove},
    {Key::Apostrophe, kCtrl | kShift, Mac::Ctrl, A::CopyValueAbove},
    {Key::F, kCtrl | kShift, Mac::Absent, A::Dialog, {"formatCells", [] { return JsonValue{{"tab", "Font"}}; }}},
    {Key::G, kCtrl | kShift, Mac::Absent, A::Dialog, {"statistics"}},
    {Key::L, kCtrl, Mac::Absent, A::Command, {"insert.table"}},
    {Key::L, kCtrl | kShift, Mac::Cmd, A::Command, {"data.filter"}},
    {Key::P, kCtrl, Mac::Cmd, A::Command, {"file.print"}},
    {Key::V, kCtrl | kAlt, Mac::Any, A::Dialog, {"pasteSpecial"}},
    {Key::F1, kAlt, Mac::Same, A::Command, {"insert.chart"}},
    {Key::F1, kAlt | kShift, Mac::Same, A::Command, {"home.insertSheet"}},
    {Key::F1, kCtrl, Mac::Cmd, A::Command, {"view.collapseRibbon"}},
    {Key::F2, kShift, Mac::Same, A::Dialog, {"comment", [] { return JsonValue{{"threaded", false}}; }}},
    {Key::F2, kCtrl | kShift, Mac::Any, A::Dialog, {"comment", [] { return JsonValue{{"threaded", true}}; }}},
    {Key::F3, kShift, Mac::Same, A::Dialog, {"insertFunction"}},
    {Key::F3, kCtrl, Mac::Absent, A::Dialog, {"nameManager"}},
    {Key::F3, kCtrl | kShift, Mac::Cmd, A::Command, {"formulas.createFromSelection"}},
    {Key::F4, kCtrl, Mac::Cmd, A::Command, {"file.close"}},
    {Key::F5, kNone, Mac::Same, A::Dialog, {"goTo"}},
    {Key::F5, kShift, Mac::Same, A::Dialog, {"find"}},
    {Key::F7, kNone, Mac::Same, A::Dialog, {"spelling"}},
    {Key::F9, kCtrl | kAlt, Mac::Any, A::Command, {"formulas.calculateNow"}},
    {Key::F9, kShift, Mac::Same, A::Command, {"formulas.calculateSheet"}},
    {Key::F10, kAlt | kShift, Mac::Same, A::Dialog, {"errorChecking"}},
    {Key::F10, kShift, Mac::Same, A::ContextMenu},
    {Key::F11, kShift, Mac::Same, A::Command, {"home.insertSheet"}},
    {Key::F12, kNone, Mac::Same, A::Command, {"file.saveAs"}},
    // Tried after the plain keys.
    {Key::Semicolon, kCtrl | kAfterPlainKeys, Mac::Absent, A::InsertDate},
    {Key::P, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"file.print"}},
    {Key::GraveAccent, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"formulas.showFormulas"}},
    {Key::Minus, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"deleteCells"}},
    {Key::Equals, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Dialog, {"insertCells"}},
    {Key::Num0, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.hideColumns"}},
    {Key::Num0, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"home.unhideColumns"}},
    {Key::Num9, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.hideRows"}},
    {Key::Num9, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"home.unhideRows"}},
    {Key::Num1, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"formatCells"}},
    {Key::A, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.selectAll"}},
    {Key::B, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.bold"}},
    {Key::D, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.fillDown"}},
    {Key::E, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.flashFill"}},
    {Key::F, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"find"}},
    {Key::G, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"goTo"}},
    {Key::H, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"find", [] { return JsonValue{{"replace", true}}; }}},
    {Key::I, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.italic"}},
    {Key::K, kCtrl | kAfterPlainKeys, Mac::Absent, A::Dialog, {"insertLink"}},
    {Key::N, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.new"}},
    {Key::O, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.open"}},
    {Key::R, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.fillRight"}},
    {Key::S, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.save"}},
    {Key::S, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"file.saveAs"}},
    {Key::T, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"insert.table"}},
    {Key::T, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"formulas.autoSum"}},
    {Key::U, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"home.underline"}},
    {Key::W, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"file.close"}},
    {Key::Y, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.redo"}},
    {Key::Z, kCtrl | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.undo"}},
    {Key::Z, kCtrl | kShift | kAfterPlainKeys, Mac::Absent, A::Command, {"edit.redo"}},
});

// Whether the row's Ctrl is held: on macOS by the key its column names, elsewhere by Ctrl.
// The other of Control and the command key must be released.
bool ctrl_matches(const Chord& row, const Modifiers& mods, bool mac) {
  const bool wants = (row.mods & kCtrl) != 0;
  if (!mac) return mods.ctrl == wants && !mods.super;
  switch (row.mac) {
    case Mac::Cmd: return mods.super == wants && !mods.ctrl;
    case Mac::Ctrl: return mods.ctrl == wants && !mods.super;
    case Mac::Any: return (mods.ctrl || mods.super) == wants;
    case Mac::Same: return !mods.ctrl && !mods.super;
    case Mac::Absent: return false;
  }
  return false;
}

}  // namespace

Key chord_key(Key logical, Key position) noexcept {
  switch (logical) {
    case Key::Left: case Key::Right: case Key::Up: case Key::Down: case Key::Insert: case Key::Delete:
    case Key::Home: case Key::End: case Key::PageUp: case Key::PageDown:
      return logical;
    default:
      return position != Key::None ? position : logical;
  }
}

ShortcutResult shortcut_command(Key key, Key position, const Modifiers& mods, bool mac) {
  const Key k = chord_key(key, position);
  for (const Chord& row : kChords) {
    if ((row.mods & kAfterPlainKeys) != 0 || !chord_matches(row, k, mods, mac)) continue;
    return ShortcutResult{row.action, row.target.id, row.target.make_params(), row.zoom};
  }
  return {};
}

ShortcutResult ctrl_chord_after_plain_keys(Key key, Key position, bool shift) {
  const Key k = chord_key(key, position);
  for (const Chord& row : kChords) {
    if ((row.mods & kAfterPlainKeys) == 0 || !chord_matches(row, k, Modifiers{.ctrl = true, .shift = shift}, false))
      continue;
    return ShortcutResult{row.action, row.target.id, row.target.make_params(), row.zoom};
  }
  return {};
}

std::span<const Chord> chord_rows() noexcept { return kChords; }

bool chord_matches(const Chord& row, Key key, const Modifiers& mods, bool mac) noexcept {
  if (row.key != key) return false;
  if ((row.mods & kAfterPlainKeys) != 0)
    return !mac && (mods.ctrl || mods.command) && mods.shift == ((row.mods & kShift) != 0);
  if (!ctrl_matches(row, mods, mac)) return false;
  if (mods.alt != ((row.mods & kAlt) != 0)) return false;
  return (row.mods & kAnyShift) != 0 || mods.shift == ((row.mods & kShift) != 0);
}

}  // namespace tabulon::ui::grid
