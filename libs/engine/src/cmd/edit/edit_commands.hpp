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

// Each file's rows, in listing order.
std::vector<CommandSpec> cell_entry_rows();      // cell_entry.cpp
std::vector<CommandSpec> selection_rows();       // selection_commands.cpp
std::vector<CommandSpec> go_to_rows();           // goto_commands.cpp
std::vector<CommandSpec> history_rows();         // history.cpp
std::vector<CommandSpec> copy_cut_rows();        // copy_cut.cpp
std::vector<CommandSpec> paste_rows();           // paste.cpp
std::vector<CommandSpec> paste_special_rows();   // paste_special.cpp
std::vector<CommandSpec> clear_rows();           // clear_commands.cpp
std::vector<CommandSpec> find_replace_rows();    // find_replace.cpp
std::vector<CommandSpec> format_painter_rows();  // format_painter.cpp
std::vector<CommandSpec> begin_edit_rows();      // begin_edit.cpp

}  // namespace tabulon::engine::edit
