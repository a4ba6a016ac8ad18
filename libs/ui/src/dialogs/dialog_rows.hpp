// The dialogs, one row each, written in the dialog's own file beside its open function: how it
// opens, what draws it (its own body or the generic form), its width, the keys of its own, and
// what its OK does besides running its command.
//
//   extern const DialogRow kZoomDialog = {.id = "zoom", .open = zoom, .ok_params = zoom_ok};  // zoom.cpp
//   const DialogRow* row = find_dialog_row("zoom");
//   row->body ? row->body(app, state, frame) : form_body(app, state, frame);
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dialogs/dialog_open.hpp"
#include "tabulon/engine/json.hpp"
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

/// One dialog. Every hook but `open` may be left out.
struct DialogRow {
  std::string_view id;  ///< compared exactly
  OpenFn open;          ///< the first state; none opens nothing (a pane, or a refusal's message)
  DialogBody body = nullptr;  ///< none: the generic form draws the state's form rows
  float width = 380.0f;       ///< the window's default width, in points
  /// Keys of the dialog's own, read from the frame's events before the body draws.
  void (*keys)(App& app, DialogState& dialog) = nullptr;
  /// Reshapes a copy of the fields into the parameters of OK's command.
  void (*ok_params)(engine::JsonValue& params) = nullptr;
  /// Whether OK may run its command now; a refusal says why in a message box.
  bool (*may_confirm)(App& app, const DialogState& dialog) = nullptr;
  /// After OK's command succeeded, with its result.
  void (*confirmed)(App& app, const DialogState& dialog, engine::JsonValue& result) = nullptr;
  /// After OK's command failed: true when the dialog took the error in (no message box).
  bool (*refused)(DialogState& dialog, const std::string& error) = nullptr;
  /// A field about to be stored, for a dialog whose fields follow one another.
  void (*field_set)(DialogState& dialog, const std::string& field,
                    const engine::JsonValue& value) = nullptr;
};

/// The row of a dialog id; none for an id that is no dialog's.
[[nodiscard]] const DialogRow* find_dialog_row(std::string_view id) noexcept;
/// Every row, in table order.
[[nodiscard]] std::span<const DialogRow* const> dialog_rows() noexcept;
/// Where the record goes after its frame: back into the slot, under a dialog opened during the
/// frame, or away, its parent taking the slot.
void settle_dialog(App& app, DialogState current, bool open);
/// The window's default width for a dialog id, in points.
[[nodiscard]] float dialog_width(std::string_view id) noexcept;

}  // namespace tabulon::ui
