// The key-tip badge painter every tab, control and menu entry calls while key-tip mode is on.
//
//   draw_keytip_badge(app, "HAL", x, y);            // after "HA" typed: a badge "L" centred on (x, y)
//   draw_menu_entry_keytip(app, "home.bold", lo, hi);
#pragma once

#include <imgui.h>

#include <string_view>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// Paints the badge of one sequence centred on (x, y): the letters after those typed. Nothing
/// outside key-tip mode, for keys that do not continue the typed letters, or equal them.
void draw_keytip_badge(const App& app, std::string_view keys, float x, float y);
/// A tab's badge, while the mode is on and nothing is typed yet, 1 point above its bottom edge.
void draw_tab_keytip(const App& app, std::string_view tab, ImVec2 lo, ImVec2 hi);
/// A drop-down entry's badge for its target (a command id, or "dialog:" and a dialog name) and
/// its parameters: its key one letter past those typed, centred 10 points left of the entry's
/// right edge.
void draw_menu_entry_keytip(const App& app, std::string_view target, ImVec2 lo, ImVec2 hi,
                            const engine::JsonValue& params = {});

}  // namespace tabulon::ui
