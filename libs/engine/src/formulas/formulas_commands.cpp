#include "formulas/formulas_commands.hpp"

#include <algorithm>
#include <optional>

#include "core/recalc_bridge.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/functions/registry.hpp"

namespace tabulon::engine {

std::vector<CommandSpec> formulas_command_table() {
  using namespace formulas;
  return {
      {std::nullopt,
       "formulas.functions",
       "List Functions",
       {},
       "{category?, search?} → [{name, category, signature, description}]",
       always_enabled,
       list_functions,
       false,
       false},
      {std::nullopt,
       "formulas.evaluate",
       "Evaluate",
       {},
       "{formula: \"=SUM(A1:A3)\", cell?} → value without changing the sheet",
       enabled_when_workbook_open,
       evaluate,
       false,
       false},
  };
}

namespace formulas {

namespace {

std::string lower(std::string_view text) { return core::ascii_lower(text); }


}  // namespace

std::vector<CatalogRow> function_catalog() {
  std::vector<CatalogRow> rows;
  for (const functions::FunctionSpec& spec : functions::all()) {
    rows.push_back({std::string(spec.name), std::string(functions::category_name(spec.category)),
                    std::string(spec.signature), std::string(spec.description)});
  }
  std::ranges::stable_sort(rows, {}, &CatalogRow::name);
  return rows;
}

EngineResult<JsonValue> list_functions(Engine&, const JsonValue& params) {
  TB_TRY(const auto category_param, param_str(params, "category"));
  TB_TRY(const auto search_param, param_str(params, "search"));
  const std::optional<std::string> category = category_param.transform(lower);
  const std::optional<std::string> search = search_param.transform(lower);
  JsonValue out = JsonValue::array();
  for (CatalogRow& row : function_catalog()) {
    if (category && lower(row.category) != *category) continue;
    if (search && lower(row.name).find(*search) == std::string::npos &&
        lower(row.description).find(*search) == std::string::npos) {
      continue;
    }
    out.push_back({{"name", std::move(row.name)},
                   {"category", std::move(row.category)},
                   {"signature", std::move(row.signature)},
                   {"description", std::move(row.description)}});
  }
  return out;
}

EngineResult<JsonValue> evaluate(Engine& engine, const JsonValue& params) {
  TB_TRY(const std::optional<std::string_view> formula, param_str(params, "formula"));
  if (!formula)
    return std::unexpected(EngineError::invalid_params_here("missing `formula`"));
  TB_TRY(std::optional<core::CellRef> cell, engine.params_cell_checked(params, "cell"));
  TB_TRY(const Document* doc, engine.active_document());
  const core::CellRef at = cell.value_or(doc->selection.active);
  return value_to_json(calc::evaluate_formula_text(*doc->workbook, doc->workbook->active_sheet,
                                                   at.row, at.col, *formula, &doc->calc->graph));
}

}  // namespace formulas

}  // namespace tabulon::engine
