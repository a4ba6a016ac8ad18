// The command modules, in registry order. A module adds its table here (and its folder
// to CMakeLists.txt); see ADDING_COMMANDS.md.
#include "cmd/analysis/analysis_commands.hpp"
#include "cmd/charts/charts_commands.hpp"
#include "cmd/data/data_commands.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "cmd/extra/command_tables.hpp"
#include "cmd/extra/extra_commands.hpp"
#include "cmd/fill/fill_commands.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/format/format_commands.hpp"
#include "cmd/formulas/formulas_commands.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "cmd/inspect/inspect_commands.hpp"
#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/print/print_commands.hpp"
#include "cmd/review/review_commands.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "cmd/slicer/slicer_commands.hpp"
#include "cmd/solver/solver_commands.hpp"
#include "cmd/tables/tables_commands.hpp"
#include "cmd/view/view_commands.hpp"
#include "cmd/whatif/whatif_commands.hpp"
#include "core/module_list.hpp"
#include "helpers/pivot_slicers.hpp"

namespace tabulon::engine {
namespace {

// The fill module's rows stand in their place among the edit module's Editing rows.
std::vector<CommandSpec> edit_and_fill_table() { return edit::edit_command_table(fill::fill_command_table); }

}  // namespace

std::span<const CommandTable> builtin_command_tables() {
  // Slicers of PivotTables reach the pivot module through this service.
  pivot_slicer_service() = pivot::slicer_service();
  static constexpr CommandTable kTables[] = {
      file_command_table,
      edit_and_fill_table,
      format_command_table,
      inspect::inspect_command_table,
      sheet::sheet_command_table,
      formulas::formulas_command_table,
      view::view_command_table,
      print::print_command_table,
      data::data_command_table,
      slicer::slicer_command_table,
      solver::solver_command_table,
      analysis::analysis_command_table,
      whatif::whatif_command_table,
      review::review_command_table,
      tables::tables_command_table,
      pivot::pivot_command_table,
      charts::charts_command_table,
      objects::objects_command_table,
      extra::extra_command_table,
  };
  return kTables;
}

std::span<const std::span<const std::string_view>> builtin_listing_groups() {
  static const std::span<const std::string_view> kGroups[] = {insert::command_ids(), draw::command_ids(),
                                                              extra::command_ids()};
  return kGroups;
}

std::span<const EditHook> builtin_edit_hooks() {
  static constexpr EditHook kHooks[] = {
      tables::sync_table_headers_after_edit,
      objects::stack_new_objects_after_edit,
  };
  return kHooks;
}

}  // namespace tabulon::engine
