// Formula trees kept in one block: how a stored formula holds its tree, so that a formula
// alone in its cell costs one allocation for its tree rather than one per node and list.
//
//   std::shared_ptr<const Expr> kept = compact_tree(std::move(tree));
//   std::string text = kept->to_text();   // read like any tree
//   Expr edited = kept->clone().offset_references(1, 0);   // edits copy into ordinary nodes
#pragma once

#include <memory>

#include "tabulon/formula/expr.hpp"

namespace tabulon::formula {

/// The tree moved into one shared block holding its nodes, their argument lists and the
/// reference count; readers see the same tree. Array constants keep their rows, and long
/// names and text literals their payloads, in blocks of their own.
[[nodiscard]] std::shared_ptr<const Expr> compact_tree(Expr tree);

}  // namespace tabulon::formula
