// The view module: how a sheet is shown (frozen panes, gridlines, headings, zeros,
// direction, zoom) and the formula-bar switch of the preferences. Its rows sit beside their
// handlers in view_commands.cpp.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::view {

[[nodiscard]] std::vector<CommandSpec> view_command_table();

// The page-layout rows that follow the view rows: page_layout.cpp, page_setup.cpp, themes.cpp.
CommandRows page_layout_rows, page_setup_rows, theme_rows;

}  // namespace tabulon::engine::view
