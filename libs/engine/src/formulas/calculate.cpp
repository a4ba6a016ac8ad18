// Calculate Now and Calculate Sheet: a full recalculation on request, stored as the
// document's new snapshot without an edit transaction (nothing to check, nothing to undo).
#include "core/recalc_bridge.hpp"
#include "formulas/formulas_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::formulas {

EngineResult<JsonValue> calculate_now(Engine& engine, const JsonValue&) {
  TB_TRY(Document * doc, engine.active_document());
  WorkbookPtr copy = doc->workbook;
  model::Workbook& workbook = workbook_make_mut(copy);  // copies: the document still holds it
  doc->calc->graph.budget = engine.recalc_budget;
  recalc_full(*doc->calc, workbook);
  doc->workbook = std::move(copy);
  return JsonValue{{"cells", doc->calc->graph.last_formula_count}};
}

}  // namespace tabulon::engine::formulas
