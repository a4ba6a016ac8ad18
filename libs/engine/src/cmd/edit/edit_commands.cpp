// The edit module's command table: each handler file's rows, in listing order.
#include "cmd/edit/edit_commands.hpp"

namespace tabulon::engine::edit {

std::vector<CommandSpec> edit_command_table(CommandTable fill_rows) {
  return gather_rows({cell_entry_rows, selection_rows, go_to_rows, history_rows, copy_cut_rows, paste_rows,
                      paste_special_rows, clear_rows, fill_rows, find_replace_rows, format_painter_rows,
                      begin_edit_rows});
}

}  // namespace tabulon::engine::edit
