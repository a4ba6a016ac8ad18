// The modal layer shared by dialogs and the message box.
//
//   if (begin_modal("message", title, true, 320.0f)) ImGui::TextUnformatted(text);
//   end_modal();                                 // always, whatever begin_modal returned
#pragma once

#include <string>

namespace tabulon::ui {

/// The window's default and widest modal widths, in points.
inline constexpr float kModalMinWidth = 320.0f;
inline constexpr float kModalMaxWidth = 640.0f;

/// Opens a modal window `id` titled `title`, at least `min_width` wide; `on_top` gives it the
/// keyboard; it is at most `max_width` wide; its centre sits `y_offset` below the window's. With
/// `close_box` it has a close box that clears it; without `dim` the layer under it takes the
/// pointer but is not painted. Returns whether its contents are to be drawn; call `end_modal`
/// always.
bool begin_modal(const char* id, const std::string& title, bool on_top, float min_width = kModalMinWidth,
                 float max_width = kModalMaxWidth, bool* close_box = nullptr, float y_offset = 0.0f,
                 bool dim = true);
void end_modal();

}  // namespace tabulon::ui
