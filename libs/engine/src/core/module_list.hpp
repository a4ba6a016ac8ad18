// What the engine core needs of the command modules, provided by src/modules/module_list.cpp:
// their command tables in registry order, the listings that gather rows across modules, and
// the hooks that run after every edit body.
#pragma once

#include <span>
#include <string_view>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/txn.hpp"

namespace tabulon::engine {

/// Runs on the working copy after a successful body, before the checks; cannot fail.
/// Keeping table columns in step with their header cells is such a hook.
using EditHook = void (*)(Txn& txn, const model::Workbook& old_workbook);

[[nodiscard]] std::span<const CommandTable> builtin_command_tables();
/// Ids the command listing shows together, in this order, where the registry lists the first
/// of them: the insert, draw and extra listings, whatever modules hold their rows.
[[nodiscard]] std::span<const std::span<const std::string_view>> builtin_listing_groups();
[[nodiscard]] std::span<const EditHook> builtin_edit_hooks();

}  // namespace tabulon::engine
