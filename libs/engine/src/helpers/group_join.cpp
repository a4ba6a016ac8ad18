#include "helpers/group_join.hpp"

#include <array>
#include <string>
#include <utility>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::engine {

namespace {

// Whether the tree, its relative references moved by (dr, dc), prints as the text.
bool prints_moved_as(const formula::Expr& tree, std::int64_t dr, std::int64_t dc, const std::string& text) {
  std::string printed;
  tree.write_text_moved(printed, dr, dc);
  return printed == text;
}

// A formula that may take part in a group built from typed cells: plain, parsed, with a
// relative reference to move, and without the dynamic-array mark groups do not carry.
bool joinable(const model::Formula& f) {
  return model::groupable(f) && !f.dynamic_form && f.cached->has_relative_reference();
}

}  // namespace

model::FormulaPtr joined_formula(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                 const model::FormulaPtr& typed) {
  if (!typed || !joinable(*typed)) return typed;
  constexpr std::array<std::pair<int, int>, 4> kBeside{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
  for (const auto& [dr, dc] : kBeside) {
    const std::int64_t r = std::int64_t{row} + dr;
    const std::int64_t c = std::int64_t{col} + dc;
    if (r < 0 || c < 0 || r > core::kLastRow || c > core::kLastCol) continue;
    const model::StoredFormula near = sheet.cells.formula_at(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    const model::FormulaPtr& other = near.formula;
    if (!other || !other->cached || other->array || other->dynamic_form || other->legacy != typed->legacy) continue;
    if (other->is_group()) {
      const std::int64_t to_row = std::int64_t{row} - other->anchor->row;
      const std::int64_t to_col = std::int64_t{col} - other->anchor->col;
      if (model::group_reach(*other->cached).allows(to_row, to_col) &&
          prints_moved_as(*other->cached, to_row, to_col, typed->text)) {
        return other;
      }
    } else if (joinable(*other) && prints_moved_as(*other->cached, -dr, -dc, typed->text)) {
      return model::make_group(typed->cached, {row, col}, typed->legacy);
    }
  }
  return typed;
}

}  // namespace tabulon::engine
