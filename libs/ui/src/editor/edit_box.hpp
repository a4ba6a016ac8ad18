// The cell editor's text box, drawn at the toolkit's cursor by each of its two hosts.
//
//   formula_bar_ui(app, "tabulon.formula_bar", font, 13.0f, expanded, width, 24.0f);
#pragma once

#include <string_view>

struct ImFont;

namespace tabulon::ui {

class App;
struct Editor;

/// Draws the box of the open edit for one host ("tabulon.formula_bar" or
/// "tabulon.cell_editor") and, while the edit is shown there, runs its keys and its hint;
/// nothing without an open edit.
void formula_bar_ui(App& app, std::string_view box_id, ImFont* font, float font_size, bool multiline, float width,
                    float min_height);

/// After the user changed the edit's text: the column's proposal, the pointed reference, the
/// function suggestions and the mode follow it.
void after_user_change(App& app, Editor& editor);

}  // namespace tabulon::ui
