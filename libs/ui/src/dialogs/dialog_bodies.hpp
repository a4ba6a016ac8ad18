// The bodies of dialogs, called by the dialog host inside the dialog's window each frame, and
// the widgets they share. A body sets `frame.confirmed` for OK and clears `frame.open` to close.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

class App;

/// A button of the body's own, at least 96 points wide, recorded in `dialog.buttons`; a
/// disabled one is drawn dimmed and never clicked.
bool dialog_button(DialogState& dialog, const char* label, bool enabled = true);

/// The marks a small button may show drawn as lines: the interface font has no such glyphs.
enum class ButtonMark : std::uint8_t { Cross, Up, Down };
/// A small square button showing `mark`, described to control clients as `name` ("✕", "▲", "▼").
bool mark_button(const char* name, ButtonMark mark);

// Button rows, laid out from the right edge after 8 points of space.
/// "OK" (primary; Enter too) and "Cancel".
void dialog_footer(DialogState& dialog, DialogFrame& frame);
/// " Close ": closes without running anything.
void dialog_close_row(DialogState& dialog, DialogFrame& frame);
/// "  Solve  " (only with an objective) and " Close ".
void dialog_solve_row(DialogState& dialog, DialogFrame& frame);

/// A row's label as drawn: translated, a note's "{…}" replaced by its detail.
[[nodiscard]] std::string form_row_text(const FormRow& row);
/// The rows of the dialog's form, in a two-column grid "form".
void form_rows(DialogState& dialog);
/// The generic form: the rows, then OK and Cancel.
void form_body(App& app, DialogState& dialog, DialogFrame& frame);
/// The dialogs that act at once and end with the Close row.
void close_row_body(App& app, DialogState& dialog, DialogFrame& frame);
/// The Solver form: its rows, then the Solve row.
void solve_row_body(App& app, DialogState& dialog, DialogFrame& frame);
/// The Data Validation form: rows rebuilt from "type" and "operator" each frame.
void data_validation_body(App& app, DialogState& dialog, DialogFrame& frame);

// Reading fields.
/// A text field's text; empty for a missing field or another type.
[[nodiscard]] std::string field_text(const DialogState& dialog, std::string_view field);
/// A string's text, any other value's compact JSON text.
[[nodiscard]] std::string value_text(const engine::JsonValue& value);

/// The English names of the functions Insert Function lists for a search: those whose name
/// (in Spanish when `spanish`) or description holds it in any case, at most 300, by name.
[[nodiscard]] std::vector<std::string> insert_function_matches(std::string_view search, bool spanish);

/// The Save Changes question about the workbook named by the "title" field.
[[nodiscard]] std::string save_changes_question(const engine::JsonValue& fields);
/// The question and its "Don't Save", "Cancel" and "Save" buttons.
void save_changes_body(App& app, DialogState& dialog, DialogFrame& frame);

}  // namespace tabulon::ui
