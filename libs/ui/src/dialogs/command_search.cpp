// Search Commands: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened command_search(DialogOpening& o) {
  return DialogState::make(o.id, "Search Commands", JsonValue::object());
}

}  // namespace

extern const DialogRow kCommandSearchDialog = {
    .id = "commandSearch", .open = command_search, .width = 520.0f};

}  // namespace tabulon::ui
