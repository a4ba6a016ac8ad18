// Computed criteria of the database functions: a formula in the criteria range, written
// for the first record and moved down to each later one, with the field names bound to
// the record's values.
#include <string>
#include <utility>
#include <vector>

#include "eval_function_context.hpp"
#include "forms_internal.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::calc::detail {

using core::Value;

namespace {

std::string_view trim_space(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Each text header names its column's value in the record (Empty outside the array).
std::vector<Binding> record_bindings(const core::Array& database, std::size_t record) {
  std::vector<Binding> out;
  if (database.rows() == 0) return out;
  for (std::size_t col = 0; col < database.cols(); ++col) {
    const Value& header = database.at(0, col);
    if (!header.is_text()) continue;
    const std::string_view name = trim_space(header.as_text());
    if (name.empty()) continue;
    Value v = record < database.rows() ? database.at(record, col) : Value();
    out.push_back({std::string(name), std::move(v)});
  }
  return out;
}

}  // namespace

std::optional<bool> EvalFunctionContext::eval_criterion(std::size_t row, std::size_t col,
                                                        const core::Array& database,
                                                        std::size_t record) {
  if (!criteria_) return std::nullopt;
  const Area& area = *criteria_;
  const std::uint64_t cell_row = std::uint64_t{area.start_row} + row;
  const std::uint64_t cell_col = std::uint64_t{area.start_col} + col;
  if (row > core::kLastRow || col > core::kLastCol || cell_row > area.end_row || cell_col > area.end_col) {
    return std::nullopt;
  }
  const model::Sheet* sheet = ev_.context.workbook().sheet(area.sheet);
  if (sheet == nullptr) return std::nullopt;
  const std::optional<model::Cell> cell = sheet->cell(static_cast<std::uint32_t>(cell_row), static_cast<std::uint32_t>(cell_col));
  if (!cell || !cell->formula) return std::nullopt;
  const model::SharedExpr tree = cell->formula->parsed();
  if (!tree) return std::nullopt;

  formula::Expr shifted = tree->clone();
  if (record > 1) shifted = std::move(shifted).shift_relative_refs(static_cast<std::int64_t>(record - 1), 0);
  Evaluator inner(ev_, area.sheet, static_cast<std::uint32_t>(cell_row), static_cast<std::uint32_t>(cell_col));
  inner.bindings = record_bindings(database, record);
  inner.depth = ev_.depth + 1;
  if (inner.depth > kMaxEvalDepth) return false;
  const Value v = first_element(eval_value(inner, shifted));
  const auto truth = v.to_bool();
  return truth && *truth;
}

}  // namespace tabulon::calc::detail
