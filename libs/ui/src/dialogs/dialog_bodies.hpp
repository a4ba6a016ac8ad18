// The bodies of dialogs that draw their own contents, called by the dialog host inside the
// dialog's window each frame. A body clears `open` to close its dialog.
#pragma once

#include <string>

#include "tabulon/engine/json.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

class App;

/// A button of the body's own, at least 96 points wide, recorded in `dialog.buttons`.
bool dialog_button(DialogState& dialog, const char* label);

/// The Save Changes question about the workbook named by the "title" field.
[[nodiscard]] std::string save_changes_question(const engine::JsonValue& fields);
/// The question and its "Don't Save", "Cancel" and "Save" buttons.
void save_changes_body(App& app, DialogState& dialog, bool& open);

}  // namespace tabulon::ui
