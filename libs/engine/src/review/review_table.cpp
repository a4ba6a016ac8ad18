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
      {std::nullopt, "review.workbookStatistics", "Workbook Statistics", {"Review", "Proofing"}, "{}",
       enabled_when_workbook_open, workbook_statistics, false, false},
      {std::nullopt, "review.allowEditRanges", "Allow Edit Ranges…", {"Review", "Protect"},
       "{action?: list (default) | add | modify | delete | unlock, title?, range?, password?, newTitle?, sheet?} "
       "→ ranges",
       enabled_when_workbook_open, allow_edit_ranges, false, true, allow_edit_ranges_params},
      {std::nullopt, "review.checkAccessibility", "Check Accessibility", {"Review", "Accessibility"},
       "{} → issues", enabled_when_workbook_open, check_accessibility, false, false},
      {std::nullopt, "review.previousComment", "Previous Comment", {"Review", "Comments"}, "{} → {sheet, cell}",
       comments_available, previous_comment, true, false},
      {std::nullopt, "review.nextComment", "Next Comment", {"Review", "Comments"}, "{} → {sheet, cell}",
       comments_available, next_comment, true, false},
      {std::nullopt, "review.showComments", "Show Comments", {"Review", "Comments"},
       "{on?: bool} (toggles the Comments pane)", enabled_when_workbook_open, show_comments, false, false,
       show_flag_params},
      {std::nullopt, "review.showAllNotes", "Show All Notes", {"Review", "Notes"}, "{on?: bool}",
       enabled_when_workbook_open, show_all_notes, false, false, show_flag_params},
      {std::nullopt, "review.convertToComments", "Convert to Comments", {"Review", "Notes"},
       "{} (every note in the workbook) → {converted}", enabled_when_workbook_open, convert_to_comments, true,
       true},
      {"F7", "review.spelling", "Spelling", {"Review", "Proofing"},
       "{range?, sheet?} → misspelled words with cells and suggestions", enabled_when_workbook_open, spelling, false,
       false, spelling_params},
      {std::nullopt, "review.addToDictionary", "Add to Dictionary", {}, "{word}", enabled_when_workbook_open,
       add_to_dictionary, true, false, word_params},
      {std::nullopt, "review.changeSpelling", "Change", {}, "{cell, word, to, all?: bool}", enabled_when_workbook_open,
       change_spelling, true, true, change_spelling_params},
      {std::nullopt, "review.thesaurus", "Thesaurus", {"Review", "Proofing"},
       "{word} → related words (words sharing the stem in the dictionary)", enabled_when_workbook_open, thesaurus,
       false, false, word_params},
  };
}

}  // namespace tabulon::engine
