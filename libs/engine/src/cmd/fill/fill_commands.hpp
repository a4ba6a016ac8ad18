// The fill commands: fill down, right, up and left, Series…, AutoFill and Flash Fill. The
// edit module's table lists this module's rows in their place among its own; the work is
// done by the AutoFill, series and Flash Fill bodies beside this file.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine::fill {

/// The fill module's rows, in listing order.
[[nodiscard]] std::vector<CommandSpec> fill_command_table();

// Each file's rows, in listing order: fill_ranges.cpp.
CommandRows fill_range_rows;

}  // namespace tabulon::engine::fill
