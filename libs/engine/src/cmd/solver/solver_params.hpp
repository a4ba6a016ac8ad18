// Reading the Solver's JSON parameters into a model, with every refusal and its message.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/solver/solver_model.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::engine {
class Engine;
}

namespace tabulon::engine::solver {

enum class SolverReportKind : std::uint8_t { Answer, Limits };

struct ReferenceCells {
  std::size_t sheet = 0;
  std::vector<core::CellRef> cells;  ///< row-major per piece, repeats kept
};

/// "B2:B4,D1" or "Sheet2!B2" as cells of one sheet, at most `limit` of them.
[[nodiscard]] std::expected<ReferenceCells, EngineError> parse_reference_cells(const model::Workbook& book,
                                                                               std::string_view text,
                                                                               std::size_t default_sheet,
                                                                               std::uint64_t limit);
[[nodiscard]] std::optional<ConstraintRelation> parse_relation_word(std::string_view word);
/// The finite number a text reads as under the typed-input reader ("1,000", "10%").
[[nodiscard]] std::optional<double> number_from_text(std::string_view text);
[[nodiscard]] EvolutionaryOptions parse_evolutionary_options(const JsonValue& params);
[[nodiscard]] std::expected<SolverConstraint, EngineError> parse_constraint(const model::Workbook& book,
                                                                            const JsonValue& element,
                                                                            std::size_t sheet);
/// The model read against a workbook whose active sheet is the default one.
[[nodiscard]] std::expected<SolverModel, EngineError> parse_params_in(const model::Workbook& book,
                                                                      const JsonValue& params);
/// As `parse_params_in` on the active document.
[[nodiscard]] std::expected<SolverModel, EngineError> parse_params(const Engine& engine, const JsonValue& params);
/// `maxEvaluations`: a finite number of at least 1, whole and at most 200000; else 20000.
[[nodiscard]] std::uint64_t evaluation_limit_param(const JsonValue& params);
/// `integerOptimality` in percent as a fraction: a finite number clamped to 0..100; else 0.
[[nodiscard]] double integer_optimality_param(const JsonValue& params);
/// The `reports` list: nothing when absent; errors carry the given subject.
[[nodiscard]] std::expected<std::optional<std::vector<SolverReportKind>>, EngineError> parse_reports(
    std::string_view subject, const JsonValue& params);

}  // namespace tabulon::engine::solver
