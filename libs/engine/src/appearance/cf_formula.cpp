#include "appearance/cf_formula.hpp"

#include "tabulon/calc/evaluate.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::engine {

const formula::Expr* cached_rule_formula(CondFormatCache& cache, std::string_view text) {
  auto it = cache.formulas.find(text);
  if (it == cache.formulas.end()) {
    auto tree = formula::formula_parse(text, formula::ParseOptions::English);
    std::optional<formula::Expr> kept;
    if (tree) kept.emplace(std::move(*tree));
    it = cache.formulas.emplace(std::string(text), std::move(kept)).first;
  }
  return it->second ? &*it->second : nullptr;
}

core::Value evaluate_rule_formula(CondFormatCache& cache, const model::Workbook& workbook, std::size_t sheet,
                                  core::CellRef anchor, std::uint32_t row, std::uint32_t col,
                                  std::string_view text) {
  const formula::Expr* tree = cached_rule_formula(cache, text);
  if (tree == nullptr) return core::Value::error(core::CellError::Name);
  if ((row == anchor.row && col == anchor.col) || !tree->has_relative_reference()) {
    return calc::evaluate_in_context(workbook, sheet, row, col, *tree);
  }
  const formula::Expr moved =
      tree->clone().offset_references(std::int64_t{row} - anchor.row, std::int64_t{col} - anchor.col);
  return calc::evaluate_in_context(workbook, sheet, row, col, moved);
}

}  // namespace tabulon::engine
