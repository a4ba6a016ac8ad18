// The printer panel of the File view's Print page: the printer choice with its refresh button,
// copies, two-sided printing and grayscale, bound to the print dialog's fields.
//
//   printer_panel(app);   // starts the first discovery by itself, then polls and draws
#pragma once

namespace tabulon::ui {

class App;

/// The combo boxes are as wide as the column, kept within these points.
inline constexpr float kPrintComboMinWidth = 32.0f;
inline constexpr float kPrintComboMaxWidth = 230.0f;

/// Called inside a pop-up: on the frame it opens, where it is only measured and not shown, the
/// window asks for the frames that place and show it without waiting for an event.
void keep_drawing_new_popup(App& app);

/// Draws the panel; the page shows the status line. Every control is disabled while a job is
/// pending; the refresh button also while a discovery is.
void printer_panel(App& app);

}  // namespace tabulon::ui
