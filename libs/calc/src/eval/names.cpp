// Name resolution: LET and lambda bindings, then defined names (the sheet's scope before
// the workbook's), then table names.
#include <string_view>
#include <utility>

#include "eval_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::calc {

using core::CellError;

namespace {

std::string_view strip_apostrophes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return text.substr(1, text.size() - 2);
  return text;
}

// A defined name's formula, moved to the current cell when written with relative parts,
// evaluated on the name's scope sheet.
EvalResult eval_defined_name(Evaluator& ev, const model::DefinedName& name) {
  auto tree = formula::formula_parse(name.formula, formula::ParseOptions::English);
  if (!tree) return EvalResult::error(CellError::Name);
  formula::Expr expr = std::move(*tree);
  if (expr.has_relative_reference()) expr = std::move(expr).shift_relative_refs(ev.row, ev.col);
  const std::size_t saved_sheet = ev.sheet;
  if (name.scope) ev.sheet = *name.scope;
  detail::RefOffsetScope own_tree(ev, 0, 0);
  EvalResult result = eval_guarded(ev, expr);
  ev.sheet = saved_sheet;
  return result;
}

// A table's data body: the rows between its header and totals rows, all its columns.
EvalResult table_body(const model::Workbook& wb, std::string_view name) {
  const auto found = wb.find_table(name);
  if (!found) return EvalResult::error(CellError::Name);
  const model::Table& table = wb.sheet(found->first)->tables[found->second];
  const std::uint32_t s = table.range.start.row;
  const std::uint32_t e = table.range.end.row;
  const std::uint32_t first = s + (table.header_row ? 1 : 0);
  const std::uint32_t tail = table.totals_row ? 1 : 0;
  if (e < tail || e - tail < first) return EvalResult::error(CellError::Name);
  return EvalResult::area(Area{first, table.range.start.col, e - tail, table.range.end.col, found->first});
}

}  // namespace

EvalResult resolve_name(Evaluator& ev, std::string_view name) {
  for (auto it = ev.bindings.rbegin(); it != ev.bindings.rend(); ++it) {
    if (core::eq_ignore_ascii_case(it->name, name)) return it->value;
  }
  const model::Workbook& wb = ev.context.workbook();
  std::size_t scope = ev.sheet;
  // The name after the sheet holds no "!"; a sheet's name may.
  if (const auto bang = name.rfind('!'); bang != std::string_view::npos) {
    const auto sheet = wb.sheet_index(strip_apostrophes(name.substr(0, bang)));
    if (!sheet) return EvalResult::error(CellError::Name);
    scope = *sheet;
    name = name.substr(bang + 1);
  }
  if (const model::DefinedName* defined = wb.defined_name(name, scope)) return eval_defined_name(ev, *defined);
  return table_body(wb, name);
}

}  // namespace tabulon::calc
