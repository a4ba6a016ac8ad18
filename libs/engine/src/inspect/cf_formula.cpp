#include "inspect/cf_formula.hpp"

#include "tabulon/calc/evaluate.hpp"

namespace tabulon::engine {

core::Value evaluate_rule_formula(const model::Workbook& workbook, std::size_t sheet, std::uint32_t row,
                                  std::uint32_t col, std::string_view text) {
  return calc::evaluate_formula_text(workbook, sheet, row, col, text);
}

}  // namespace tabulon::engine
