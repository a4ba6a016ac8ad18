// The grid's chord table: which key with which modifiers runs which command, opens which
// dialog or does which of the grid's own actions. Pure: the caller carries the result out.
//
//   ShortcutResult r = shortcut_command(Key::F, Key::F, Modifiers{.ctrl = true, .shift = true}, false);
//   r.action == ShortcutAction::Dialog && r.id == "formatCells";   // {"tab": "Font"}
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace tabulon::ui::grid
