// The one chord table: which key with which modifiers runs which command, opens which dialog or
// does which of the grid's own actions. It stands here, below the window and the command
// listing, because both read it: the window's grid matches keys against its rows, and the
// listing (`commands`, `list_commands`) and the tooltips name a command's chord from it, in this
// platform's keys.
//
//   const Chord* bold = listed_chord("home.bold");          // Ctrl+B
//   command_chord_text("home.bold");                        // "Ctrl+B" here, "Cmd+B" on the Mac
//   command_chord_text("home.alignLeft");                   // none: no chord runs it
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tabulon/engine/json.hpp"

namespace tabulon::engine {

/// Logical keys: what the key means in the current keyboard layout.
enum class Key : std::uint16_t {
  None,
  Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete, Backspace, Space,
  Enter, Escape, KeypadEnter,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash, Semicolon, Apostrophe, LeftBracket, RightBracket,
  Backslash, GraveAccent,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftSuper, RightSuper,
  Menu,
  Count,
};

/// What a key is called in a shortcut text: "B", "1", "F2", "PageDown", "`"; empty for a
/// modifier key.
[[nodiscard]] std::string_view key_label(Key key) noexcept;

/// A command id with fixed parameters, built as C++ so a malformed object does not compile:
/// `{"home.borders", [] { return JsonValue{{"preset", "outside"}}; }}`.
struct FixedCommand {
  std::string_view id;
  JsonValue (*params)() = nullptr;  ///< none: an empty object
  /// The fixed parameters as an object.
  [[nodiscard]] JsonValue make_params() const { return params ? params() : JsonValue::object(); }
};

enum class ChordAction : std::uint8_t {
  None,
  Command,  ///< `target` with its parameters
  Dialog,   ///< the dialog `target` with its parameters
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
  Zoom,  ///< by `zoom` percent
  /// The plain keys, the editor or the system's clipboard events carry the command out; the row
  /// names its chord and is never matched.
  Elsewhere,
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
/// command or dialog of a Command, Dialog or Elsewhere row.
struct Chord {
  Key key;
  std::uint8_t mods;
  Mac mac;
  ChordAction action;
  FixedCommand target = {};
  int zoom = 0;
  /// The command the listing names this chord for, when it is not `target` run without
  /// parameters: the command whose dialog it opens, or whose effect it has ("home.percent").
  std::string_view lists = {};
  /// Of a command's several chords, the one its texts name; without one, the first row.
  bool named = false;
};

/// Every row, in the order they are tried.
[[nodiscard]] std::span<const Chord> chord_rows() noexcept;

/// The command a row stands for in the listing: `lists`, or the target of a Command or
/// Elsewhere row without fixed parameters; empty for the others.
[[nodiscard]] std::string_view listed_command(const Chord& row) noexcept;
/// The chord the listing and the tooltips name for the command; none when no row stands for it.
[[nodiscard]] const Chord* listed_chord(std::string_view command) noexcept;

/// The row's chord as text, "Ctrl+Shift+L", in the Mac's keys (`mac`: "Cmd+Shift+L") or the
/// others'; none on the Mac for a row that is not there.
[[nodiscard]] std::optional<std::string> chord_text(const Chord& row, bool mac);
/// The command's chord as text in this platform's keys; none when no row stands for it.
[[nodiscard]] std::optional<std::string> command_chord_text(std::string_view command);

}  // namespace tabulon::engine
