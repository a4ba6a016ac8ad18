// The title bar's buttons at its right end.
//
//   title_bar_buttons(app, palette.text, 28.0f);   // inside the title bar's panel
#pragma once

#include <imgui.h>

#include <span>

#include "widgets/popup_bodies.hpp"

namespace tabulon::ui {

class App;

/// The theme choice's entries: System, Light, Dark.
[[nodiscard]] std::span<const MenuItem> theme_entries() noexcept;
/// The theme choice: the three entries, the one in use marked; a click runs "view.theme".
void theme_picker_popup(App& app);

/// Whether the dark look shows: the preference, or the system's setting while it follows it.
[[nodiscard]] bool dark_look_in_effect(const App& app);
/// Command search, Share, Comments and Dark Mode, from the right edge of the current window.
void title_bar_buttons(App& app, ImU32 icon_color, float button_height);

}  // namespace tabulon::ui
