// Create Sparklines: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog sparkline(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Create Sparklines", "insert.sparkline",
      {text_row("range", "Data Range:"),
       text_row("location", "Location Range:"),
       checkbox_row("markers", "Markers")},
      {{"range", o.selection}, {"location", o.active_cell}, {"type", o.param("type")}});
}

}  // namespace

extern const DialogRow kSparklineDialog = {.id = "sparkline", .open = sparkline};

}  // namespace tabulon::ui
