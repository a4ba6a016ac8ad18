// Rectangle subtraction over validation rules, and rule formulas re-based to another cell.
#include "helpers/validation_edits.hpp"

#include <algorithm>

#include "tabulon/engine/validation_check.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::engine {

std::vector<core::RangeRef> rect_subtract(core::RangeRef a, core::RangeRef b) {
  a = a.normalized();
  b = b.normalized();
  if (b.end.row < a.start.row || b.start.row > a.end.row || b.end.col < a.start.col || b.start.col > a.end.col) {
    return {a};
  }
  std::vector<core::RangeRef> out;
  if (a.start.row < b.start.row) out.push_back({a.start, {b.start.row - 1, a.end.col}});
  if (a.end.row > b.end.row) out.push_back({{b.end.row + 1, a.start.col}, a.end});
  const std::uint32_t top = std::max(a.start.row, b.start.row);
  const std::uint32_t bottom = std::min(a.end.row, b.end.row);
  if (a.start.col < b.start.col) out.push_back({{top, a.start.col}, {bottom, b.start.col - 1}});
  if (a.end.col > b.end.col) out.push_back({{top, b.end.col + 1}, {bottom, a.end.col}});
  return out;
}

void validations_remove_ranges(std::vector<model::Validation>& rules, const std::vector<core::RangeRef>& rects) {
  for (model::Validation& rule : rules) {
    for (const core::RangeRef& rect : rects) {
      std::vector<core::RangeRef> kept;
      for (const core::RangeRef& range : rule.ranges) {
        std::vector<core::RangeRef> pieces = rect_subtract(range, rect);
        kept.insert(kept.end(), pieces.begin(), pieces.end());
      }
      rule.ranges = std::move(kept);
    }
  }
  std::erase_if(rules, [](const model::Validation& rule) { return rule.ranges.empty(); });
}

namespace {

// A rule's formula parsed without its leading "=" signs; an error when it does not parse.
formula::ParseResult<formula::Expr> parse_rule_formula(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return formula::formula_parse_body(text, formula::ParseOptions::English);
}

// The formula's text with its relative references moved by the step from `from` to `to`.
std::string offset_text(formula::Expr tree, core::CellRef from, core::CellRef to) {
  return std::move(tree).offset_references(std::int64_t{to.row} - from.row, std::int64_t{to.col} - from.col).to_text();
}

}  // namespace

std::string rebase_validation_formula(std::string_view text, core::CellRef anchor, core::CellRef target) {
  if (anchor == target) return std::string(text);
  auto tree = parse_rule_formula(text);
  if (!tree) return std::string(text);
  return offset_text(std::move(*tree), anchor, target);
}

std::string offset_formula_text(std::string_view text, core::CellRef source, core::CellRef target) {
  if (source == target) return std::string(text);
  auto tree = parse_rule_formula(text);
  if (!tree) return std::string(text);
  const std::string unmoved = tree->to_text();
  std::string moved = offset_text(std::move(*tree), source, target);
  if (moved == unmoved) return std::string(text);
  return text.starts_with('=') ? "=" + moved : moved;
}

}  // namespace tabulon::engine
