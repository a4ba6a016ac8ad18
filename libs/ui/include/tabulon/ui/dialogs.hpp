// The one open dialog and the modal message box and toast drawn over the window.
//
//   app.dialog = DialogState::open("openPassword", {{"path", "a.xlsx"}});
//   dialogs_show(app);                       // once per frame, after the panels
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// A button a dialog body drew in the last frame, in the toolkit's points; control clients
/// read it to click the button as a user would.
struct DialogButton {
  std::string label;
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

/// A dialog by name with the parameters it was opened with; its title, width, OK command, form
/// rows and body come from its row in the dialog host's table (`src/dialogs/dialog_table.cpp`).
struct DialogState {
  std::string name;
  engine::JsonValue params;
  std::string title;  ///< the name until each dialog brings its own
  std::string tab;    ///< the selected tab
  std::string search;
  engine::JsonValue fields = engine::JsonValue::object();  ///< the field map, submitted on OK
  std::vector<DialogButton> buttons;  ///< redrawn each frame by bodies with buttons of their own

  /// The state of a newly opened dialog; a name without a row gets the placeholder.
  [[nodiscard]] static DialogState open(std::string name, engine::JsonValue params);
  /// Stores the value under the name in the field map.
  void set_field(const std::string& field, engine::JsonValue value) { fields[field] = std::move(value); }
  /// The command OK runs with the field map, from the dialog's row; none without one.
  [[nodiscard]] std::optional<std::string> ok_command() const;
};

/// Draws the open dialog, if any.
void dialogs_show(App& app);
/// Draws the message box, if any; OK closes it.
void message_box_show(App& app);
/// Draws the toast while it is younger than `kToastMs`, then drops it.
void toast_show(App& app, double now_ms);

}  // namespace tabulon::ui
