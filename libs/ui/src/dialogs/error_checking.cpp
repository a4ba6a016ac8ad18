// Error Checking: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog error_checking(DialogOpening& o) {
  return with_payload(o, "Error Checking", "formulas.errorChecking");
}

}  // namespace

extern const DialogRow kErrorCheckingDialog = {.id = "errorChecking", .open = error_checking, .body = payload_body};

}  // namespace tabulon::ui
