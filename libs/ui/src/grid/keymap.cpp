// The grid's reading of the chord table (`tabulon/engine/chords.hpp`): which row a key takes.
#include "grid/keymap.hpp"

namespace tabulon::ui::grid {
namespace {

using namespace chord_mods;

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
  for (const Chord& row : chord_rows()) {
    if ((row.mods & kAfterPlainKeys) != 0 || !chord_matches(row, k, mods, mac)) continue;
    return ShortcutResult{row.action, row.target, row.zoom};
  }
  return {};
}

ShortcutResult ctrl_chord_after_plain_keys(Key key, Key position, bool shift) {
  const Key k = chord_key(key, position);
  for (const Chord& row : chord_rows()) {
    if ((row.mods & kAfterPlainKeys) == 0 || !chord_matches(row, k, Modifiers{.ctrl = true, .shift = shift}, false))
      continue;
    return ShortcutResult{row.action, row.target, row.zoom};
  }
  return {};
}

bool chord_matches(const Chord& row, Key key, const Modifiers& mods, bool mac) noexcept {
  if (row.key != key || row.action == ShortcutAction::Elsewhere) return false;
  if ((row.mods & kAfterPlainKeys) != 0)
    return !mac && (mods.ctrl || mods.command) && mods.shift == ((row.mods & kShift) != 0);
  if (!ctrl_matches(row, mods, mac)) return false;
  if (mods.alt != ((row.mods & kAlt) != 0)) return false;
  return (row.mods & kAnyShift) != 0 || mods.shift == ((row.mods & kShift) != 0);
}

}  // namespace tabulon::ui::grid
