// The review module's command table, in the order the Review tab lists them.
#include "review/review_commands.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> review_command_table() {
  using namespace review;
  return {
      {std::nullopt, "review.protectSheet", "Protect Sheet…", {"Review", "Protect"},
       "{password?, formatCells?, formatColumns?, formatRows?, insertRows?, insertColumns?, deleteRows?, "
       "deleteColumns?, sort?, autofilter?}",
       enabled_when_workbook_open, protect_sheet, true, true, protect_sheet_params},
      {std::nullopt, "review.unprotectSheet", "Unprotect Sheet", {"Review", "Protect"}, "{password?}",
       enabled_when_workbook_open, unprotect_sheet, true, true, unprotect_sheet_params},
      {std::nullopt, "review.protectWorkbook", "Protect Workbook", {"Review", "Protect"},
       "{on?: bool (default: toggle), password?} (structure protection; unprotecting needs the password when one "
       "was set)",
       enabled_when_workbook_open, protect_workbook, true, true, protect_workbook_params},
      {std::nullopt, "review.allowEditRanges", "Allow Edit Ranges…", {"Review", "Protect"},
       "{action?: list (default) | add | modify | delete | unlock, title?, range?, password?, newTitle?, sheet?} "
       "→ ranges",
       enabled_when_workbook_open, allow_edit_ranges, false, true, allow_edit_ranges_params},
  };
}

}  // namespace tabulon::engine
