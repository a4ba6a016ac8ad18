// Judging typed input against a cell's data-validation rule, and the items of a list rule:
// what the validation commands, the cell editor and the in-cell drop-down share.
//
//   if (auto failure = validation_check_value(workbook, 0, 4, 1, "5.5")) show(failure->message);
//   std::vector<std::string> items = validation_list_items(workbook, 0, rule);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/validation.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {
struct CalcGraph;
}

namespace tabulon::engine {

/// The alert text of a rule that has no message of its own.
inline constexpr std::string_view kDefaultValidationMessage =
    "This value doesn't match the data validation restrictions defined for this cell.";

/// A rejected input: the rule that rejected it, and the text to show.
struct ValidationFailure {
  model::Validation rule;
  std::string message;  ///< the rule's error message, else kDefaultValidationMessage
};

/// A bound of a date or time rule written as typed input ("12:00", "6:00 PM", "2024-01-01",
/// "3/1/2024 9:30"): its serial number in the workbook's date system. None for a formula
/// ("TIME(12,0,0)", "$C$1") or any other text that typed input does not read as a number.
[[nodiscard]] std::optional<double> typed_date_time_bound(std::string_view text, bool uses_1904);

/// Nothing when the input is accepted for the cell (no rule covers it, or its first rule
/// lets it pass), else the failure. `graph`, when given, is the recalculation state that
/// matches `workbook`; it spares rebuilding the dependencies of a condition's cells.
[[nodiscard]] std::optional<ValidationFailure> validation_check_value(const model::Workbook& workbook,
                                                                      std::size_t sheet, std::uint32_t row,
                                                                      std::uint32_t col, std::string_view input,
                                                                      const calc::CalcGraph* graph = nullptr);

/// The item texts of a list rule's source (a literal list, or the cells a reference names).
[[nodiscard]] std::vector<std::string> validation_list_items(const model::Workbook& workbook, std::size_t sheet,
                                                             const model::Validation& rule);

/// A rule formula written for `anchor` as it reads at `target`, without a leading "=".
[[nodiscard]] std::string rebase_validation_formula(std::string_view text, core::CellRef anchor,
                                                    core::CellRef target);

}  // namespace tabulon::engine
