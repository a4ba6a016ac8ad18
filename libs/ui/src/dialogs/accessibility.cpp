// Accessibility: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog accessibility(DialogOpening& o) {
  return with_payload(o, "Accessibility", "review.checkAccessibility");
}

}  // namespace

extern const DialogRow kAccessibilityDialog = {.id = "accessibility", .open = accessibility, .body = payload_body};

}  // namespace tabulon::ui
