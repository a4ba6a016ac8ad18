// The last Solver model of a sheet, kept in hidden sheet-level names "solver_opt" ..
// "solver_ver". Saving writes only what those names hold; loading is lenient and gives the
// model in the command's parameter form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "helpers/sheet_ref_text.hpp"
#include "cmd/solver/solver_model.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine::solver {

/// "B2:B4, ,D1" on "My Sheet" -> "'My Sheet'!$B$2:$B$4,'My Sheet'!$D$1".
[[nodiscard]] std::string qualify_refs(std::string_view sheet_name, std::string_view text);
/// "Sheet1!$B$2:$B$4,'My Sheet'!$C$3" -> "B2:B4,C3".
[[nodiscard]] std::string unqualify_refs(std::string_view text);
/// Shortest round-trip decimal text, never with an exponent ("10", "0.075").
[[nodiscard]] std::string number_text(double x);

void save_model(model::Workbook& book, const SolverModel& m);
[[nodiscard]] std::optional<JsonValue> load_model(const model::Workbook& book, std::size_t sheet);
/// The model in the command's parameter form.
[[nodiscard]] JsonValue model_to_params(const model::Workbook& book, const SolverModel& m);

}  // namespace tabulon::engine::solver
