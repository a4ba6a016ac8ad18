// COUNTIF, COUNTIFS and COUNTBLANK see empty cells: a large area is read only up to the
// sheet's used range, so the cells cut off would go uncounted and COUNTIF(A:A,"<>x") would
// differ from COUNTIF(A1:A100,"<>x"). The cut cells are all empty, so the function is called
// once more with an empty cell for every range, and that answer counts once per cut cell.
//
// The criteria ranges of COUNTIFS must keep one shape, so all of them are read to the same
// extent: the largest any of them needs.
#include <algorithm>
#include <utility>
#include <vector>

#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::calc::detail {

using core::Value;
using functions::FunctionArg;

namespace {

bool is_range_arg(std::string_view name, std::size_t i) { return i == 0 || (name == "COUNTIFS" && i % 2 == 0); }

// The count for the cells read plus `cut` times the count for one empty cell, element by
// element when the criteria made arrays of counts; errors stay.
Value add_cut_cells(const Value& read, const Value& empty, double cut) {
  if (read.is_number() && empty.is_number()) return Value::number(read.as_number() + cut * empty.as_number());
  if (!read.is_array() || !empty.is_array()) return read;
  const core::Array& a = read.as_array();
  const core::Array& b = empty.as_array();
  if (a.rows() != b.rows() || a.cols() != b.cols()) return read;
  std::vector<Value> cells(a.data().begin(), a.data().end());
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = add_cut_cells(cells[i], b.data()[i], cut);
  auto array = core::Array::create(a.rows(), a.cols(), std::move(cells));
  if (!array) return read;
  return Value::from_array(std::move(*array));
}

}  // namespace

EvalResult form_blank_counting(Evaluator& ev, const formula::Expr::Call& call) {
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call.name);
  if (spec == nullptr || !spec->accepts_arg_count(call.args.size())) return call_function(ev, call.name, call.args);
  std::vector<EvalResult> results;
  results.reserve(call.args.size());
  for (const formula::Expr& arg : call.args) results.push_back(eval_guarded(ev, arg));

  // The cut applies when every range is one area of one common shape, read cut short.
  std::optional<Area> shape;
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  bool cut = true;
  for (std::size_t i = 0; i < results.size() && cut; ++i) {
    if (!is_range_arg(call.name, i)) continue;
    const EvalResult& r = results[i];
    cut = r.is_refs() && r.as_refs().size() == 1;
    if (!cut) break;
    const Area& area = r.as_refs().front();
    // Ranges of different shapes are refused whole; cut short they might agree.
    if (shape && (area.rows() != shape->rows() || area.cols() != shape->cols())) {
      return EvalResult::error(core::CellError::Value);
    }
    shape = area;
    const core::RangeRef read = read_extent(ev, area);
    rows = std::max<std::uint64_t>(rows, read.row_count());
    cols = std::max<std::uint64_t>(cols, read.col_count());
  }
  cut = cut && shape && rows * cols < shape->cell_count();

  std::vector<FunctionArg> slots;
  std::vector<FunctionArg> empties;
  slots.reserve(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (cut && is_range_arg(call.name, i)) {
      const Area& area = results[i].as_refs().front();
      const core::RangeRef rect{{area.start_row, area.start_col},
                                {static_cast<std::uint32_t>(area.start_row + rows - 1),
                                 static_cast<std::uint32_t>(area.start_col + cols - 1)}};
      slots.push_back({rect_value(ev, area.sheet, rect), true});
      empties.push_back({Value(), true});
      continue;
    }
    slots.push_back(argument_slot(ev, std::move(results[i])));
    if (cut) empties.push_back(slots.back());
  }
  EvalFunctionContext fctx(ev, std::nullopt);
  const Value read = spec->call(slots, fctx);
  if (!cut) return read;
  const Value empty = spec->call(empties, fctx);
  return add_cut_cells(read, empty, static_cast<double>(shape->cell_count() - rows * cols));
}

}  // namespace tabulon::calc::detail
