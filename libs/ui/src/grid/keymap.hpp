// The grid's one chord table: which key with which modifiers runs which command, opens which
// dialog or does which of the grid's own actions. Its rows come in two passes: most are tried
// before the plain keys, the rest (Ctrl and a key, Alt not looked at) after them. Pure: the
// caller carries the result out.
//
//   ShortcutResult r = shortcut_command(Key::F, Key::F, Modifiers{.ctrl = true, .shift = true}, false);
//   r.action == ShortcutAction::Dialog && r.id == "formatCells";   // {"tab": "Font"}
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sent_commands.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui::grid {

enum class ShortcutAction : std::uint8_t {
  None,
  Command,  ///< `id` with `params`
  Dialog,   ///< the dialog `id` with `params`
  InsertDate,
  InsertTime,
  CopyFormulaAbove,
  CopyValueAbove,
  ExtendToSheetStart,
  ExtendToLastCell,
  ExtendToRowStart,
  PageRight,
  PageLeft,
  EditActive,
  ContextMenu,
  DropDown,
  Zoom,  ///< by `zoom_delta` percent
};

/// A chord row's modifiers: Ctrl means Ctrl without Alt, Alt means Alt without Ctrl; a row that
/// names no Shift needs Shift released unless it takes any Shift. `kAfterPlainKeys` rows are
/// tried after the plain keys, with Ctrl or the command key held and Alt not looked at.
namespace chord_mods {
enum : std::uint8_t { kNone = 0, kCtrl = 1, kAlt = 2, kShift = 4, kAnyShift = 8, kAfterPlainKeys = 16 };
}

/// Which key plays Ctrl's part on macOS: the command key, Control itself, either, the chord has
/// no Ctrl, or the chord is not there at all.
enum class Mac : std::uint8_t { Cmd, Ctrl, Any, Same, Absent };

/// One chord: the key by its position, the modifiers, and what it does; `target` is the
/// command or dialog of a Command or Dialog row.
struct Chord {
  Key key;
  std::uint8_t mods;
  Mac mac;
  ShortcutAction action;
  RowCommand target = {};
  int zoom = 0;
};

struct ShortcutResult {
  ShortcutAction action = ShortcutAction::None;
  std::string_view id;
  engine::JsonValue params = engine::JsonValue::object();
  int zoom_delta = 0;
};

/// The key a chord is read by: the logical key for navigation, else the key's position when
/// known (so Ctrl+Shift+1 is the key labelled 1, whatever Shift makes of it).
[[nodiscard]] Key chord_key(Key logical, Key position) noexcept;

/// The chord table's entry for the key and modifiers; `mac` reads the command key's chords.
[[nodiscard]] ShortcutResult shortcut_command(Key key, Key position, const Modifiers& mods, bool mac);
/// The entry tried after the plain keys, for a key pressed with Ctrl or the command key.
[[nodiscard]] ShortcutResult ctrl_chord_after_plain_keys(Key key, Key position, bool shift);

/// Every row, in the order they are tried.
[[nodiscard]] std::span<const Chord> chord_rows() noexcept;
/// Whether the row takes the chord (`key` as `chord_key` gives it) in its own pass.
[[nodiscard]] bool chord_matches(const Chord& row, Key key, const Modifiers& mods, bool mac) noexcept;

}  // namespace tabulon::ui::grid
