// Go To: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened go_to(DialogOpening& o) { return DialogState::make(o.id, "Go To", {{"reference", ""}}); }

}  // namespace

extern const DialogRow kGoToDialog = {.id = "goTo", .open = go_to};

}  // namespace tabulon::ui
