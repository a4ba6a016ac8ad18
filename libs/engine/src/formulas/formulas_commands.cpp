// The formulas module's table, in listing order; the handlers live beside their kind.
#include "formulas/formulas_commands.hpp"

namespace tabulon::engine {

// Fills each row by position, like the format table, with one more trailing field: the function
// that gives the record spec of the command's parameters. The rows that leave it out are the ones
// whose parameter text is an empty `{}`: Name Manager, Remove Arrows, Error Checking and the two
// Calculate commands. When a command gains its first parameter, its text and this field have to
// change together. Trace Precedents and Trace Dependents share `trace_params`, and Evaluate
// Formula and Evaluate share `evaluate_params`, so a key added to a shared spec reaches both
// commands.
std::vector<CommandSpec> formulas_command_table() {
  using namespace formulas;
  // The flags come in three patterns. Commands that change the workbook pass true, true; those
  // that only report, such as the trace commands and Evaluate, pass false, false; Remove Arrows
  // and both Calculate commands pass true, false, and `calculate_now` indeed stores its result
  // without an edit transaction. List Functions is the one row enabled without an open workbook.
  // F9 and Shift+F9 are separate rows with the same handler, which ignores its parameters and
  // recalculates the whole workbook, so both keys give the same result. An empty path, as for
  // Delete Name, gives the command no place under a tab.
  return {
      {"Cmd+Shift+T", "formulas.autoSum", "AutoSum", {"Formulas", "Function Library"},
       "{function?: SUM|AVERAGE|COUNT|MAX|MIN, range?}", enabled_when_workbook_open, auto_sum, true, true,
       auto_sum_params},
      {"Shift+F3", "formulas.insertFunction", "Insert Function…", {"Formulas", "Function Library"},
       "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)",
       enabled_when_workbook_open, insert_function, true, true, insert_function_params},
      {std::nullopt, "formulas.functions", "List Functions", {},
       "{category?, search?} → [{name, category, signature, description}]", always_enabled, list_functions, false,
       false, functions_params},
      {std::nullopt, "formulas.defineName", "Define Name…", {"Formulas", "Defined Names"},
       "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: \"Workbook\"|sheet name, comment?, "
       "oldName?, oldScope?} (oldName: edit that name (Name Manager › Edit); a new name also renames it in formulas)",
       enabled_when_workbook_open, define_name, true, true, define_name_params},
      {std::nullopt, "formulas.deleteName", "Delete Name", {},
       "{name, scope?: \"Workbook\"|sheet name (default: every scope)}", enabled_when_workbook_open, delete_name, true,
       true, delete_name_params},
      {"Cmd+F3", "formulas.nameManager", "Name Manager", {"Formulas", "Defined Names"}, "{} → names with values",
       enabled_when_workbook_open, name_manager, false, false},
      {"Cmd+Shift+F3", "formulas.createFromSelection", "Create from Selection", {"Formulas", "Defined Names"},
       "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are kept and "
       "listed in `skipped`)}",
       enabled_when_workbook_open, create_from_selection, true, true, create_from_selection_params},
      {std::nullopt, "formulas.tracePrecedents", "Trace Precedents", {"Formulas", "Formula Auditing"},
       "{cell?} → ranges", enabled_when_workbook_open, trace_precedents, false, false, trace_params},
      {std::nullopt, "formulas.traceDependents", "Trace Dependents", {"Formulas", "Formula Auditing"},
       "{cell?} → cells", enabled_when_workbook_open, trace_dependents, false, false, trace_params},
      {std::nullopt, "formulas.removeArrows", "Remove Arrows", {"Formulas", "Formula Auditing"}, "{}",
       enabled_when_workbook_open, remove_arrows, true, false},
      {"Ctrl+`", "formulas.showFormulas", "Show Formulas", {"Formulas", "Formula Auditing"}, "{on?}",
       enabled_when_workbook_open, show_formulas, true, true, show_formulas_params},
      {std::nullopt, "formulas.errorChecking", "Error Checking", {"Formulas", "Formula Auditing"},
       "{} → cells with errors", enabled_when_workbook_open, error_checking, false, false},
      {std::nullopt, "formulas.evaluateFormula", "Evaluate Formula", {"Formulas", "Formula Auditing"},
       "{cell?, formula?} → steps", enabled_when_workbook_open, evaluate_formula, false, false,
       evaluate_params},
      {std::nullopt, "formulas.evaluate", "Evaluate", {},
       "{formula: \"=SUM(A1:A3)\", cell?} → value without changing the sheet", enabled_when_workbook_open,
       evaluate, false, false, evaluate_params},
      {"F9", "formulas.calculateNow", "Calculate Now", {"Formulas", "Calculation"}, "{}", enabled_when_workbook_open,
       calculate_now, true, false},
      {"Shift+F9", "formulas.calculateSheet", "Calculate Sheet", {"Formulas", "Calculation"}, "{}",
       enabled_when_workbook_open, calculate_now, true, false},
      {std::nullopt, "formulas.calculationOptions", "Calculation Options", {"Formulas", "Calculation"},
       "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
       "maxIterations?: 1–32767 (100), maxChange?: number (0.001)} → the settings. File › Options › Formulas › "
       "Calculation options; stored in the workbook.",
       enabled_when_workbook_open, calculation_options, true, true, calculation_options_params},
  };
}

}  // namespace tabulon::engine
