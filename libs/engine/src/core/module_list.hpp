// What the engine core needs of the command modules, provided by src/modules/module_list.cpp:
// their command tables in registry order, and the hooks that run after every edit body.
#pragma once

#include <span>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/txn.hpp"

namespace tabulon::engine {

/// Runs on the working copy after a successful body, before the checks; cannot fail.
/// Keeping table columns in step with their header cells is such a hook.
using EditHook = void (*)(Txn& txn, const model::Workbook& old_workbook);

[[nodiscard]] std::span<const CommandTable> builtin_command_tables();
[[nodiscard]] std::span<const EditHook> builtin_edit_hooks();

}  // namespace tabulon::engine
