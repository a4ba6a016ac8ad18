// The formula evaluator: turns a node of a parsed formula into a value, a reference or a
// lambda for a current cell, reading the workbook through an EvalContext. It never fails:
// every problem becomes an error value that flows on as data.
//
//   Evaluator ev(context, /*sheet=*/0, /*row=*/4, /*col=*/1);   // evaluating at B5
//   core::Value v = eval_value(ev, tree);                       // guarded, then to_value
//   EvalResult r = eval_node(ev, tree);                          // may stay a reference
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/calc/eval_budget.hpp"
#include "eval_context.hpp"
#include "eval_result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"

namespace tabulon::calc {

/// At most this many guarded evaluations are open at once; one more gives #CALC!.
inline constexpr std::size_t kMaxEvalDepth = 400;
/// Areas larger than this are narrowed to the sheet's used range before they are read.
inline constexpr std::uint64_t kNarrowAboveCells = 16'384;
/// The most cells one area read may produce; more gives #NUM!.
inline constexpr std::uint64_t kMaxAreaCells = 16'000'000;

/// The state one top-level evaluation threads through every step. Lives for one formula;
/// the context is borrowed and outlives it.
struct Evaluator {
  /// A formula's own evaluation: a meter of its own under the context's budget, counting
  /// the arrays this thread makes until the evaluator ends.
  Evaluator(EvalContext& ctx, std::size_t at_sheet, std::uint32_t at_row, std::uint32_t at_col) noexcept
      : context(ctx), sheet(at_sheet), row(at_row), col(at_col), own_meter_(std::in_place, ctx.budget()),
        meter(&*own_meter_), meter_scope_(std::in_place, own_meter_->work_meter()) {}
  /// Part of the evaluation `outer` runs (another cell's formula read on its behalf): its
  /// work counts against `outer`'s meter, which outlives this evaluator.
  Evaluator(Evaluator& outer, std::size_t at_sheet, std::uint32_t at_row, std::uint32_t at_col) noexcept
      : context(outer.context), sheet(at_sheet), row(at_row), col(at_col),
        computes_cell(outer.computes_cell && at_sheet == outer.sheet && at_row == outer.row && at_col == outer.col),
        reads_in_full(outer.reads_in_full), meter(outer.meter) {}
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  /// LET and lambda bindings, innermost last.
  std::vector<Binding> bindings;
  EvalContext& context;
  /// The current cell: sheet position, zero-based row and column.
  std::size_t sheet;
  std::uint32_t row;
  std::uint32_t col;
  /// Guarded evaluations currently open.
  std::size_t depth = 0;
  /// Added to the relative parts of every reference in the tree being evaluated: a group
  /// member evaluates its group's shared tree in place. Zero for any other tree (a name's,
  /// INDIRECT's); a lambda carries the offset it was made under.
  std::int32_t ref_dr = 0;
  std::int32_t ref_dc = 0;
  /// Set when the formula evaluated is the one stored in the current cell (a recalculation,
  /// not a one-off evaluation there): the cell's spill is then its own result.
  bool computes_cell = false;
  /// Large areas read for their values are read whole (up to kMaxAreaCells), not cut at
  /// the used range: set for the second evaluation of a formula whose first one both cut
  /// such a read and numbered the lines of a large area, so that the two line up.
  bool reads_in_full = false;
  /// This evaluation cut an area read at the used range.
  bool cut_a_read = false;
  /// This evaluation numbered the lines of an area a value read would cut (ROW, COLUMN).
  bool numbered_large_area = false;

  /// Whether the formula is to be evaluated again with `reads_in_full`.
  [[nodiscard]] bool needs_reads_in_full() const noexcept {
    return !reads_in_full && cut_a_read && numbered_large_area;
  }

 private:
  std::optional<EvalMeter> own_meter_;

 public:
  /// The work of the formula being evaluated; every guarded evaluation is one step.
  EvalMeter* meter;

 private:
  std::optional<core::WorkMeterScope> meter_scope_;

 public:
  /// Why a guarded evaluation was refused: the meter's stop, else the nesting limit (#CALC!).
  [[nodiscard]] core::CellError refusal() const noexcept { return meter->stop().value_or(core::CellError::Calc); }

