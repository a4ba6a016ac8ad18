// accessibility: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened accessibility(DialogOpening& o) {
  return with_payload(o, "Accessibility", "review.checkAccessibility");
}

}  // namespace

extern const DialogRow kAccessibilityDialog = {.id = "accessibility", .open = accessibility};

}  // namespace tabulon::ui
