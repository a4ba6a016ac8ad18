// The formula bar's row and what it shows for the active cell when nothing is being edited.
//
//   active_cell_display_text(app);   // "=SUM(A1:A3)", "{=A1:A2*2}", "Picture in cell", "12"
#pragma once

#include <string>

namespace tabulon::ui {

class App;

/// The name box, the drop-down, the three buttons, the edit box and the expand toggle.
void name_box_row(App& app);
/// The active cell's content as the bar shows it: localised formulas (an array formula in
/// braces, a spill cell its anchor's), nothing for a hidden formula, a picture's label.
[[nodiscard]] std::string active_cell_display_text(const App& app);

}  // namespace tabulon::ui
