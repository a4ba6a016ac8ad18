// The extra module: sheet views and custom views, windows, stored scripts and action
// recording, and the function library with the watch window. Rows sit beside their
// handlers: views.cpp (views, ruler), windows.cpp (window), scripts.cpp (macro, script) and
// function_library.cpp (function_library).
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::extra {

[[nodiscard]] std::vector<CommandSpec> extra_command_table();

CommandRows view_rows, window_rows, ruler_rows, macro_rows, script_rows, function_library_rows;

}  // namespace tabulon::engine::extra
