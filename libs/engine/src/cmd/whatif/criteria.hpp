// The row test of the advanced filter: criteria rows OR'ed, the criteria of a row AND'ed;
// a criterion compares a list column with a value, or is a formula evaluated per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::whatif {

/// The list column (offset from the list's first column) compared with the criterion value.
/// A text value's operator and operand are split, read and lower-cased once, when it is made.
struct ColumnCriterion {
  core::Value value;
  std::uint32_t column = 0;
  std::string op;              ///< "<>", ">=", "<=", "<", "=", ">" or empty
  std::string operand;         ///< the text after the operator, untrimmed
  std::string lower_operand;   ///< in full lower case
  std::optional<double> number;  ///< the operand read as typed input, when it is a number
  bool wildcard = false;       ///< the operand holds "*" or "?"
  bool plain = false;          ///< the operand holds none of "*", "?" and "~"
};

[[nodiscard]] ColumnCriterion column_criterion(core::Value value, std::uint32_t column);

/// A formula written for the list's first data row, at its own cell of the criteria sheet.
struct ComputedCriterion {
  formula::Expr expr;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

using AdvancedCriterion = std::variant<ColumnCriterion, ComputedCriterion>;
using CriteriaRow = std::vector<AdvancedCriterion>;

struct CriteriaContext {
  const std::vector<CriteriaRow>& rows;
  const model::Workbook& workbook;
  const model::Sheet& list_sheet;
  std::uint32_t first_col = 0;
  std::uint32_t first_data_row = 0;
  std::size_t criteria_sheet = 0;
};

/// Whether the list row passes: no criteria rows, an empty criteria row, or a criteria row
/// whose criteria all hold.
[[nodiscard]] bool row_matches_criteria(const CriteriaContext& context, std::uint32_t row);

}  // namespace tabulon::engine::whatif
