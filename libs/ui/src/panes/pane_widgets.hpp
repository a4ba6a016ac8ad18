// What every pane is drawn with: buttons and labels that describe themselves for `ui.controls`,
// a text box bound to a std::string, and the right-hand panel a user widens by its left edge.
//
//   if (pane_button("Refresh")) app.dispatch(sent::refresh_pivot(name));
//   text_line_box("reply B3", "Reply\u2026", reply, width);
//   resizable_right_panel("pivot_pane", 280.0f, false, [&] { … });
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

namespace tabulon::ui {

/// A button (small: without vertical padding); true when clicked. Described as a "button".
bool pane_button(std::string_view label, bool small = false, std::string_view tooltip = {});
/// A line of text in a colour, wrapped at the pane's width; described as "text".
void pane_text(std::string_view text, ImU32 color, bool wrapped = true);
/// A single-line text box holding `text`; true in the frame it let go of the keyboard while
/// Enter was pressed. Described as a "text field" named by `id`.
bool text_line_box(std::string_view id, std::string_view hint, std::string& text, float width);

/// The pane's panel at the right of the free band, `default_width` wide until the user drags
/// its left edge (kept in the toolkit's memory under `id`); with `upper_bound` no wider than
/// half the band or 300. Filled with the interface's side-pane colour, inside a 10-point margin.
/// With `scrolls_inside` the body scrolls in an area of its own and the wheel never moves the
/// panel itself, whose header stays in place.
void resizable_right_panel(const char* id, float default_width, bool upper_bound, const std::function<void()>& body,
                           bool scrolls_inside = false);

/// The toolkit's resize callback for a std::string buffer.
int grow_string(ImGuiInputTextCallbackData* data);

}  // namespace tabulon::ui
