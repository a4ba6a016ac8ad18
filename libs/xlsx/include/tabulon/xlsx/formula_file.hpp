// Formula text as package parts store it: newer functions carry "_xlfn." (FILTER and SORT
// "_xlfn._xlws."), LET and LAMBDA parameters "_xlpm.", "@", "#" and trimmed ranges become
// calls, and structured references take their long form.
//
//   formula_to_file("XLOOKUP(A1,B:B,C:C)");     // "_xlfn.XLOOKUP(A1,B:B,C:C)"
//   formula_to_file("LET(x,1,x)");              // "_xlfn.LET(_xlpm.x,1,_xlpm.x)"
//   file_function_name("SUM");                  // nothing
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/formula/expr.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::xlsx {

/// "_xlfn.NAME" or "_xlfn._xlws.NAME" for a function files store with a prefix, else nothing.
[[nodiscard]] std::optional<std::string> file_function_name(std::string_view name);

/// The tree in file form: parameter prefixes, function prefixes and operator calls.
[[nodiscard]] formula::Expr expr_to_file(formula::Expr tree);

/// Model formula text (with or without one "=") as a file stores it; text that does not
/// parse is given back unchanged.
[[nodiscard]] std::string formula_to_file(std::string_view text);

/// A cell's formula as a file stores it, reusing its parsed tree.
[[nodiscard]] std::string cell_formula_to_file(const model::Formula& formula);

}  // namespace tabulon::xlsx