  /// Whether the workbook counts dates in the 1904 system.
  [[nodiscard]] bool uses_1904() const;
};

// Nodes.
/// Evaluates one node by its kind.
[[nodiscard]] EvalResult eval_node(Evaluator& ev, const formula::Expr& node);
/// eval_node under the nesting limit: #CALC! once more than kMaxEvalDepth are open.
[[nodiscard]] EvalResult eval_guarded(Evaluator& ev, const formula::Expr& node);
/// A formula's whole tree computed at the evaluator's cell by what it compiles to (its
/// program or prepared call), which gives what eval_node and to_value give: nothing where
/// the evaluator must compute it (the tree compiles to neither or to a program reading
/// rectangles, a value met is an array, or the budget is too small for a program's steps to
/// be skipped).
[[nodiscard]] std::optional<core::Value> eval_compiled(Evaluator& ev, const formula::Expr& tree);
/// eval_guarded, then to_value.
[[nodiscard]] core::Value eval_value(Evaluator& ev, const formula::Expr& node);
/// A value unchanged; a one-area reference its area's value; other references #VALUE!;
/// a lambda #CALC!.
[[nodiscard]] core::Value to_value(Evaluator& ev, const EvalResult& result);

// References.
/// The value of one area: a cell's value, or an array of its cells row by row (large areas
/// narrowed to the used range; more than kMaxAreaCells after that give #NUM!).
[[nodiscard]] core::Value area_value(Evaluator& ev, const Area& area);
/// Where reading the area may stop: the end of the sheet's stored cells widened by the spill
/// areas that meet the area, except the reader's own; nothing when there are neither.
[[nodiscard]] std::optional<core::CellRef> used_end(EvalContext& ctx, const Area& area,
                                                    const Evaluator* reader = nullptr);
/// The rectangle area_value reads: an area above kNarrowAboveCells cut at the used end
/// (noted in the evaluator; whole under `reads_in_full` when it fits), any other area whole.
[[nodiscard]] core::RangeRef read_extent(Evaluator& ev, const Area& area);
/// The cells of a rectangle as an array, row by row, never narrowed (#NUM! above kMaxAreaCells).
[[nodiscard]] core::Value rect_value(Evaluator& ev, std::size_t sheet, const core::RangeRef& rect);
/// The areas a reference covers, one per sheet of its sheet part; #REF! for a sheet name
/// that does not exist.
[[nodiscard]] core::CellResult<Refs> resolve_reference(Evaluator& ev, const formula::Reference& ref);
/// A whole-column or whole-row area cut at the used end; any other area unchanged. For
/// reads whose result does not depend on the area's shape.
[[nodiscard]] core::RangeRef clip_whole_lines(Evaluator& ev, const Area& area);
/// The one area a structured (table) reference selects, or its error.
[[nodiscard]] EvalResult resolve_structured(Evaluator& ev, const formula::StructuredRef& ref);
/// `@`: the single value of the operand at the current row or column.
[[nodiscard]] EvalResult implicit_intersection(Evaluator& ev, const formula::Expr& operand);
/// A result as one value, as `@` makes it: an array's top-left element; a one-cell reference's
/// value; a column or row of cells meets the current row or column, else #VALUE!.
[[nodiscard]] EvalResult single_value(Evaluator& ev, EvalResult result);
/// `#`: the spill area of the one cell the operand names.
[[nodiscard]] EvalResult spill_reference(Evaluator& ev, const formula::Expr& operand);

// Names, calls and lambdas.
/// A name: bindings innermost first, then defined names (sheet scope, then workbook),
/// then table names; #NAME? when nothing matches.
[[nodiscard]] EvalResult resolve_name(Evaluator& ev, std::string_view name);
/// A call by name: the one place every call node goes through.
[[nodiscard]] EvalResult eval_call(Evaluator& ev, const formula::Expr::Call& call);
/// A call of a registered worksheet function with evaluated argument slots; a name no
/// function has may still call a lambda-valued name; otherwise #NAME?.
[[nodiscard]] EvalResult call_function(Evaluator& ev, std::string_view name,
                                       std::span<const formula::Expr> args);
/// A call of a computed function: LAMBDA(x,x+1)(2).
[[nodiscard]] EvalResult eval_call_expr(Evaluator& ev, const formula::Expr::CallExpr& call);
/// Applies a lambda to argument expressions evaluated in the caller's scope.
[[nodiscard]] EvalResult apply_lambda(Evaluator& ev, const Lambda& fn,
                                      std::span<const formula::Expr> args);
/// Evaluates a lambda's body with its captured bindings followed by `params`.
[[nodiscard]] EvalResult call_lambda(Evaluator& ev, const Lambda& fn, std::vector<Binding> params);

}  // namespace tabulon::calc
