// Format Cells: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog format_cells(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Format Cells", JsonValue::object());
  d.tab = o.param_text("tab").value_or("Number");
  if (auto cell = o.run("cell.get")) {
    const auto style = cell->is_object() ? cell->find("style") : cell->end();
    d.fields["style"] = cell->is_object() && style != cell->end() ? *style : JsonValue();
  }
  return d;
}

}  // namespace

extern const DialogRow kFormatCellsDialog = {
    .id = "formatCells", .open = format_cells, .width = 560.0f};

}  // namespace tabulon::ui
