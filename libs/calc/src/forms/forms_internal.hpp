// The forms the evaluator handles itself (lazy choosers, LET and LAMBDA, the lambda
// functions, reference and information functions) and the small argument readers they
// share. Each form gets the call node's arguments unevaluated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "eval/eval_internal.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
struct FunctionArg;
}

namespace tabulon::calc::detail {

using Args = std::span<const formula::Expr>;
/// A special form: evaluates its own arguments.
using FormFn = EvalResult (*)(Evaluator& ev, const formula::Expr::Call& call);

/// The form for a call name as stored in the tree (upper case, no prefix); null for none.
/// Only names whose registry row says `by_form` have one.
[[nodiscard]] FormFn find_form(std::string_view name) noexcept;
/// Every name that has a form, in name order.
[[nodiscard]] std::vector<std::string_view> form_names();

/// The row of a function the library always registers (SUM, XMATCH). A missing one is a
/// programmer error; release builds then get a row whose calls give #NAME?.
[[nodiscard]] const functions::FunctionSpec& library_row(std::string_view name);

/// An evaluated argument as a registry slot: a reference read as its value (several areas
/// as one row of all their cells), a lambda #CALC!.
[[nodiscard]] functions::FunctionArg argument_slot(Evaluator& ev, EvalResult r);
/// Whether argument i is absent or written as nothing.
[[nodiscard]] inline bool is_absent(Args args, std::size_t i) {
  return i >= args.size() || args[i].is<formula::Expr::Missing>();
}
/// An array's first cell (Empty for an array without cells); any other value unchanged.
[[nodiscard]] core::Value first_element(const core::Value& value);
/// A value read as a number argument: an array by its first cell (repeatedly), Empty 0,
/// text trimmed and parsed (#VALUE! on failure), a logical 1 or 0, an error as itself.
[[nodiscard]] core::CellResult<double> number_of(const core::Value& value);
/// Argument i evaluated and read with number_of; `fallback` when absent or Missing.
[[nodiscard]] core::CellResult<double> number_arg(Evaluator& ev, Args args, std::size_t i, double fallback);
/// Truncated toward zero, NaN as 0, saturating at the signed 64-bit range.
[[nodiscard]] std::int64_t truncate_index(double x) noexcept;
/// Builds the array of `fn(row, col)` over the broadcast shape of `values` (the most rows
/// and the most columns among those that are arrays; a plain value repeats everywhere).
/// More than kMaxAreaCells cells gives #NUM! before anything is allocated.
template <class Fn>
[[nodiscard]] EvalResult over_broadcast(std::initializer_list<const core::Value*> values, Fn fn) {
  std::size_t rows = 1;
  std::size_t cols = 1;
  for (const core::Value* v : values) {
    if (!v->is_array()) continue;
    rows = std::max(rows, v->as_array().rows());
    cols = std::max(cols, v->as_array().cols());
  }
  // A row against a column multiplies their sizes.
  if (static_cast<std::uint64_t>(rows) * cols > kMaxAreaCells) return EvalResult::error(core::CellError::Num);
  std::vector<core::Value> cells;
  cells.reserve(rows * cols);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t col = 0; col < cols; ++col) cells.push_back(fn(row, col));
  }
  auto array = core::Array::create(rows, cols, std::move(cells));
  if (!array) return EvalResult::error(core::CellError::Value);
  return core::Value::from_array(std::move(*array));
}
/// A value's cell at (row, col) under broadcasting; a plain value is every cell.
[[nodiscard]] inline core::Value cell_at(const core::Value& v, std::size_t row, std::size_t col) {
  return v.is_array() ? v.as_array().get_broadcast(row, col) : v;
}

