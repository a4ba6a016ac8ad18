// The formulas module: the function catalogue and Insert Function, AutoSum, one-off formula
// evaluation, Evaluate Formula, Calculate Now, the auditing commands, defined names and the
// calculation settings.
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/function_catalog.hpp"

namespace tabulon::engine {

[[nodiscard]] std::vector<CommandSpec> formulas_command_table();

namespace formulas {

// The function catalogue and Insert Function (catalogue.cpp).
EngineResult<JsonValue> list_functions(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> insert_function(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& functions_params();
const jsonbook::RecordSpec& insert_function_params();

// AutoSum (autosum.cpp).
EngineResult<JsonValue> auto_sum(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& auto_sum_params();

// Evaluation (evaluate.cpp, calculate.cpp).
EngineResult<JsonValue> evaluate(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> evaluate_formula(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> calculate_now(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& evaluate_params();

// Auditing (auditing.cpp).
EngineResult<JsonValue> trace_precedents(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> trace_dependents(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> error_checking(Engine& engine, const JsonValue& params);
/// Trace arrows live in the interface: the engine has nothing to remove.
EngineResult<JsonValue> remove_arrows(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& trace_params();

// Defined names (names_commands.cpp, names_from_selection.cpp).
EngineResult<JsonValue> define_name(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> delete_name(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> name_manager(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> create_from_selection(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& define_name_params();
const jsonbook::RecordSpec& delete_name_params();
const jsonbook::RecordSpec& create_from_selection_params();

// Calculation settings and formula display (calc_options.cpp).
EngineResult<JsonValue> calculation_options(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> show_formulas(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& calculation_options_params();
const jsonbook::RecordSpec& show_formulas_params();

}  // namespace formulas

}  // namespace tabulon::engine
