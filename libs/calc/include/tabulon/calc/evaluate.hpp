// One-off evaluation: a formula computed at a cell over the workbook's stored values,
// outside any recalculation, without changing the workbook.
//
//   core::Value v = evaluate_formula_text(workbook, 0, 0, 0, "=SUM(A1:A3)*2");
//   core::Value w = evaluate_in_context(workbook, 0, 4, 1, *tree);   // a parsed tree at B5
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

struct CalcGraph;

/// The random state a one-off evaluation starts from, so RAND repeats across them.
inline constexpr std::uint64_t kOneOffRngState = 0x123456789ABCDEF0ULL;
/// NOW in a one-off evaluation when the clock reads before 1970.
inline constexpr double kClockBefore1970Serial = 46302.5;

/// Evaluates a parsed formula at a cell over the stored values, outside any recalculation:
/// no pending formulas, a fixed random sequence, the clock read once. The workbook is not
/// changed. With the document's recalculation state, large ranges its recalculations kept
/// (and their indexes) are read from there while their cells are unchanged. While `cancel`
/// reads true the evaluation stops with #CALC!.
[[nodiscard]] core::Value evaluate_in_context(const model::Workbook& workbook, std::size_t sheet,
                                              std::uint32_t row, std::uint32_t col,
                                              const formula::Expr& tree, const CalcGraph* kept = nullptr,
                                              const std::atomic<bool>* cancel = nullptr);
/// The same from formula text (one leading "=" dropped); text that does not parse gives #NAME?.
[[nodiscard]] core::Value evaluate_formula_text(const model::Workbook& workbook, std::size_t sheet,
                                                std::uint32_t row, std::uint32_t col, std::string_view text,
                                                const CalcGraph* kept = nullptr);

/// The clock as a 1900-system date-time serial; kClockBefore1970Serial before 1970.
[[nodiscard]] double clock_serial() noexcept;

}  // namespace tabulon::calc
