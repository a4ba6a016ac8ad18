// The workbook's scenarios as the scenario commands load and save them. A store that cannot
// be read loads as no scenarios and is kept apart, under its own hidden name, on the next save.
//
//   ScenarioStore store = load_scenarios(workbook);
//   store.list.push_back(scenario);
//   std::optional<std::string> said = save_scenarios(txn.workbook, store);   // "could not be read" …
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::whatif {

using Scenario = jsonbook::Scenario;

struct ScenarioStore {
  std::vector<Scenario> list;
  /// The store's text when it could not be read.
  std::optional<std::string> unreadable;
};

/// At most this many scenarios in one workbook, over all sheets.
inline constexpr std::size_t kMaxScenarios = 1'000;

[[nodiscard]] ScenarioStore load_scenarios(const model::Workbook& workbook);
/// Replaces the store by the list (no store for an empty list); an unreadable old text is
/// first kept apart, and the returned text says so.
std::optional<std::string> save_scenarios(model::Workbook& workbook, const ScenarioStore& store);

}  // namespace tabulon::engine::whatif
