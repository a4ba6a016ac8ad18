// ROW, COLUMN, ROWS, COLUMNS, AREAS, ISREF, ISFORMULA, FORMULATEXT, SHEET and SHEETS:
// they measure references or read what the cell store knows, without reading values.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "forms_internal.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

enum class Axis : std::uint8_t { Rows, Columns };

// ROW and COLUMN: the line numbers of the first area, all of them: the numbers of a whole
// column run to the last row however little of it is used.
EvalResult line_numbers(Evaluator& ev, Args args, Axis axis) {
  if (is_absent(args, 0)) return Value::number(double(axis == Axis::Rows ? ev.row : ev.col) + 1);
  const EvalResult r = eval_guarded(ev, args[0]);
  if (r.is_lambda()) return EvalResult::error(CellError::Value);
  if (r.is_value()) return r.is_error() ? r : EvalResult::error(CellError::Value);
  if (r.as_refs().empty()) return EvalResult::error(CellError::Ref);
  const Area& area = r.as_refs().front();
  // Values read from the same area are cut at the used range; the formula is then worked out
  // again with whole reads so that both have the area's shape.
  if (area.cell_count() > kNarrowAboveCells) ev.numbered_large_area = true;
  const core::RangeRef rect = area.range();
  const std::uint32_t first = axis == Axis::Rows ? rect.start.row : rect.start.col;
  const std::uint32_t last = axis == Axis::Rows ? rect.end.row : rect.end.col;
  if (first == last) return Value::number(double(first) + 1);
  std::vector<Value> numbers;
  numbers.reserve(std::size_t{last} - first + 1);
  for (std::uint64_t line = first; line <= last; ++line) numbers.push_back(Value::number(double(line) + 1));
  return Value::from_array(axis == Axis::Rows ? core::Array::column_from_vec(std::move(numbers))
                                              : core::Array::row_from_vec(std::move(numbers)));
}

// ROWS and COLUMNS: the size of one area or of an array; any other value is one line.
EvalResult line_count(Evaluator& ev, Args args, Axis axis) {
  if (args.size() != 1) return EvalResult::error(CellError::Value);
  const EvalResult r = eval_guarded(ev, args[0]);
  if (r.is_lambda()) return EvalResult::error(CellError::Value);
  if (r.is_refs()) {
    if (r.as_refs().size() != 1) return EvalResult::error(CellError::Ref);
    const Area& a = r.as_refs().front();
    return Value::number(double(axis == Axis::Rows ? a.rows() : a.cols()));
  }
  const Value& v = r.as_value();
  if (v.is_error()) return v;
  if (!v.is_array()) return Value::number(1.0);
  return Value::number(double(axis == Axis::Rows ? v.as_array().rows() : v.as_array().cols()));
}

// The formula stored at the top-left cell of the argument's first area; null when the
// argument is no reference or that cell holds no formula.
struct FormulaAt {
  bool is_reference = false;
  model::FormulaPtr formula;  // held: a group member's own formula lives only in its copy
};

FormulaAt formula_at(Evaluator& ev, Args args) {
  const EvalResult r = eval_guarded(ev, args[0]);
  if (!r.is_refs() || r.as_refs().empty()) return {};
  const Area& a = r.as_refs().front();
  const model::Sheet* sheet = ev.context.workbook().sheet(a.sheet);
  const std::optional<model::Cell> cell = sheet != nullptr ? sheet->cell(a.start_row, a.start_col) : std::nullopt;
  return {true, cell ? cell->formula : nullptr};
}

}  // namespace

EvalResult form_row(Evaluator& ev, const Expr::Call& call) { return line_numbers(ev, call.args, Axis::Rows); }
EvalResult form_column(Evaluator& ev, const Expr::Call& call) { return line_numbers(ev, call.args, Axis::Columns); }
EvalResult form_rows(Evaluator& ev, const Expr::Call& call) { return line_count(ev, call.args, Axis::Rows); }
EvalResult form_columns(Evaluator& ev, const Expr::Call& call) { return line_count(ev, call.args, Axis::Columns); }

EvalResult form_areas(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return EvalResult::error(CellError::Value);
  const EvalResult r = eval_guarded(ev, call.args[0]);
  if (r.is_refs()) return Value::number(double(r.as_refs().size()));
  if (r.is_error()) return r;
  return EvalResult::error(CellError::Value);
}

EvalResult form_isref(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return Value::boolean(false);
  return Value::boolean(eval_guarded(ev, call.args[0]).is_refs());
}

EvalResult form_isformula(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return EvalResult::error(CellError::NA);
  const FormulaAt at = formula_at(ev, call.args);
  if (!at.is_reference) return EvalResult::error(CellError::NA);
  return Value::boolean(at.formula != nullptr);
}

EvalResult form_formulatext(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return EvalResult::error(CellError::NA);
  const FormulaAt at = formula_at(ev, call.args);
  if (at.formula == nullptr) return EvalResult::error(CellError::NA);
  return Value::text_from_string("=" + at.formula->text);
}

EvalResult form_sheet(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return Value::number(double(ev.sheet) + 1);
  const EvalResult r = eval_guarded(ev, call.args[0]);
  // An error argument passes through: SHEET(1/0) is #DIV/0!, SHEET of an unknown name #NAME?.
  if (r.is_error()) return r;
  if (r.is_refs()) {
    if (r.as_refs().empty()) return EvalResult::error(CellError::Ref);
    return Value::number(double(r.as_refs().front().sheet) + 1);
  }
  if (r.is_value() && r.as_value().is_text()) {
    const auto index = ev.context.workbook().sheet_index(r.as_value().as_text());
    if (index) return Value::number(double(*index) + 1);
  }
  return EvalResult::error(CellError::NA);
}

EvalResult form_sheets(Evaluator& ev, const Expr::Call& call) {
  if (call.args.empty()) return Value::number(double(ev.context.workbook().sheet_count()));
  const EvalResult r = eval_guarded(ev, call.args[0]);
  if (r.is_error()) return r;
  if (!r.is_refs()) return EvalResult::error(CellError::NA);
  std::vector<std::size_t> sheets;
  for (const Area& a : r.as_refs()) sheets.push_back(a.sheet);
  std::ranges::sort(sheets);
  sheets.erase(std::unique(sheets.begin(), sheets.end()), sheets.end());
  return Value::number(double(sheets.size()));
}

}  // namespace tabulon::calc::detail
