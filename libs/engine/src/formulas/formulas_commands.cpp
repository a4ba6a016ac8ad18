// The formulas module's table, in listing order; the handlers live beside their kind.
#include "formulas/formulas_commands.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> formulas_command_table() {
  using namespace formulas;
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
      {std::nullopt, "formulas.tracePrecedents", "Trace Precedents", {"Formulas", "Formula Auditing"},
       "{cell?} → ranges", enabled_when_workbook_open, trace_precedents, false, false, trace_params},
      {std::nullopt, "formulas.traceDependents", "Trace Dependents", {"Formulas", "Formula Auditing"},
       "{cell?} → cells", enabled_when_workbook_open, trace_dependents, false, false, trace_params},
      {std::nullopt, "formulas.removeArrows", "Remove Arrows", {"Formulas", "Formula Auditing"}, "{}",
       enabled_when_workbook_open, remove_arrows, true, false},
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
  };
}

}  // namespace tabulon::engine
