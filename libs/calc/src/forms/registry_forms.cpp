// Forms that end in the registry in their own way: TEXT in the workbook's date system,
// XLOOKUP returning a reference, GROUPBY and PIVOTBY taking a function by name.
#include <algorithm>
#include <utility>
#include <vector>

#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/numfmt/format_value.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

// An error in the value wins over one in the format, and a format that cannot be turned into text
// gives that conversion's own error. Only then is the value formatted.
Value text_of(const Value& value, const Value& format, bool date1904) {
  if (value.is_error()) return value;
  if (format.is_error()) return format;
  const auto code = format.to_text();
  if (!code) return Value::error(code.error());
  auto text = numfmt::format_with_code(value, *code, date1904);
  if (!text) return Value::error(text.error());
  return Value::text_from_string(std::move(*text));
}

}  // namespace

// Two single values are formatted directly. If either is an array, text_of runs once per cell of
// the broadcast, so an error in one cell stays in that cell.
EvalResult form_text(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() != 2) return EvalResult::error(CellError::Value);
  const Value value = eval_value(ev, args[0]);
  const Value format = eval_value(ev, args[1]);
  const bool date1904 = ev.uses_1904();
  if (!value.is_array() && !format.is_array()) return text_of(value, format, date1904);
  return over_broadcast({&value, &format}, [&](std::size_t row, std::size_t col) {
    return text_of(cell_at(value, row, col), cell_at(format, row, col), date1904);
  });
}

// The match position comes from XMATCH and is then applied to the return range, so the result is
// an area and not a copy of its values. That needs one area on each side, a single lookup value
// and equal lengths; any other call goes to the registered XLOOKUP.
EvalResult form_xlookup(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.size() < 3 || args.size() > 6) return EvalResult::error(CellError::Value);
  const EvalResult lookup = eval_guarded(ev, args[1]);
  const EvalResult target = eval_guarded(ev, args[2]);
  const auto one_area = [](const EvalResult& r) { return r.is_refs() && r.as_refs().size() == 1; };
  if (!one_area(lookup) || !one_area(target)) {
    return call_function(ev, "XLOOKUP", args);
  }
  const Area& in = lookup.as_refs().front();
  const Area& out = target.as_refs().front();
  // A one-cell lookup range is neither vertical nor horizontal, so it fails the fit test below and
  // takes the registered function.
  const bool vertical = in.cols() == 1 && in.rows() > 1;
  const bool horizontal = in.rows() == 1 && in.cols() > 1;
  Value key = eval_value(ev, args[0]);
  const bool fits = (vertical && out.rows() == in.rows()) || (horizontal && out.cols() == in.cols());
  if (key.is_array() || !fits) return call_function(ev, "XLOOKUP", args);

  std::vector<functions::FunctionArg> slots;
  slots.push_back({std::move(key), false});
  // With literal modes the lookup range stays unread until a binary search is ruled out.
  const bool defers = std::all_of(args.begin() + std::min<std::size_t>(4, args.size()), args.end(), is_inert);
  slots.push_back({defers ? Value() : area_value(ev, in), true});
  // Slots follow XMATCH's order, so arguments 4 and 5 become slots 2 and 3. With argument 4 left
  // blank and argument 5 equal to 2, last is 5 and the slots get 0 and 2. With neither written,
  // last stays 0 and the loop below adds nothing.
  std::size_t last = 0;  // the last of match mode and search mode that is written
  for (std::size_t i = 4; i < args.size(); ++i) {
    if (!is_absent(args, i)) last = i;
  }
  for (std::size_t i = 4; i <= last; ++i) {
    slots.push_back({is_absent(args, i) ? Value::number(0.0) : eval_value(ev, args[i]), false});
  }
  static const functions::FunctionSpec& xmatch = library_row("XMATCH");
  std::optional<Value> probed;
  if (defers) {
    probed = probe_sorted_search(ev, xmatch.eval.sorted_search, in, slots);
    // The probe gave no answer, so the range must be read before XMATCH is called on it.
    if (!probed) slots[1].value = area_value(ev, in);
  }
  EvalFunctionContext fctx(ev, std::nullopt);
  const Value found = probed ? std::move(*probed) : xmatch.call(slots, fctx);
  if (found.is_error()) {
    // The fallback argument is evaluated only on #N/A; other errors pass through unchanged.
    if (found.as_error() == CellError::NA && !is_absent(args, 3)) return eval_guarded(ev, args[3]);
    return found;
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!found.is_number() || !(found.as_number() >= 1.0)) return EvalResult::error(CellError::Value);
  // Capped before the cast, since converting a double that the integer type cannot hold is
  // undefined.
  const std::uint64_t p = static_cast<std::uint64_t>(std::min(found.as_number(), 4'294'967'295.0));
  Area hit = out;
  // Only the searched direction is narrowed. Position 3 in a return range with start_row 4 gives
  // row 6, across all of that range's columns.
  if (vertical) {
    const std::uint64_t row = out.start_row + p - 1;
    if (row > out.end_row) return EvalResult::error(CellError::Ref);
    hit.start_row = hit.end_row = static_cast<std::uint32_t>(row);
  } else {
    const std::uint64_t col = out.start_col + p - 1;
    if (col > out.end_col) return EvalResult::error(CellError::Ref);
    hit.start_col = hit.end_col = static_cast<std::uint32_t>(col);
  }
  return EvalResult::area(hit);
}

EvalResult form_grouping(Evaluator& ev, const Expr::Call& call) {
  // Zero-based place of the function argument. A call too short to have it, or whose argument
  // yields no function name, is passed on unchanged.
  const std::size_t fn_index = call.name == "GROUPBY" ? 2 : 3;
  if (call.args.size() <= fn_index) return call_function(ev, call.name, call.args);
  const auto name = function_name_of(ev, call.args[fn_index]);
  if (!name) return call_function(ev, call.name, call.args);
  // The function travels to the library as its name in text.
  std::vector<Expr> copy;
  copy.reserve(call.args.size());
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    copy.push_back(i == fn_index ? Expr::text(*name) : call.args[i].clone());
  }
  return call_function(ev, call.name, copy);
}

}  // namespace tabulon::calc::detail
