// The in-place editor of a text box: a text field over the shape while its edit is open,
// drawn each frame after the grid. The pre-pass that commits or drops it is
// `App::text_box_pre_pass`.
//
//   text_box_editor(app, geometry, sheet);   // from the grid frame, after the cells
#pragma once

#include <string_view>

#include "grid/grid_geometry.hpp"

namespace tabulon::ui {
class App;

/// The editor's keyboard focus id.
inline constexpr std::string_view kTextBoxEditorId = "##tabulon.text_box_editor";

/// The field over the edited text box of the shown sheet; Ctrl+S and Ctrl+Shift+S save
/// meanwhile, the edit staying open.
void text_box_editor(App& app, const grid::GridGeometry& g, const model::Sheet& sheet);

/// Lets go of the keyboard when the editor holds it; any other focus stays.
void release_text_box_focus();

}  // namespace tabulon::ui
