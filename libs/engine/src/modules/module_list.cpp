// The command modules, in registry order. A module adds its table here (and its folder
// to CMakeLists.txt); see ADDING_COMMANDS.md.
#include "core/module_list.hpp"

namespace tabulon::engine {

std::span<const CommandTable> builtin_command_tables() {
  static constexpr CommandTable kTables[] = {
      nullptr,  // placeholder until the first module lands; skipped by the registry
  };
  return kTables;
}

std::span<const EditHook> builtin_edit_hooks() {
  static constexpr EditHook kHooks[] = {
      nullptr,  // placeholder until the first hook lands; skipped by the transaction
  };
  return kHooks;
}

}  // namespace tabulon::engine
