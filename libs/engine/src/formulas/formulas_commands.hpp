// The formulas module: the function catalogue, one-off formula evaluation, the auditing
// commands, defined names and the calculation settings.
#pragma once

#include <string>
#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

[[nodiscard]] std::vector<CommandSpec> formulas_command_table();

namespace formulas {

struct CatalogRow {
  std::string name;
  std::string category;
  std::string signature;
  std::string description;
};

/// Every registered worksheet function, sorted by name.
[[nodiscard]] std::vector<CatalogRow> function_catalog();

EngineResult<JsonValue> list_functions(Engine& engine, const JsonValue& params);
EngineResult<JsonValue> evaluate(Engine& engine, const JsonValue& params);
/// Trace arrows live in the interface: the engine has nothing to remove.
EngineResult<JsonValue> remove_arrows(Engine& engine, const JsonValue& params);
const jsonbook::RecordSpec& functions_params();
const jsonbook::RecordSpec& evaluate_params();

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
