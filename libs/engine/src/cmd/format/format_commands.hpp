// The format module: the Home tab's formatting commands (fonts, fills, alignment, flags,
// named cell styles, Format Cells, number formats, borders, row and column sizes, hiding and
// merging). Each handler file holds its commands' rows; the module table gathers them.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

/// The format module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> format_command_table();

namespace format {

// Each file's rows, in listing order; the files follow the ribbon's groups: font_fill.cpp,
// borders.cpp, format_cells.cpp, alignment.cpp, merge_cells.cpp, number_formats.cpp,
// cell_styles.cpp, cond_format_rules.cpp, checkboxes.cpp, line_settings.cpp, style_flags.cpp.
CommandRows font_rows, border_rows, format_cells_rows, alignment_rows, merge_rows, number_format_rows, cell_style_rows,
            cond_format_rows, checkbox_rows, line_rows, protection_rows;

}  // namespace format

}  // namespace tabulon::engine
