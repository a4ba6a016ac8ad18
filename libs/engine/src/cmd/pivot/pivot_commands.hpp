// The pivot module: PivotTables made, rearranged and summarised by command. Its rows sit
// beside their handlers.
#pragma once

#include <vector>

#include "helpers/pivot_slicers.hpp"
#include "tabulon/engine/command.hpp"

namespace tabulon::engine::pivot {

[[nodiscard]] std::vector<CommandSpec> pivot_command_table();

// pivot_create.cpp, pivot_calculated_field.cpp, pivot_field_commands.cpp,
// pivot_value_settings.cpp, pivot_item_commands.cpp, pivot_layout_commands.cpp,
// pivot_describe_commands.cpp, pivot_chart_commands.cpp.
/// What slicers of PivotTables need of this module.
[[nodiscard]] PivotSlicerService slicer_service();

CommandRows create_rows, calculated_field_rows, field_rows, value_settings_rows, item_rows, layout_rows,
    describe_rows, chart_rows;

}  // namespace tabulon::engine::pivot
