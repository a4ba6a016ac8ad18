// The operators of the formula language once their operands are evaluated: arithmetic,
// concatenation and comparison with array broadcasting, unary minus, plus and percent,
// and the trimming of ranges (".:", ":.", ".:." and TRIMRANGE).
//
//   Value v = binary_op(BinaryOp::Mul, row_a, row_b, false);   // {1,2}*{1,2,3} -> {1,4,#N/A}
//   Value n = unary_op(Value::text_from_str("1,000"), UnaryOp::Neg, false);   // -1000
//   auto r = trim_range(ctx, EvalResult::area(a), TrimFlags::from_mode(TrimMode::All));
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "eval_context.hpp"
#include "eval_result.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/operators.hpp"

namespace tabulon::calc {

struct Evaluator;

/// The most cells an operator's broadcast result may have; more gives #NUM!.
inline constexpr std::uint64_t kMaxBroadcastCells = 10'000'000;
/// The longest text concatenation may build, in UTF-8 bytes; longer gives #VALUE!.
inline constexpr std::size_t kMaxConcatBytes = 131'068;

/// A number as an arithmetic result: -0 as 0, and #NUM! when not finite.
[[nodiscard]] inline core::Value finite_number(double x) noexcept {
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
  return core::Value::number(x == 0.0 ? 0.0 : x);
}
/// One arithmetic operator (codes 0 to 4) on two numbers.
[[nodiscard]] inline core::Value arithmetic_op(formula::BinaryOp op, double a, double b) {
  using formula::BinaryOp;
  switch (op) {
    case BinaryOp::Add: return finite_number(a + b);
    case BinaryOp::Sub: return finite_number(a - b);
    case BinaryOp::Mul: return finite_number(a * b);
    case BinaryOp::Div:
      if (b == 0.0) return core::Value::error(core::CellError::Div0);
      return finite_number(a / b);
    case BinaryOp::Pow:
      if (a == 0.0 && b == 0.0) return core::Value::error(core::CellError::Num);
      if (a == 0.0 && b < 0.0) return core::Value::error(core::CellError::Div0);
      return finite_number(std::pow(a, b));
    default: return core::Value::error(core::CellError::Value);
  }
}

/// Whether a comparison operator (codes 6 to 11) holds for two numbers, as binary_op's
/// logical result says.
[[nodiscard]] inline bool number_comparison_holds(formula::BinaryOp op, double a, double b) noexcept {
  using formula::BinaryOp;
  const core::Ordering ord = core::compare_numbers(a, b);
  switch (op) {
    case BinaryOp::Eq: return ord == core::Ordering::Equal;
    case BinaryOp::Ne: return ord != core::Ordering::Equal;
    case BinaryOp::Lt: return ord == core::Ordering::Less;
    case BinaryOp::Gt: return ord == core::Ordering::Greater;
    case BinaryOp::Le: return ord != core::Ordering::Greater;
    default: return ord != core::Ordering::Less;
  }
}

/// An ordinary binary operator (codes 0 to 11) with broadcasting over arrays.
[[nodiscard]] core::Value binary_op(formula::BinaryOp op, const core::Value& left,
                                    const core::Value& right, bool uses_1904);
/// The same on two values of which neither is an array.
[[nodiscard]] core::Value binary_op_scalar(formula::BinaryOp op, const core::Value& left,
                                           const core::Value& right, bool uses_1904);
/// Both operands as numbers (left error first), then one arithmetic operator (codes 0 to 4).
[[nodiscard]] core::Value numeric_op(const core::Value& left, const core::Value& right,
                                     bool uses_1904, formula::BinaryOp op);
/// Negation, plus or percent, element-wise over arrays; a text under plus stays text.
[[nodiscard]] core::Value unary_op(const core::Value& value, formula::UnaryOp op, bool uses_1904);

/// Which empty edges trimming removes.
struct TrimFlags {
  bool lead_rows = false;
  bool trail_rows = false;
  bool lead_cols = false;
  bool trail_cols = false;

  /// The flags of a trim operator: ".:" leading, ":." trailing, ".:." both.
  static TrimFlags from_mode(formula::TrimMode mode) noexcept;
  bool any() const noexcept { return lead_rows || trail_rows || lead_cols || trail_cols; }
};

/// Trims the empty edges of a value or a one-area reference.
[[nodiscard]] core::CellResult<EvalResult> trim_range(EvalContext& ctx, const EvalResult& operand,
                                                      TrimFlags flags);
/// A trim operator applied to its (range) operand.
[[nodiscard]] EvalResult trim_unary(Evaluator& ev, const formula::Expr& operand,
                                    formula::TrimMode mode);
/// Argument `index` of a TRIMRANGE call read as a mode: (leading, trailing).
[[nodiscard]] core::CellResult<std::pair<bool, bool>> trim_mode_arg(
    Evaluator& ev, std::span<const formula::Expr> args, std::size_t index);

}  // namespace tabulon::calc
