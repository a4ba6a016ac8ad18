// The one open dialog and the modal message box and toast drawn over the window.
//
//   if (auto zoom = DialogState::open(app, "zoom", JsonValue::object())) app.dialog = std::move(zoom);
//   dialogs_show(app);                       // once per frame, after the panels
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

enum class FormRowKind : std::uint8_t { Text, Password, Number, Choice, Checkbox, Note };

/// One row of a form dialog, bound to the field `field` (a note row has none and shows `label`).
/// Labels and captions are `tr` keys with the dialog's id as their context ("Custom (%):").
struct FormRow {
  FormRowKind kind = FormRowKind::Text;
  std::string field;
  std::string label;
  std::vector<std::pair<std::string, std::string>> options;  ///< (value, caption), choice rows only
  std::string detail;  ///< a note's data (names, an address), shown as written in place of its "{…}"
  friend bool operator==(const FormRow&, const FormRow&) = default;
};

/// The document and sheet a dialog was opened on, for dialogs that must act there.
struct DialogOrigin {
  std::uint64_t document = 0;
  std::size_t sheet = 0;
  friend bool operator==(const DialogOrigin&, const DialogOrigin&) = default;
};

/// The open dialog: plain data, drawn each frame by the host and read and written between
/// frames by the control channel. `fields` becomes the parameters of `command` on OK.
struct DialogState {
  std::string name;   ///< the dialog's id
  std::string title;  ///< English; translated when drawn
  std::optional<std::string> command;  ///< what OK runs; none: OK only closes
  engine::JsonValue fields = engine::JsonValue::object();
  std::vector<FormRow> form;  ///< the rows of the generic form
  std::string tab;            ///< the selected tab
  std::string search;
  std::optional<engine::JsonValue> payload;  ///< read-only data handed over at opening
  std::optional<DialogOrigin> origin;
  std::size_t selected = 0;
  bool show_password = false;
  bool keyboard_placed = false;  ///< the first field has had the keyboard since the dialog opened
  /// The command was refused with a message: once it closes, the first field takes the
  /// keyboard again, so what is typed next goes into the form.
  bool keyboard_after_message = false;
  std::unique_ptr<DialogState> parent;  ///< shown again when this one closes
  std::vector<DialogButton> buttons;    ///< redrawn each frame

  /// A record with the id and title whose fields copy the members of `fields` (none unless
  /// it is an object).
  [[nodiscard]] static DialogState make(std::string id, std::string title, engine::JsonValue fields);
  /// As `make`, with the command OK runs and the form rows.
  [[nodiscard]] static DialogState with_command(std::string id, std::string title, std::string command,
                                                std::vector<FormRow> form, engine::JsonValue fields);
  /// The dialog of that id as it opens in the app's present state; none for an id no dialog
  /// has (compared exactly) and for the ids that open a pane or refuse with a message instead.
  [[nodiscard]] static std::optional<DialogState> open(App& app, std::string id, engine::JsonValue params);
  /// Stores the value under the name; in "zoom" a numeric "preset" also sets "percent".
  void set_field(const std::string& field, engine::JsonValue value);
  /// The command OK runs; none without one.
  [[nodiscard]] const std::optional<std::string>& ok_command() const noexcept { return command; }
};

/// Draws the open dialog, if any, and submits or closes it.
void dialogs_show(App& app);
/// The parameters OK sends: a copy of the fields, reshaped for the dialogs that need it.
[[nodiscard]] engine::JsonValue dialog_command_params(const DialogState& dialog);
/// Draws the message box, if any; OK closes it.
void message_box_show(App& app);
/// Draws the toast while it is younger than `kToastMs`, then drops it.
void toast_show(App& app, double now_ms);

}  // namespace tabulon::ui
