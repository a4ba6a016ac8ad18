#include "formulas/formulas_commands.hpp"

#include <algorithm>
#include <optional>

#include "core/recalc_bridge.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/formula/parser.hpp"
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
       false,
       functions_params},
      {std::nullopt,
       "formulas.defineName",
       "Define Name…",
       {"Formulas", "Defined Names"},
       "{name, refersTo?: \"=Sheet1!$A$1:$A$10\" (default: the selection), scope?: \"Workbook\"|sheet name, comment?, "
       "oldName?, oldScope?} (oldName: edit that name (Name Manager › Edit); a new name also renames it in formulas)",
       enabled_when_workbook_open,
       define_name,
       true,
       true,
       define_name_params},
      {std::nullopt,
       "formulas.deleteName",
       "Delete Name",
       {},
       "{name, scope?: \"Workbook\"|sheet name (default: every scope)}",
       enabled_when_workbook_open,
       delete_name,
       true,
       true,
       delete_name_params},
      {"Cmd+F3",
       "formulas.nameManager",
       "Name Manager",
       {"Formulas", "Defined Names"},
       "{} → names with values",
       enabled_when_workbook_open,
       name_manager,
       false,
       false},
      {"Cmd+Shift+F3",
       "formulas.createFromSelection",
       "Create from Selection",
       {"Formulas", "Defined Names"},
       "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are kept and "
       "listed in `skipped`)}",
       enabled_when_workbook_open,
       create_from_selection,
       true,
       true,
       create_from_selection_params},
      {std::nullopt,
       "formulas.evaluate",
       "Evaluate",
       {},
       "{formula: \"=SUM(A1:A3)\", cell?} → value without changing the sheet",
       enabled_when_workbook_open,
       evaluate,
       false,
       false,
       evaluate_params},
      {std::nullopt,
       "formulas.removeArrows",
       "Remove Arrows",
       {"Formulas", "Formula Auditing"},
       "{}",
       enabled_when_workbook_open,
       remove_arrows,
       true,
       false},
      {"Ctrl+`",
       "formulas.showFormulas",
       "Show Formulas",
       {"Formulas", "Formula Auditing"},
       "{on?}",
       enabled_when_workbook_open,
       show_formulas,
       true,
       true,
       show_formulas_params},
      {std::nullopt,
       "formulas.calculationOptions",
       "Calculation Options",
       {"Formulas", "Calculation"},
       "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
       "maxIterations?: 1–32767 (100), maxChange?: number (0.001)} → the settings. File › Options › Formulas › "
       "Calculation options; stored in the workbook.",
       enabled_when_workbook_open,
       calculation_options,
       true,
       true,
       calculation_options_params},
  };
}

namespace formulas {

namespace {

std::string lower(std::string_view text) { return core::ascii_lower(text); }

struct FunctionsParams {
  std::optional<std::string> category;
  std::optional<std::string> search;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FunctionsParams;
    static const jsonbook::RecordTable table("FunctionsParams",
                                             {param<&P::category>("category"), param<&P::search>("search")});
    return table.spec();
  }
};

struct EvaluateParams {
  std::optional<std::string> formula;
  AnyParam cell;  ///< on the active sheet; default the active cell
  static const jsonbook::RecordSpec& record_spec() {
    using P = EvaluateParams;
    static const jsonbook::RecordTable table("EvaluateParams",
                                             {param<&P::formula>("formula"), param<&P::cell>("cell")});
    return table.spec();
  }
};

}  // namespace

const jsonbook::RecordSpec& functions_params() { return FunctionsParams::record_spec(); }
const jsonbook::RecordSpec& evaluate_params() { return EvaluateParams::record_spec(); }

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
  TB_TRY(const FunctionsParams p, read_params<FunctionsParams>(params));
  const std::optional<std::string> category = p.category.transform(lower);
  const std::optional<std::string> search = p.search.transform(lower);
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
  TB_TRY(const EvaluateParams p, read_params<EvaluateParams>(params));
  const std::optional<std::string>& formula = p.formula;
  if (!formula)
    return std::unexpected(EngineError::invalid_params_here("missing `formula`"));
  TB_TRY(const Document* doc, engine.active_document());
  TB_TRY(std::optional<core::CellRef> cell, resolve_cell(engine, p.cell, "cell", doc->workbook->active_sheet));
  const core::CellRef at = cell.value_or(doc->selection.active);
  // Text that is no formula is the caller's mistake, said as typed input says it; only a
  // formula that parses has a value.
  auto tree = formula::formula_parse(*formula, formula::ParseOptions::English);
  if (!tree) return std::unexpected(failed_error_from_str("There's a problem with this formula: " + tree.error().message));
  return value_to_json(calc::evaluate_in_context(*doc->workbook, doc->workbook->active_sheet, at.row, at.col, *tree,
                                                 &doc->calc->graph));
}

EngineResult<JsonValue> remove_arrows(Engine& engine, const JsonValue& params) {
  (void)engine;
  (void)params;
  return JsonValue();
}

}  // namespace formulas

}  // namespace tabulon::engine
