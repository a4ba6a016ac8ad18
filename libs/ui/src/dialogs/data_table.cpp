// Data Table: the range (the selection, as it opens) and its row and column input cells, which
// the data-table command needs before it can fill the table.
#include "dialogs/dialog_rows.hpp"

#include <string>

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog data_table(DialogOpening& o) {
  return DialogState::with_command(o.id, "Data Table", "data.dataTable",
                                   {text_row("range", "Table range:"),
                                    text_row("rowInput", "Row input cell:"),
                                    text_row("columnInput", "Column input cell:")},
                                   {{"range", o.selection}});
}

// An input cell left blank is not sent, so the command names what is missing.
void data_table_ok(JsonValue& params) {
  for (const char* field : {"rowInput", "columnInput"}) {
    const auto found = params.find(field);
    if (found != params.end() && found->is_string() && trimmed_text(found->get<std::string>()).empty())
      params.erase(field);
  }
}

}  // namespace

extern const DialogRow kDataTableDialog = {.id = "dataTable", .open = data_table, .ok_params = data_table_ok};

}  // namespace tabulon::ui
