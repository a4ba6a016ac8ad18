/*
 * Builds formula records, each a text with an optional shared parse tree, and lets many cells
 * share one tree written for an anchor cell. A failed parse still gives a record that keeps its
 * text and remembers the attempt. A formula taken from a group for a single cell is moved by the
 * distance from the anchor and stands alone afterwards.
 */
#include "tabulon/model/formula.hpp"

#include <algorithm>
#include <variant>

#include "tabulon/formula/compact_tree.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::model {

using formula::Expr;
using formula::ParseOptions;

Formula Formula::parse(std::string_view text) {
  auto tree = formula::formula_parse(text, ParseOptions::English);
  // Text that doesn't parse is kept without its leading equals sign, and the true flag stops
  // parsed() from trying it again.
  if (!tree) return Formula{std::string(formula::strip_leading_equals(text)), std::nullopt, nullptr, true};
  return from_expr(std::move(*tree));
}

Formula Formula::from_body(std::string body) {
  // Parses before the body is moved below. The text stays exactly as given, while parse() writes
  // it anew from the tree.
  auto tree = formula::formula_parse_body(body, ParseOptions::English);
  SharedExpr kept = tree ? formula::compact_tree(std::move(*tree)) : nullptr;
  return Formula{std::move(body), std::nullopt, std::move(kept), true};
}

Formula Formula::from_expr(Expr tree) {
  Formula out;
  out.text = tree.to_text();
  out.cached = formula::compact_tree(std::move(tree));
  out.parse_tried = true;
  return out;
}

SharedExpr Formula::parsed() const {
  // No tree with parse_tried set means a known failure. A tree parsed further down isn't stored,
  // so such a formula is parsed on each call.
  if (cached || parse_tried) return cached;
  auto tree = formula::formula_parse_body(text, ParseOptions::English);
  if (!tree) return nullptr;
  return std::make_shared<const Expr>(std::move(*tree));
}

std::optional<Expr> Formula::expr() const {
  const SharedExpr tree = parsed();
  if (!tree) return std::nullopt;
  return tree->clone();
}

bool operator==(const Formula& a, const Formula& b) {
  if (&a == &b) return true;
  if (a.text != b.text || a.array != b.array || a.legacy != b.legacy || a.anchor != b.anchor) return false;
  // Covers one shared tree and two missing ones; a tree on one side alone makes the formulas
  // unequal even with equal text.
  if (a.cached == b.cached) return true;
  if (!a.cached || !b.cached) return false;
  return *a.cached == *b.cached;
}

GroupReach group_reach(const Expr& tree) {
  // Start from the whole sheet in both directions and narrow by each relative part x:
  // x + d must stay within 0..last.
  GroupReach reach{-std::int64_t{core::kLastRow}, std::int64_t{core::kLastRow}, -std::int64_t{core::kLastCol},
                   std::int64_t{core::kLastCol}};
  // A relative row 4 narrows the row moves to -4..kLastRow - 4, and a second one at 10 lowers the
  // top to kLastRow - 10. Signed 64-bit values let the lower bound go negative.
  const auto narrow = [](std::int64_t& lo, std::int64_t& hi, std::uint32_t x, std::uint32_t last) {
    lo = std::max(lo, -std::int64_t{x});
    hi = std::min(hi, std::int64_t{last} - std::int64_t{x});
  };
  const auto corner = [&](const formula::RefCorner& c) {
    if (!c.row_abs) narrow(reach.min_dr, reach.max_dr, c.row, core::kLastRow);
    if (!c.col_abs) narrow(reach.min_dc, reach.max_dc, c.col, core::kLastCol);
  };
  for (const formula::Reference* ref : tree.references()) {
    if (const auto* cell = std::get_if<formula::CellArea>(&ref->area)) {
      corner(cell->start);
    } else if (const auto* range = std::get_if<formula::RangeArea>(&ref->area)) {
      corner(range->start);
      corner(range->end);
    } else if (const auto* rows = std::get_if<formula::RowsArea>(&ref->area)) {
      if (!rows->first_abs) narrow(reach.min_dr, reach.max_dr, rows->first, core::kLastRow);
      if (!rows->last_abs) narrow(reach.min_dr, reach.max_dr, rows->last, core::kLastRow);
    } else if (const auto* cols = std::get_if<formula::ColsArea>(&ref->area)) {
      if (!cols->first_abs) narrow(reach.min_dc, reach.max_dc, cols->first, core::kLastCol);
      if (!cols->last_abs) narrow(reach.min_dc, reach.max_dc, cols->last, core::kLastCol);
    }
  }
  return reach;
}

bool groupable(const Formula& formula) noexcept {
  return formula.cached != nullptr && !formula.array && !formula.anchor;
}

FormulaPtr make_group(const SharedExpr& tree, core::CellRef anchor, bool legacy) {
  Formula group;
  group.text = tree->to_text();
  group.cached = tree;
  group.parse_tried = true;
  group.legacy = legacy;
  group.anchor = anchor;
  return share(std::move(group));
}

FormulaPtr formula_for_cell(const FormulaPtr& stored, std::uint32_t row, std::uint32_t col) {
  if (!stored || !stored->anchor) return stored;
  const core::CellRef anchor = *stored->anchor;
  Formula own;
  // The anchor cell needs no move, and a formula without a tree can't be moved, so both take a
  // copy.
  if ((row == anchor.row && col == anchor.col) || !stored->cached) {
    own = *stored;
  } else {
    // Widening before the subtraction gives cells above or left of the anchor a negative move: row
    // 3 with anchor row 5 gives -2.
    own.cached =
        formula::compact_moved(*stored->cached, std::int64_t{row} - anchor.row, std::int64_t{col} - anchor.col);
    own.text = own.cached->to_text();
    own.parse_tried = true;
    own.legacy = stored->legacy;
    own.dynamic_form = stored->dynamic_form;
  }
  // The copied branch still holds the anchor; left set, a later call would move this formula
  // again.
  own.anchor.reset();
  return share(std::move(own));
}

}  // namespace tabulon::model
