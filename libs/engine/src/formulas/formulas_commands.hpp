// The formulas module: the function catalogue, one-off formula evaluation and the auditing
// commands.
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

}  // namespace formulas

}  // namespace tabulon::engine
