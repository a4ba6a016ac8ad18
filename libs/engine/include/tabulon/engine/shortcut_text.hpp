// Shortcut hints in this platform's keys. Command rows name the primary modifier "Cmd+" and
// window labels carry the key symbols; away from the Mac both read as Ctrl, Alt and Shift.
//
//   this_platforms_keys("Cmd+Shift+S");                   // "Ctrl+Shift+S" on Linux
//   this_platforms_keys("Search commands (\u2318\u21e7Space)");  // "Search commands (Ctrl+Shift+Space)"
//   shortcut_text_for("Bold (\u2318B)", true);             // unchanged on the Mac
#pragma once

#include <string>
#include <string_view>

namespace tabulon::engine {

/// `text` with its shortcut hints in the keys of the Mac (`mac`, unchanged) or of the other
/// platforms: "Cmd+" becomes "Ctrl+", and a run of the symbols for Command, Control, Option
/// and Shift becomes "Ctrl+", "Alt+" and "Shift+" in that order.
[[nodiscard]] std::string shortcut_text_for(std::string_view text, bool mac);

/// `text` with its shortcut hints in the keys of the platform this program runs on.
[[nodiscard]] std::string this_platforms_keys(std::string_view text);

}  // namespace tabulon::engine
