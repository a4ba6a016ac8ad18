/*
 * Loads the scenario list and, when the reader reports damage, also picks up the raw text of the
 * workbook-level store name.
 */
#include "cmd/whatif/scenario_store.hpp"

#include "helpers/hidden_store.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::whatif {

ScenarioStore load_scenarios(const model::Workbook& workbook) {
  jsonbook::StoreRead<std::vector<Scenario>> read = jsonbook::read_scenario_store(workbook);
  ScenarioStore store{std::move(read.value), std::nullopt};
  if (read.damaged) {
    for (const model::DefinedName& defined : workbook.names) {
      if (!defined.scope && core::eq_ignore_ascii_case(defined.name, jsonbook::kScenarioStoreName)) {
        store.unreadable = defined.formula;
        break;
      }
    }
  }
  return store;
}

std::optional<std::string> save_scenarios(model::Workbook& workbook, const ScenarioStore& store) {
  std::optional<std::string> said;
  // This must come before the list is saved, which replaces the store and with it the old text.
  if (store.unreadable) said = keep_unreadable_store(workbook, jsonbook::kScenarioStoreName, *store.unreadable);
  jsonbook::save_scenario_store(workbook, store.list);
  return said;
}

}  // namespace tabulon::engine::whatif
