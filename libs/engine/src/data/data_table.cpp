// The data module's commands, one row each, in the module's listing order.
#include "data/data_commands.hpp"

namespace tabulon::engine {

// Fields are filled by position: shortcut, command id, title, menu path, parameter text, enabling
// predicate, handler and two flags. The flags are neighbouring booleans, so swapping them still
// compiles. They differ by row: the sorting, duplicate, text and validation rows pass true for
// both, data.validate passes false for both, and data.circleInvalid passes true then false.
std::vector<CommandSpec> data_command_table() {
  // No row here has a shortcut, and data.validate also has an empty menu path. The parameter text
  // is a plain string that nothing in this function compares with the handler, so a parameter
  // added to a handler needs its text edited by hand.
  return {
      {std::nullopt, "data.sortAscending", "Sort A to Z", {"Data", "Sort & Filter"}, "{range?, column?: \"B\"}",
       enabled_when_workbook_open, data::sort_ascending, true, true},
      {std::nullopt, "data.sortDescending", "Sort Z to A", {"Data", "Sort & Filter"}, "{range?, column?}",
       enabled_when_workbook_open, data::sort_descending, true, true},
      {std::nullopt, "data.sort", "Sort…", {"Data", "Sort & Filter"},
       "{range?, header?: bool, keys: [{column: \"B\", order: asc|desc, by?: values|cellColor|fontColor, "
       "customList?: [..]}], orientation?: rows|columns, matchCase?}",
       enabled_when_workbook_open, data::sort, true, true},
      {std::nullopt, "data.removeDuplicates", "Remove Duplicates", {"Data", "Data Tools"},
       "{range?, columns?: [\"A\",\"C\"], header?: bool}", enabled_when_workbook_open, data::remove_duplicates, true,
       true},
      {std::nullopt, "data.textToColumns", "Text to Columns", {"Data", "Data Tools"},
       "{range?, delimiters?: [\",\", \"\\t\", \" \", \";\"], other?: \"|\", fixedWidths?: [5, 10], "
       "treatConsecutive?: bool, textQualifier?: \"\\\"\", destination?: \"B1\"}",
       enabled_when_workbook_open, data::text_to_columns, true, true},
      {std::nullopt, "data.validation", "Data Validation…", {"Data", "Data Tools"},
       "{range?, type: any|whole|decimal|list|date|time|textLength|custom, operator?: "
       "between|notBetween|equal|notEqual|greater|less|greaterOrEqual|lessOrEqual, formula1, formula2?, "
       "ignoreBlank?, dropdown?, inputTitle?, inputMessage?, errorStyle?: stop|warning|information, errorTitle?, "
       "errorMessage?, clear?: bool}",
       enabled_when_workbook_open, data::validation, true, true},
      {std::nullopt, "data.validate", "Check Value Against Validation", {}, "{cell?, input} → {ok, message?}",
       enabled_when_workbook_open, data::validate, false, false},
      {std::nullopt, "data.circleInvalid", "Circle Invalid Data", {"Data", "Data Tools", "Data Validation"},
       "{} → invalid cells", enabled_when_workbook_open, data::circle_invalid, true, false},
  };
}

}  // namespace tabulon::engine
