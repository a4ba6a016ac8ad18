// The dialog host's table of bodies: the dialogs that draw more than their form rows, by id.
// Every other dialog is drawn by the generic form. How each dialog opens is the open tables'
// (`dialog_open.hpp`).
//
//   const DialogBody body = find_dialog_body("saveChanges");   // save_changes_body
//   body ? body(app, state, frame) : form_body(app, state, frame);
#pragma once

#include <span>
#include <string_view>

#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {

class App;

/// What the host hands a body each frame: its default width and the two flags it may set.
struct DialogFrame {
  float width = 380.0f;
  bool confirmed = false;  ///< OK chosen: the host runs the dialog's command
  bool open = true;        ///< cleared to close the dialog at the end of the frame
};

using DialogBody = void (*)(App& app, DialogState& dialog, DialogFrame& frame);

struct DialogBodyRow {
  std::string_view id;
  DialogBody body;
};

/// The body of a dialog id; none for the dialogs the generic form draws.
[[nodiscard]] DialogBody find_dialog_body(std::string_view id) noexcept;
/// Every row, in table order.
[[nodiscard]] std::span<const DialogBodyRow> dialog_body_rows() noexcept;
/// Where the record goes after its frame: back into the slot, under a dialog opened during the
/// frame, or away, its parent taking the slot.
void settle_dialog(App& app, DialogState current, bool open);
/// The window's default width for a dialog id, in points.
[[nodiscard]] float dialog_width(std::string_view id) noexcept;

}  // namespace tabulon::ui
