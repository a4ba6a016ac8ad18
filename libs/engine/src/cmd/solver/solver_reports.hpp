// The Solver's report sheets: the Answer report (objective, variables and constraints before
// and after solving, binding or not, with slack) and the Limits report (how far each variable
// can move alone while the constraints hold). Values come from private evaluations; the
// workbook only gains the new sheets, in one edit, just before the model's sheet.
//
//   SolverReportInput in{original, final_values, message, model, bounds, 20000};
//   auto names = write_reports(engine, {SolverReportKind::Answer}, in);   // {"Answer Report 1"}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cmd/solver/solver_model.hpp"
#include "cmd/solver/solver_params.hpp"
#include "tabulon/engine/engine_error.hpp"

namespace tabulon::engine::solver {

struct SolverReportInput {
  std::vector<double> original_values;  ///< one per variable cell; a missing one counts as NaN
  std::vector<double> final_values;
  std::string message;
  SolverModel model;
  SolverBounds bounds;
  std::uint64_t max_evaluations = 20000;
};

/// One cell of a report sheet before the sheet exists.
struct ReportCell {
  core::Value value;
  std::uint32_t row = 0, col = 0;
  bool bold = false;
};

struct ReportSheet {
  std::string name;
  std::vector<ReportCell> cells;
};

/// Writes the reports on new sheets before the model's sheet; their names in report order.
[[nodiscard]] EngineResult<std::vector<std::string>> write_reports(Engine& engine,
                                                                   const std::vector<SolverReportKind>& kinds,
                                                                   const SolverReportInput& input);

/// A1 (bold) the report's title, A2 the model sheet's name.
void report_title_rows(std::vector<ReportCell>& cells, SolverReportKind kind, std::string_view sheet_name);
/// Headers from column B in row `start` (bold), the rows below; the row after one empty one.
std::uint32_t report_table(std::vector<ReportCell>& cells, std::uint32_t start,
                           const std::vector<std::string_view>& headers,
                           const std::vector<std::vector<core::Value>>& rows);
/// "Answer Report n" (or "Limits Report n") when neither the workbook nor `chosen` has it.
[[nodiscard]] std::optional<std::string> free_report_sheet_name(SolverReportKind kind, std::uint32_t n,
                                                                const model::Workbook& book,
                                                                const std::vector<std::string>& chosen);
/// The text to the left of the cell and the text above it, joined by a space.
[[nodiscard]] std::string cell_label(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col);
/// A number as a report shows it: #VALUE! when not finite, never -0.
[[nodiscard]] core::Value report_number(double x);

}  // namespace tabulon::engine::solver
