// Calculate Now and Calculate Sheet: a full recalculation on request, stored as the
// document's new snapshot without an edit transaction (nothing to check, nothing to undo).
#include "cmd/formulas/formulas_commands.hpp"
#include "core/recalc_bridge.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::formulas {
namespace {

EngineResult<JsonValue> calculate_now(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(Document * doc, engine.active_document());
  WorkbookPtr copy = doc->workbook;
  model::Workbook& workbook = workbook_make_mut(copy);  // copies: the document still holds it
  doc->calc->graph.budget = engine.recalc_budget;
  recalc_full(*doc->calc, workbook);
  doc->workbook = std::move(copy);
  return JsonValue{{"cells", doc->calc->graph.last_formula_count}};
}

}  // namespace

std::vector<CommandSpec> calculate_rows() {
  const std::vector<std::string_view> calculation = {"Formulas", "Calculation"};
  return {
      {.id = "formulas.calculateNow", .label = "Calculate Now", .menu = calculation, .params = "{}",
       .enabled = enabled_when_workbook_open, .run = calculate_now, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "formulas.calculateSheet", .label = "Calculate Sheet", .menu = calculation,
       .params = "{}", .enabled = enabled_when_workbook_open, .run = calculate_now, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
