// The title bar's buttons at its right end.
//
//   title_bar_buttons(app, palette.text, 28.0f);   // inside the title bar's panel
#pragma once

#include <imgui.h>

namespace tabulon::ui {

class App;

/// Whether the dark look shows: the preference, or the system's setting while it follows it.
[[nodiscard]] bool dark_look_in_effect(const App& app);
/// Command search, Share, Comments and Dark Mode, from the right edge of the current window.
void title_bar_buttons(App& app, ImU32 icon_color, float button_height);

}  // namespace tabulon::ui
