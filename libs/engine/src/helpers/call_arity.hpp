// The argument-count check of typed formulas: the first call of a known function with too
// few or too many arguments, found while walking the tree, gives the message shown.
//
//   std::optional<std::string> error;
//   tree.walk([&](const formula::Expr& node) { check_call_arity(node, error); });
//   // error: "SUM has too few arguments. Use SUM(number1, [number2], ...)"
#pragma once

#include <optional>
#include <string>

#include "tabulon/formula/expr.hpp"

namespace tabulon::engine {

/// Records the message for a call of a registered function whose argument count is out of
/// its bounds (or above 255); does nothing once a message is recorded.
void check_call_arity(const formula::Expr& node, std::optional<std::string>& error);

/// The first argument-count message of the tree in walk order, or none.
[[nodiscard]] std::optional<std::string> first_call_arity_error(const formula::Expr& tree);

}  // namespace tabulon::engine
