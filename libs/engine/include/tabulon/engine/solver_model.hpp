// The Solver model saved with a sheet, for callers that prefill a Solver form from it.
//
//   if (auto model = saved_solver_model(book, sheet)) use((*model)["objective"]);
#pragma once

#include <cstddef>
#include <optional>

#include "tabulon/engine/json.hpp"
#include "tabulon/model/fwd.hpp"

namespace tabulon::engine {

/// The sheet's saved model in "data.solver"'s parameter form; none when it has none.
[[nodiscard]] std::optional<JsonValue> saved_solver_model(const model::Workbook& book, std::size_t sheet);

}  // namespace tabulon::engine
