#include "inspect/inspect_commands.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> inspect_command_table() {
  using namespace inspect;
  return {
      {std::nullopt, "document.inspect", "Inspect Workbook", {},
       "{} → sheets, selection, names, tables, charts, dirty, history", enabled_when_workbook_open,
       inspect_workbook, false, false},
      {std::nullopt, "sheet.read", "Read Range", {},
       "{range?: \"A1:D10\" (default: used range), sheet?, formulas?: bool, formatted?: bool} → rows of values",
       enabled_when_workbook_open, read_range, false, false, read_range_params},
      {std::nullopt, "cell.get", "Get Cell", {},
       "{cell?, sheet?} → value, formula, display text, style, comment, link", enabled_when_workbook_open,
       get_cell, false, false, get_cell_params},
      {std::nullopt, "selection.stats", "Selection Statistics", {}, "{} → count, sum, average, min, max",
       enabled_when_workbook_open, selection_stats, false, false},
      {std::nullopt, "history.list", "Undo History", {}, "{} → undo/redo labels", enabled_when_workbook_open,
       history_list, false, false},
      {std::nullopt, "app.commands", "List Commands", {}, "{search?} → ids, labels, params", always_enabled,
       list_commands, false, false},
  };
}

}  // namespace tabulon::engine
