// Macros: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog macros(DialogOpening& o) { return with_payload(o, "Macros", "view.macros"); }

}  // namespace

extern const DialogRow kMacrosDialog = {.id = "macros", .open = macros, .width = 520.0f};

}  // namespace tabulon::ui
