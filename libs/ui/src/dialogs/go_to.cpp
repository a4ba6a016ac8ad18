// Go To: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog go_to(DialogOpening& o) { return DialogState::make(o.id, "Go To", {{"reference", ""}}); }

}  // namespace

extern const DialogRow kGoToDialog = {.id = "goTo", .open = go_to};

}  // namespace tabulon::ui
