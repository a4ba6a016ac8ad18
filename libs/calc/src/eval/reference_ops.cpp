// The reference operators: range (":"), union (",") and intersection (a space).
#include <algorithm>
#include <utility>

#include "eval_internal.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using formula::BinaryOp;

namespace {

// When an operand is not a reference: the left error, else the right error, else #VALUE!.
EvalResult not_a_reference(const EvalResult& left, const EvalResult& right) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  return EvalResult::error(CellError::Value);
}

// Builds the smallest rectangle covering every area on both sides, so rows 2..3 and rows 7..9 give
// rows 2..9, gap included. An area on another sheet than the first gives #VALUE!. At least one
// list must hold an area, or front() has nothing to read.
EvalResult range_of(const Refs& left, const Refs& right) {
  Area box = left.empty() ? right.front() : left.front();
  const auto widen = [&box](const Area& a) {
    if (a.sheet != box.sheet) return false;
    box.start_row = std::min(box.start_row, a.start_row);
    box.start_col = std::min(box.start_col, a.start_col);
    box.end_row = std::max(box.end_row, a.end_row);
    box.end_col = std::max(box.end_col, a.end_col);
    return true;
  };
  for (const Area& a : left) {
    if (!widen(a)) return EvalResult::error(CellError::Value);
  }
  for (const Area& a : right) {
    if (!widen(a)) return EvalResult::error(CellError::Value);
  }
  return EvalResult::area(box);
}

// Intersects each left area with each right one, in left-then-right order. Overlaps are neither
// merged nor deduplicated, and no overlap at all gives #NULL!.
EvalResult intersection_of(const Refs& left, const Refs& right) {
  Refs out;
  for (const Area& a : left) {
    for (const Area& b : right) {
      if (a.sheet != b.sheet) continue;
      // Bounds are inclusive, so rows 1..3 and 3..5 still meet, in row 3.
      if (a.start_row > b.end_row || b.start_row > a.end_row) continue;
      if (a.start_col > b.end_col || b.start_col > a.end_col) continue;
      out.push_back(Area{std::max(a.start_row, b.start_row), std::max(a.start_col, b.start_col),
                         std::min(a.end_row, b.end_row), std::min(a.end_col, b.end_col), a.sheet});
    }
  }
  if (out.empty()) return EvalResult::error(CellError::Null);
  return EvalResult::refs(std::move(out));
}

}  // namespace

// Evaluates both operands before checking either, so an error on the left wins over one on the
// right.
EvalResult eval_reference_op(Evaluator& ev, const formula::Expr::Binary& node) {
  EvalResult left = eval_guarded(ev, *node.left);
  EvalResult right = eval_guarded(ev, *node.right);
  if (!left.is_refs() || !right.is_refs()) return not_a_reference(left, right);
  Refs& l = left.as_refs();
  Refs& r = right.as_refs();
  // Guards the front() calls in range_of; a single empty list may pass.
  if (l.empty() && r.empty()) return EvalResult::error(CellError::Value);
  switch (node.op) {
    case BinaryOp::Range:
      return range_of(l, r);
    case BinaryOp::Union:
      // Appends into left through l; a cell in both operands is then listed twice.
      l.insert(l.end(), r.begin(), r.end());
      return left;
    default:
      return intersection_of(l, r);
  }
}

}  // namespace tabulon::calc::detail
