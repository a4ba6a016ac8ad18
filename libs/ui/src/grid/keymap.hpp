// The grid's reading of the one chord table (`tabulon/engine/chords.hpp`): which key with which
// modifiers runs which command, opens which dialog or does which of the grid's own actions. Its
// rows come in two passes: most are tried before the plain keys, the rest (Ctrl and a key, Alt
// not looked at) after them. Pure: the caller carries the result out.
//
//   ShortcutResult r = shortcut_command(Key::F, Key::F, Modifiers{.ctrl = true, .shift = true}, false);
//   r.action == ShortcutAction::Dialog && r.target.id == "formatCells";   // {"tab": "Font"}
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tabulon/engine/chords.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui::grid {

// The rows and their types are the engine's, which the command listing reads too.
using ShortcutAction = engine::ChordAction;
namespace chord_mods = engine::chord_mods;
using engine::Chord;
using engine::chord_rows;
using engine::Mac;

struct ShortcutResult {
  ShortcutAction action = ShortcutAction::None;
  engine::FixedCommand target = {};  ///< the command or dialog, with its fixed parameters
  int zoom_delta = 0;
};

/// The key a chord is read by: the logical key for navigation, else the key's position when
/// known (so Ctrl+Shift+1 is the key labelled 1, whatever Shift makes of it).
[[nodiscard]] Key chord_key(Key logical, Key position) noexcept;

/// The chord table's entry for the key and modifiers; `mac` reads the command key's chords.
[[nodiscard]] ShortcutResult shortcut_command(Key key, Key position, const Modifiers& mods, bool mac);
/// The entry tried after the plain keys, for a key pressed with Ctrl or the command key.
[[nodiscard]] ShortcutResult ctrl_chord_after_plain_keys(Key key, Key position, bool shift);

/// Whether the row takes the chord (`key` as `chord_key` gives it) in its own pass; a row carried
/// out elsewhere takes none.
[[nodiscard]] bool chord_matches(const Chord& row, Key key, const Modifiers& mods, bool mac) noexcept;

}  // namespace tabulon::ui::grid
