// The charts module: charts made from a block of cells, their recommended kinds, their
// properties, type, place, parts, layouts, colours and data, and sparklines. Rows sit beside
// their handlers: chart_create.cpp (creation and sparklines), chart_edit.cpp (properties,
// type, orientation, place and deletion), chart_design.cpp (elements, layouts, colours) and
// chart_data.cpp (data selection and series and shape colours).
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::charts {

[[nodiscard]] std::vector<CommandSpec> charts_command_table();

// Rows of chart_create.cpp (create, sparkline), chart_edit.cpp (edit, design_type),
// chart_design.cpp (design) and chart_data.cpp (data, format).
CommandRows create_rows, edit_rows, sparkline_rows, design_rows, data_rows, design_type_rows, format_rows;

}  // namespace tabulon::engine::charts
