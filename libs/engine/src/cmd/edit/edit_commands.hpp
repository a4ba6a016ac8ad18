// The edit module: cell entry, the selection and go-to, undo and redo, copy, cut, paste and
// Cancel Copy, the clear commands, find and replace, the format painter and Edit Cell. Each
// handler file holds its commands' rows; the module table gathers them, with the fill
// module's rows in their place among the Editing rows.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::edit {

/// The edit module's rows, in listing order, with `fill_rows` after the Clear rows.
[[nodiscard]] std::vector<CommandSpec> edit_command_table(CommandTable fill_rows);

// Each file's rows, in listing order: cell_entry.cpp, selection_commands.cpp, goto_commands.cpp,
// history.cpp, copy_cut.cpp, paste.cpp, paste_special.cpp, clear_commands.cpp, find_replace.cpp,
// format_painter.cpp, begin_edit.cpp.
CommandRows cell_entry_rows, selection_rows, go_to_rows, history_rows, copy_cut_rows, paste_rows, paste_special_rows,
            clear_rows, find_replace_rows, format_painter_rows, begin_edit_rows;

}  // namespace tabulon::engine::edit
