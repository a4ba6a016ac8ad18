// Formula trees kept in one block: how a stored formula holds its tree, so that a formula
// alone in its cell costs one allocation for its tree rather than one per node and list.
//
//   std::shared_ptr<const Expr> kept = compact_tree(std::move(tree));
//   std::string text = kept->to_text();   // read like any tree
//   Expr edited = kept->clone().offset_references(1, 0);   // edits copy into ordinary nodes
#pragma once

#include <cstdint>
#include <memory>

#include "tabulon/formula/expr.hpp"

namespace tabulon::formula {

/// The tree moved into one shared block holding its nodes, their argument lists and the
/// reference count; readers see the same tree. It is handed out as const only, so nothing
/// can move a subtree out of the block or edit it in place: edit a clone(). Array constants
/// keep their rows, and long names and text literals their payloads, in blocks of their own.
[[nodiscard]] std::shared_ptr<const Expr> compact_tree(Expr tree);
/// compact_tree(tree.clone().offset_references(row_delta, col_delta)) without the ordinary
/// copy in between: the tree a formula group's member at that offset from the anchor keeps.
[[nodiscard]] std::shared_ptr<const Expr> compact_moved(const Expr& tree, std::int64_t row_delta,
                                                        std::int64_t col_delta);

}  // namespace tabulon::formula
