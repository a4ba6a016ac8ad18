// Standard Width: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog default_width(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Standard Width", "home.defaultWidth",
      {number_row("width", "Standard column width (pixels):")}, {{"width", 64u}});
}

}  // namespace

extern const DialogRow kDefaultWidthDialog = {.id = "defaultWidth", .open = default_width};

}  // namespace tabulon::ui
