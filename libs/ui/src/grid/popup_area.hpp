// What the grid's pop-ups share: a foreground area in the pop-up frame at a point, the rules
// that close one (a click or a press outside it, Escape, the window losing focus), keys taken
// out of the toolkit's input, and a button whose text is shown exactly as given.
//
//   if (begin_popup_area("header_menu", anchor, opening)) { ... }
//   const PopupArea area = end_popup_area();
//   if (clicked_outside(area, opened_at)) close();
#pragma once

#include <imgui.h>

#include <string_view>

#include "grid/grid_geometry.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

/// Where a pop-up was drawn this frame and whether the pointer is over it.
struct PopupArea {
  RectF rect;
  bool hovered = false;
};

/// Begins a foreground area with the pop-up frame, its top-left corner at `at`; it takes the
/// keyboard in the frame it opens when `take_focus`; `keep_on_screen` moves it in from the
/// window's edges. End it with `end_popup_area`.
void begin_popup_area(const char* id, ImVec2 at, bool take_focus, bool tooltip = false, bool keep_on_screen = false);
/// Begins a context menu at the pointer: below and right of it, or flipped above or left of it
/// where the window's edge leaves too little room, and kept on the screen either way.
void begin_menu_area(const char* id, ImVec2 anchor);
[[nodiscard]] PopupArea end_popup_area();

/// A click (pressed after `opened_at`, released without dragging) with the pointer off the area.
[[nodiscard]] bool clicked_outside(const PopupArea& area, double opened_at);
/// A pointer button pressed this frame outside the area's rectangle (edges inside) while not over it.
[[nodiscard]] bool pressed_outside(const PopupArea& area);

/// Whether the frame's input pressed the key (with Shift when `shift` is given, it says so).
[[nodiscard]] bool frame_key_pressed(const App& app, Key key, bool* shift = nullptr, bool* ctrl = nullptr);
/// Takes the key out of the toolkit's input for the rest of the frame, so no widget sees it.
void consume_toolkit_key(Key key);

/// A button showing `text` exactly (no part of it read as an id), at least `size`.
bool plain_text_button(int id, std::string_view text, ImVec2 size, bool highlighted = false);

}  // namespace tabulon::ui::grid
