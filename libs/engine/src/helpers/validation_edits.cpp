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

std::string rebase_validation_formula(std::string_view text, core::CellRef anchor, core::CellRef target) {
  if (anchor == target) return std::string(text);
  std::string_view body = text;
  while (body.starts_with('=')) body.remove_prefix(1);
  auto tree = formula::formula_parse_body(body, formula::ParseOptions::English);
  if (!tree) return std::string(text);
  return std::move(*tree)
      .offset_references(std::int64_t{target.row} - anchor.row, std::int64_t{target.col} - anchor.col)
      .to_text();
}

std::string offset_formula_text(std::string_view text, core::CellRef source, core::CellRef target) {
  if (source == target) return std::string(text);
  std::string_view body = text;
  while (body.starts_with('=')) body.remove_prefix(1);
  auto tree = formula::formula_parse_body(body, formula::ParseOptions::English);
  if (!tree) return std::string(text);
  std::string moved = rebase_validation_formula(text, source, target);
  if (moved == tree->to_text()) return std::string(text);
  return text.starts_with('=') ? "=" + moved : moved;
}

}  // namespace tabulon::engine
