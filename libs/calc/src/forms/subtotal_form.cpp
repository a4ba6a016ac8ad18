// SUBTOTAL and AGGREGATE: the values are gathered here, cell by cell, so that hidden rows,
// rows hidden by a filter, nested subtotals and (for AGGREGATE) errors can be left out;
// the statistic itself is the function library's.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "forms_internal.hpp"
#include "tabulon/functions/subtotal.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

struct Options {
  bool skip_hidden = false;
  bool skip_errors = false;
  bool skip_nested = true;
  bool filter_mode = false;
};

core::CellResult<std::uint32_t> function_number(Evaluator& ev, Args args, std::size_t i) {
  auto x = number_arg(ev, args, i, 0.0);
  if (!x) return std::unexpected(x.error());
  const double t = std::isnan(*x) ? 0.0 : std::trunc(*x);
  return static_cast<std::uint32_t>(std::clamp(t, 0.0, 4'294'967'295.0));
}

// A cell holding its own SUBTOTAL or AGGREGATE, which the total must not count twice.
bool is_nested_subtotal(const std::optional<model::Cell>& cell) {
  if (!cell || !cell->formula) return false;
  const model::SharedExpr tree = cell->formula->parsed();
  if (!tree) return false;
  bool found = false;
  tree->walk([&found](const Expr& node) {
    const auto* call = node.get_if<Expr::Call>();
    found = found || (call != nullptr && (call->name == "SUBTOTAL" || call->name == "AGGREGATE"));
  });
  return found;
}

bool row_left_out(const model::Sheet& sheet, std::uint32_t row, const Options& opt) {
  if (opt.skip_hidden) return sheet.row_hidden(row);
  return opt.filter_mode && sheet.row_filtered_out(row);
}

void keep(Value v, const Options& opt, std::vector<Value>& out) {
  // Blank cells count for no statistic; leaving them out keeps a sparse area small.
  if (v.is_empty() || (opt.skip_errors && v.is_error())) return;
  out.push_back(std::move(v));
}

// Only stored cells can hold something when nothing spills on the sheet, so the walk costs
// in proportion to them; false (with `out` as it was) when spills force the position walk.
bool collect_stored(Evaluator& ev, const model::Sheet& sheet, std::size_t sheet_index,
                    const core::RangeRef& rect, const Options& opt, std::vector<Value>& out) {
  if (ev.context.may_spill_into(sheet_index, rect)) return false;
  const std::size_t mark = out.size();
  std::optional<std::uint32_t> row;
  bool row_out = false;
  // Row settings are walked alongside the cells rather than looked up per row.
  auto line = sheet.rows.lower_bound(rect.start.row);
  for (const model::CellEntry entry : sheet.cells.iter_range_stored(rect)) {
    if (entry.row != row) {
      row = entry.row;
      while (line != sheet.rows.end() && line->first < entry.row) ++line;
      const bool hidden = line != sheet.rows.end() && line->first == entry.row && line->second.hidden;
      row_out = hidden && row_left_out(sheet, entry.row, opt);
    }
    if (row_out || (opt.skip_nested && is_nested_subtotal(entry.cell))) continue;
    keep(entry.cell.formula ? ev.context.cell_value(sheet_index, entry.row, entry.col) : entry.cell.value, opt,
         out);
  }
  // A formula computed on the way may have spilled into cells already passed.
  if (!ev.context.may_spill_into(sheet_index, rect)) return true;
  out.resize(mark);
  return false;
}

void collect_area(Evaluator& ev, const Area& area, const Options& opt, std::vector<Value>& out) {
  const core::RangeRef rect = clip_whole_lines(ev, area);
  const model::Sheet* sheet = ev.context.workbook().sheet(area.sheet);
  if (sheet != nullptr && collect_stored(ev, *sheet, area.sheet, rect, opt, out)) return;
  for (std::uint64_t row = rect.start.row; row <= rect.end.row; ++row) {
    const auto r = static_cast<std::uint32_t>(row);
    if (sheet != nullptr && row_left_out(*sheet, r, opt)) continue;
    for (std::uint64_t col = rect.start.col; col <= rect.end.col; ++col) {
      const auto c = static_cast<std::uint32_t>(col);
      if (sheet != nullptr && opt.skip_nested && is_nested_subtotal(sheet->cell(r, c))) continue;
      keep(ev.context.cell_value(area.sheet, r, c), opt, out);
    }
  }
}

// Gathers the data arguments; false when one of them is a lambda.
bool collect(Evaluator& ev, Args data, const Options& opt, std::vector<Value>& out) {
  for (const Expr& arg : data) {
    EvalResult r = eval_guarded(ev, arg);
    if (r.is_lambda()) return false;
    if (r.is_refs()) {
      for (const Area& area : r.as_refs()) collect_area(ev, area, opt, out);
    } else if (r.as_value().is_array()) {
      for (const Value& cell : r.as_value().as_array().data()) {
        if (!(opt.skip_errors && cell.is_error())) out.push_back(cell);
      }
    } else {
      out.push_back(std::move(r.as_value()));
    }
  }
  return true;
}

}  // namespace

EvalResult form_subtotal(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 2) return EvalResult::error(CellError::Value);
  const auto number = function_number(ev, args, 0);
  if (!number) return EvalResult::error(number.error());
  const bool plain = *number >= 1 && *number <= 11;
  const bool visible_only = *number >= 101 && *number <= 111;
  if (!plain && !visible_only) return EvalResult::error(CellError::Value);
  const Options opt{.skip_hidden = visible_only, .skip_errors = false, .skip_nested = true, .filter_mode = true};
  std::vector<Value> values;
  if (!collect(ev, args.subspan(1), opt, values)) return EvalResult::error(CellError::Value);
  return functions::subtotal_value(*number, values);
}

EvalResult form_aggregate(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 3) return EvalResult::error(CellError::Value);
  const auto number = function_number(ev, args, 0);
  if (!number) return EvalResult::error(number.error());
  if (*number < 1 || *number > 19) return EvalResult::error(CellError::Value);
  const auto options = function_number(ev, args, 1);
  if (!options) return EvalResult::error(options.error());
  const std::uint32_t o = *options;
  const Options opt{.skip_hidden = o == 1 || o == 3 || o == 5 || o == 7,
                    .skip_errors = o == 2 || o == 3 || o == 6 || o == 7,
                    .skip_nested = o <= 3,
                    .filter_mode = false};
  Args data = args.subspan(2);
  std::vector<Value> values;
  if (*number >= 14 && data.size() >= 2) {
    if (!collect(ev, data.first(1), opt, values)) return EvalResult::error(CellError::Value);
    return functions::aggregate_value_k(*number, values, eval_value(ev, data[1]));
  }
  if (!collect(ev, data, opt, values)) return EvalResult::error(CellError::Value);
  return functions::subtotal_value(*number, values);
}

}  // namespace tabulon::calc::detail
