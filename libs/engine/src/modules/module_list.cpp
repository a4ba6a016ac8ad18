// The command modules, in registry order. A module adds its table here (and its folder
// to CMakeLists.txt); see ADDING_COMMANDS.md.
#include "cmd/data/data_commands.hpp"
#include "cmd/format/format_commands.hpp"
#include "cmd/inspect/inspect_commands.hpp"
#include "cmd/review/review_commands.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "cmd/view/view_commands.hpp"
#include "core/module_list.hpp"
#include "edit/edit_commands.hpp"
#include "file/file_commands.hpp"
#include "formulas/formulas_commands.hpp"

namespace tabulon::engine {

std::span<const CommandTable> builtin_command_tables() {
  static constexpr CommandTable kTables[] = {
      file_command_table,
      edit_command_table,
      format_command_table,
      inspect::inspect_command_table,
      sheet::sheet_command_table,
      formulas_command_table,
      view::view_command_table,
      data::data_command_table,
      review::review_command_table,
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
