// The quick-access row inside the title bar: AutoSave, Home, Save, Undo with its history,
// Redo and More commands, and the document's title centred over the whole bar.
//
//   QuickAccessLook look{.text = ink, .dimmed = faint, .accent = accent, .knob_on = fill, .title = ink,
//                        .button_height = 28.0f, .bar_lo = lo, .bar_hi = hi};
//   quick_access_toolbar(app, look);   // inside the title bar's panel, from its left edge
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string>

namespace tabulon::ui {

class App;
struct MenuItem;

/// The title bar's colours and sizes the row draws with.
struct QuickAccessLook {
  ImU32 text = 0;
  ImU32 dimmed = 0;   ///< Undo and Redo with nothing to undo or redo
  ImU32 accent = 0;   ///< the switch's track when on
  ImU32 knob_on = 0;  ///< the switch's knob when on
  ImU32 title = 0;
  float button_height = 28.0f;
  ImVec2 bar_lo, bar_hi;  ///< the whole title bar, whose centre the title is centred on
};

/// Draws the row left to right from the cursor, and the title.
void quick_access_toolbar(App& app, const QuickAccessLook& look);
/// The title: the active document's name, " •" after it while it has unsaved changes; empty
/// with no document.
[[nodiscard]] std::string quick_access_title(const App& app);

/// The Undo list: the newest 20 steps, newest first; entry k undoes k steps.
void undo_list_menu(App& app);
/// More commands: five commands, then a quick print of the active workbook.
void quick_commands_menu(App& app);
/// The commands More commands lists before "Print…".
[[nodiscard]] std::span<const MenuItem> quick_command_entries() noexcept;
/// Prints the active workbook at once with the current print settings; the reason it cannot.
[[nodiscard]] std::optional<std::string> submit_print_job(App& app);

}  // namespace tabulon::ui
