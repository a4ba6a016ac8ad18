// The dialog host's table: one row per dialog id with its title, width, the command OK runs,
// its form rows and its body.
//
//   const DialogRow* row = find_dialog_row("saveChanges");   // title "Save Changes?"
//   row->body(app, state, open);                             // inside the dialog's window
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

class App;

/// A field the host draws as a labelled text box, stored in the field map under `field`.
struct DialogFormRow {
  std::string_view field;
  std::string_view label;  ///< a `tr` key
};

struct DialogRow {
  std::string_view id;
  std::string_view title;
  float min_width = 320.0f;  ///< points; the dialog grows with its contents up to 640
  std::string_view ok_command;  ///< run with the field map on OK; empty when the body's buttons do the work
  std::span<const DialogFormRow> form;  ///< drawn above the body, in order
  /// Fills the field map from the parameters the dialog was opened with.
  void (*open)(DialogState& dialog) = nullptr;
  /// Draws the rest of the dialog; clears `open` to close it.
  void (*body)(App& app, DialogState& dialog, bool& open) = nullptr;
};

/// The row of a dialog id; none for an id without one (the host then shows a placeholder).
[[nodiscard]] const DialogRow* find_dialog_row(std::string_view id) noexcept;
/// Every row, in table order.
[[nodiscard]] std::span<const DialogRow> dialog_rows() noexcept;

}  // namespace tabulon::ui
