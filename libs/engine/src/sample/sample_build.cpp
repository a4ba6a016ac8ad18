// Building a sample: a private engine with one document, the script run step by step, and
// a copy of the result when every step succeeded.
#include "sample/sample.hpp"
#include "tabulon/engine/warn_log.hpp"

namespace tabulon::engine::sample {

bool run_step(Engine& engine, std::string_view id, JsonValue params) {
  auto result = engine.execute(id, std::move(params));
  if (result) return true;
  log_warn(kLogTarget, "sample: " + std::string(id) + " failed: " + result.error().text());
  return false;
}

std::optional<model::Workbook> build_script(const Script& script) {
  Engine engine;
  model::Workbook workbook;
  if (!workbook.rename_sheet(0, std::string(script.sheet))) return std::nullopt;
  engine.add_document(Document(std::move(workbook), std::nullopt, std::string(script.title)));
  // Every step runs, also after one failed, so that the log names every broken step.
  bool all_ran = true;
  for (const Step& step : script.steps) {
    if (step.edit)
      step.edit(engine);
    else
      all_ran = run_step(engine, step.id, step.params) && all_ran;
  }
  if (!all_ran || !engine.has_active_document()) return std::nullopt;
  // The workbook opens at its first sheet's top-left cell, whatever the script selected last.
  model::Workbook built = *engine.documents[engine.active].workbook;
  built.active_sheet = 0;
  built.sheet_mut(0)->view_active = core::CellRef{};
  return built;
}

std::optional<model::Workbook> build(std::string_view name) {
  const std::optional<Script> found = script(name);
  if (!found) return std::nullopt;
  return build_script(*found);
}

}  // namespace tabulon::engine::sample
