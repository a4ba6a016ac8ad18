// Pick From List: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened pick_list(DialogOpening& o) {
  return DialogState::make(o.id, "Pick From List", JsonValue::object());
}

}  // namespace

extern const DialogRow kPickListDialog = {.id = "pickList", .open = pick_list};

}  // namespace tabulon::ui
