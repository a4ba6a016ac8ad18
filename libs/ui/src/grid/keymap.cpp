// The chord table, one row per chord. Ctrl means Ctrl without Alt, Alt means Alt without Ctrl;
// a row that names no Shift needs Shift released unless it takes any Shift.
#include "grid/keymap.hpp"

#include <array>

namespace tabulon::ui::grid {
namespace {

using A = ShortcutAction;

enum Mods : std::uint8_t { kNone = 0, kCtrl = 1, kAlt = 2, kShift = 4, kAnyShift = 8 };

// Which key plays Ctrl's part on macOS: the command key, Control itself, either, the chord has
// no Ctrl, or the chord is not there at all.
enum class Mac : std::uint8_t { Cmd, Ctrl, Any, Same, Absent };

struct Chord {
  Key key;
  std::uint8_t mods;
  Mac mac;
  A action;
  std::string_view id = {};
  std::string_view params = {};  ///< JSON object text, empty for {}
  int zoom = 0;
};

constexpr auto kChords = std::to_array<Chord>({
    {Key::Left, kAlt | kShift, Mac::Absent, A::Command, "data.ungroup"},
    {Key::Right, kAlt | kShift, Mac::Absent, A::Command, "data.group"},
    {Key::Down, kAlt, Mac::Same, A::DropDown},
    {Key::PageUp, kAlt | kAnyShift, Mac::Same, A::PageLeft},
    {Key::PageDown, kAlt | kAnyShift, Mac::Same, A::PageRight},
    {Key::Space, kShift, Mac::Same, A::Command, "selection.row"},
    {Key::Space, kCtrl, Mac::Ctrl, A::Command, "selection.column"},
    {Key::Space, kCtrl | kShift, Mac::Cmd, A::Command, "edit.selectAll"},
    {Key::Home, kCtrl | kShift, Mac::Cmd, A::ExtendToSheetStart},
    {Key::Home, kShift, Mac::Same, A::ExtendToRowStart},
    {Key::End, kCtrl | kShift, Mac::Cmd, A::ExtendToLastCell},
    {Key::Comma, kCtrl | kShift, Mac::Cmd, A::Command, "home.decreaseFontSize"},
    {Key::Period, kCtrl | kShift, Mac::Cmd, A::Command, "home.increaseFontSize"},
    {Key::GraveAccent, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"format": "General"})"},
    {Key::Num1, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"code": "#,##0.00"})"},
    {Key::Num2, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"code": "h:mm AM/PM"})"},
    {Key::Num3, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"code": "d-mmm-yy"})"},
    {Key::Num4, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"j({"code": "$#,##0.00_);($#,##0.00)"})j"},
    {Key::Num5, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"code": "0%"})"},
    {Key::Num6, kCtrl | kShift, Mac::Ctrl, A::Command, "home.numberFormat", R"({"code": "0.00E+00"})"},
    {Key::Num7, kCtrl | kShift, Mac::Ctrl, A::Command, "home.borders", R"({"preset": "outside"})"},
    {Key::Minus, kCtrl | kShift, Mac::Ctrl, A::Command, "home.borders", R"({"preset": "none"})"},
    {Key::Num8, kCtrl | kShift, Mac::Ctrl, A::Command, "selection.currentRegion"},
    {Key::Num2, kCtrl, Mac::Absent, A::Command, "home.bold"},
    {Key::Num3, kCtrl, Mac::Absent, A::Command, "home.italic"},
    {Key::Num4, kCtrl, Mac::Absent, A::Command, "home.underline"},
    {Key::Num5, kCtrl, Mac::Absent, A::Command, "home.strikethrough"},
    {Key::Equals, kCtrl | kAlt | kAnyShift, Mac::Any, A::Zoom, {}, {}, +10},
    {Key::Minus, kCtrl | kAlt | kAnyShift, Mac::Absent, A::Zoom, {}, {}, -10},
    {Key::Equals, kAlt, Mac::Absent, A::Command, "formulas.autoSum"},
    {Key::Semicolon, kCtrl | kShift, Mac::Ctrl, A::InsertTime},
    {Key::Apostrophe, kCtrl, Mac::Ctrl, A::CopyFormulaAbove},
    {Key::Apostrophe, kCtrl | kShift, Mac::Ctrl, A::CopyValueAbove},
    {Key::F, kCtrl | kShift, Mac::Absent, A::Dialog, "formatCells", R"({"tab": "Font"})"},
    {Key::G, kCtrl | kShift, Mac::Absent, A::Dialog, "statistics"},
    {Key::L, kCtrl, Mac::Absent, A::Command, "insert.table"},
    {Key::L, kCtrl | kShift, Mac::Cmd, A::Command, "data.filter"},
    {Key::P, kCtrl, Mac::Cmd, A::Command, "file.print"},
    {Key::V, kCtrl | kAlt, Mac::Any, A::Dialog, "pasteSpecial"},
    {Key::F1, kAlt, Mac::Same, A::Command, "insert.chart"},
    {Key::F1, kAlt | kShift, Mac::Same, A::Command, "home.insertSheet"},
    {Key::F1, kCtrl, Mac::Cmd, A::Command, "view.collapseRibbon"},
    {Key::F2, kShift, Mac::Same, A::Dialog, "comment", R"({"threaded": false})"},
    {Key::F2, kCtrl | kShift, Mac::Any, A::Dialog, "comment", R"({"threaded": true})"},
    {Key::F3, kShift, Mac::Same, A::Dialog, "insertFunction"},
    {Key::F3, kCtrl, Mac::Absent, A::Dialog, "nameManager"},
    {Key::F3, kCtrl | kShift, Mac::Cmd, A::Command, "formulas.createFromSelection"},
    {Key::F4, kCtrl, Mac::Cmd, A::Command, "file.close"},
    {Key::F5, kNone, Mac::Same, A::Dialog, "goTo"},
    {Key::F5, kShift, Mac::Same, A::Dialog, "find"},
    {Key::F7, kNone, Mac::Same, A::Dialog, "spelling"},
    {Key::F9, kCtrl | kAlt, Mac::Any, A::Command, "formulas.calculateNow"},
    {Key::F9, kShift, Mac::Same, A::Command, "formulas.calculateSheet"},
    {Key::F10, kAlt | kShift, Mac::Same, A::Dialog, "errorChecking"},
    {Key::F10, kShift, Mac::Same, A::ContextMenu},
    {Key::F11, kShift, Mac::Same, A::Command, "home.insertSheet"},
    {Key::F12, kNone, Mac::Same, A::Command, "file.saveAs"},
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
    if (row.key != k || !ctrl_matches(row, mods, mac)) continue;
    if (mods.alt != ((row.mods & kAlt) != 0)) continue;
    if ((row.mods & kAnyShift) == 0 && mods.shift != ((row.mods & kShift) != 0)) continue;
    ShortcutResult result{row.action, row.id, engine::JsonValue::object(), row.zoom};
    if (!row.params.empty()) result.params = engine::JsonValue::parse(row.params);
    return result;
  }
  return {};
}

}  // namespace tabulon::ui::grid
