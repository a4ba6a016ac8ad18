// macros: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened macros(DialogOpening& o) { return with_payload(o, "Macros", "view.macros"); }

}  // namespace

extern const DialogRow kMacrosDialog = {.id = "macros", .open = macros, .width = 520.0f};

}  // namespace tabulon::ui
