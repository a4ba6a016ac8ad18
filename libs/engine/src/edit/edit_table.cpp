// The edit module's command table. Rows keep the listing order; each later group of
// editing commands adds its rows in its place.
#include "edit/edit_commands.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> edit_command_table() {
  return {
      {std::nullopt, "cell.set", "Enter Cell", {},
       R"({cell?: "B2", input: "text, number or =formula", sheet?, array?: bool})", enabled_when_workbook_open,
       run_cell_set, true, true, cell_set_params},
      {std::nullopt, "range.setValues", "Set Values", {},
       R"({range?: "A1", values: [[...]] (rows of numbers/strings/bools/null; strings starting with = are formulas)})",
       enabled_when_workbook_open, run_range_set_values, true, true, range_set_values_params},
      {"Ctrl+Enter", "range.fill", "Fill Range With Input", {},
       "{range?, input}: enters the same input in every selected cell (relative formulas adjust)",
       enabled_when_workbook_open, run_range_fill, true, true},
      {"Cmd+Z", "edit.undo", "Undo", {"Edit"}, "{steps?: 1}", enabled_when_can_undo, run_undo, true, false,
       history_steps_params},
      {"Cmd+Y", "edit.redo", "Redo", {"Edit"}, "{steps?: 1}", enabled_when_can_redo, run_redo, true, false,
       history_steps_params},
      {"Escape", "edit.clearClipboard", "Cancel Copy", {}, "{}", enabled_when_workbook_open, run_clear_clipboard,
       true, false},
      {"F2", "edit.beginEdit", "Edit Cell", {}, "{}", enabled_when_workbook_open, run_begin_edit, true, false},
  };
}

}  // namespace tabulon::engine
