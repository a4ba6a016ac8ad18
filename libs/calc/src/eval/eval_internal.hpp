// Pieces of the evaluator shared between its source files.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "evaluator.hpp"
#include "tabulon/formula/expr.hpp"

namespace tabulon::calc::detail {

/// Holds one nesting level open for its lifetime and counts one step; `entered()` is false
/// when the nesting limit was reached or the formula's budget is spent, and nothing may be
/// evaluated (`Evaluator::refusal` says which error that gives). Restores the depth however
/// the scope ends.
class DepthGuard {
 public:
  explicit DepthGuard(Evaluator& ev) noexcept : ev_(ev), entered_(ev.depth < kMaxEvalDepth && ev.meter->step()) {
    if (entered_) ++ev_.depth;
  }
  ~DepthGuard() {
    if (entered_) --ev_.depth;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool entered() const noexcept { return entered_; }

 private:
  Evaluator& ev_;
  bool entered_;
};

/// Sets the evaluator's reference offset for one scope, restoring it however the scope ends.
class RefOffsetScope {
 public:
  RefOffsetScope(Evaluator& ev, std::int32_t dr, std::int32_t dc) noexcept
      : ev_(ev), dr_(ev.ref_dr), dc_(ev.ref_dc) {
    ev.ref_dr = dr;
    ev.ref_dc = dc;
  }
  ~RefOffsetScope() {
    ev_.ref_dr = dr_;
    ev_.ref_dc = dc_;
  }
  RefOffsetScope(const RefOffsetScope&) = delete;
  RefOffsetScope& operator=(const RefOffsetScope&) = delete;

 private:
  Evaluator& ev_;
  std::int32_t dr_;
  std::int32_t dc_;
};

/// The sheets a reference's sheet part names: positions first..last, or #REF!.
struct SheetSpan {
  std::size_t first = 0;
  std::size_t last = 0;
};
[[nodiscard]] core::CellResult<SheetSpan> resolve_sheets(const Evaluator& ev,
                                                         const formula::SheetPrefix& prefix);
/// The rectangle a reference's area covers, normalised, whole lines at full extent.
[[nodiscard]] core::RangeRef reference_rect(const formula::RefArea& area) noexcept;
/// As `reference_rect`, with the evaluator's offset added to the relative parts; nothing
/// when that moves a part off the sheet.
[[nodiscard]] std::optional<core::RangeRef> reference_rect_at(const Evaluator& ev,
                                                              const formula::RefArea& area) noexcept;

/// A chain of ordinary binary operators, evaluated along its left spine without recursion.
[[nodiscard]] core::Value eval_binary_chain(Evaluator& ev, const formula::Expr& node);
/// The reference operators ":", "," and space.
[[nodiscard]] EvalResult eval_reference_op(Evaluator& ev, const formula::Expr::Binary& node);
/// An array constant, its elements evaluated through the nesting guard.
[[nodiscard]] EvalResult eval_array_constant(Evaluator& ev, const formula::Expr::Array& node);

/// The first sheet name equal to `name` ignoring ASCII case.
[[nodiscard]] std::optional<std::size_t> find_sheet(const Evaluator& ev, std::string_view name);

}  // namespace tabulon::calc::detail
