// Subtotal: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// Opens a form for data.subtotal that starts with grouping by column A and the Sum function. The
// column list has no starting value; its text is left to columns_from_text, set as the row's
// ok_params.
OpenedDialog subtotal(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Subtotal", "data.subtotal",
      {text_row("groupBy", "At each change in (column letter):"),
       choice_row("function", "Use function",
                  {{"sum", "Sum"},
                   {"count", "Count"},
                   {"average", "Average"},
                   {"max", "Max"},
                   {"min", "Min"},
                   {"product", "Product"}}),
       text_row("columnsText", "Add subtotal to (columns, e.g. C,D):")},
      {{"groupBy", "A"}, {"function", "sum"}});
}

}  // namespace

extern const DialogRow kSubtotalDialog = {
    .id = "subtotal", .open = subtotal, .ok_params = columns_from_text};

}  // namespace tabulon::ui
