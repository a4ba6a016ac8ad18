// The suggestion list or the signature hint below the box being edited, drawn by the box while
// its edit is active.
//
//   hint_popup(app, editor, "tabulon.cell_editor", box_lo, box_hi, /*in_cell=*/true);
#pragma once

#include <imgui.h>

#include <string_view>

namespace tabulon::ui {

class App;
struct Editor;

/// The suggestions while there are any, else the signature of the function the caret is in;
/// nothing when neither applies. `in_cell`: the box is the cell's, kept over the cells' area.
void hint_popup(App& app, Editor& editor, std::string_view box_id, ImVec2 box_min, ImVec2 box_max, bool in_cell);

}  // namespace tabulon::ui