// Lazy choosers (lazy_forms.cpp).
EvalResult form_if(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_ifs(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_iferror(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_ifna(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_choose(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_switch(Evaluator& ev, const formula::Expr::Call& call);

// Forms that reach the registry in a particular way (registry_forms.cpp).
EvalResult form_text(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_xlookup(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_grouping(Evaluator& ev, const formula::Expr::Call& call);

// COUNTIF, COUNTIFS and COUNTBLANK over areas cut at the used range (blank_counts.cpp).
EvalResult form_blank_counting(Evaluator& ev, const formula::Expr::Call& call);

// SUBTOTAL and AGGREGATE (subtotal_form.cpp).
EvalResult form_subtotal(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_aggregate(Evaluator& ev, const formula::Expr::Call& call);

// LET, LAMBDA and the lambda functions (let_lambda.cpp, lambda_forms.cpp).
EvalResult form_let(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_lambda(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_isomitted(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_map(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_reduce(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_scan(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_makearray(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_byrow(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_bycol(Evaluator& ev, const formula::Expr::Call& call);
/// The upper-cased name when the expression is a bare name that no binding or visible
/// defined name takes and a registered function has.
[[nodiscard]] std::optional<std::string> function_name_of(Evaluator& ev, const formula::Expr& expr);
/// The lambda an argument stands for: a bare function name becomes a lambda of `arity`
/// parameters calling it; otherwise the argument's value when it is a lambda.
[[nodiscard]] LambdaPtr get_callable(Evaluator& ev, const formula::Expr& expr, std::size_t arity);

// Reference functions (reference_forms.cpp, indirect.cpp).
EvalResult form_index(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_offset(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_indirect(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_trimrange(Evaluator& ev, const formula::Expr::Call& call);
/// R1C1 text relative to (row, col) as A1 text; nothing when it is not R1C1 text,
/// #REF! for a position off the sheet.
[[nodiscard]] std::optional<core::CellResult<std::string>> r1c1_to_a1(std::string_view text,
                                                                     std::uint32_t row,
                                                                     std::uint32_t col);

// Information functions (info_forms.cpp, cell_info.cpp).
EvalResult form_row(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_column(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_rows(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_columns(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_areas(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_isref(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_isformula(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_formulatext(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_sheet(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_sheets(Evaluator& ev, const formula::Expr::Call& call);
EvalResult form_cell(Evaluator& ev, const formula::Expr::Call& call);
/// The CELL("format") code of a number-format code: "G", "P2", ",0", "D1", ...
[[nodiscard]] std::string cell_format_code(std::string_view code);

/// Whether evaluating the argument reads nothing and has no effect (a literal), so that it
/// may be evaluated before an argument written ahead of it is read.
[[nodiscard]] bool is_inert(const formula::Expr& arg);

// Approximate lookups probing a large area in place (sorted_lookup.cpp).
/// The answer of a VLOOKUP, HLOOKUP, MATCH or LOOKUP call whose argument 1 is `area` (its
/// slot left empty; the other slots evaluated) when its sorted search can run over the
/// area's cells in place; nothing when the function must be called with the area read.
[[nodiscard]] std::optional<core::Value> probe_sorted_search(Evaluator& ev, functions::SortedSearch kind,
                                                             const Area& area,
                                                             std::span<const functions::FunctionArg> slots);

// Streaming SUM, COUNT and AVERAGE (streaming_sum.cpp).
enum class StreamMode : std::uint8_t { Sum = 0, Count = 1, Average = 2 };
/// SUM, COUNT or AVERAGE (by registered name) over argument expressions; MIN, MAX and
/// SUMPRODUCT are handed to the range kernels.
[[nodiscard]] core::Value stream_sum_count(Evaluator& ev, std::string_view name, Args args);

// Range kernels (range_kernels.cpp).
/// MIN or MAX over argument expressions, ranges folded from their number runs.
[[nodiscard]] core::Value stream_extreme(Evaluator& ev, bool is_max, Args args);
/// SUMPRODUCT over argument expressions; ranges of one shape read as numbers, not values.
[[nodiscard]] core::Value stream_sumproduct(Evaluator& ev, Args args);

}  // namespace tabulon::calc::detail
