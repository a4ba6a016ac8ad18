// A structured (table) reference: Sales[[#Headers],[Q1]:[Q4]], [@Price], Table1[Col].
//
//   StructuredRef s{"Sales", {TableSpecifier::ThisRow}, "Unit Price", std::nullopt};
//   s.write_text(true);    // "Sales[@[Unit Price]]"
//   s.write_text(false);   // "Sales[[#This Row],[Unit Price]]"
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabulon/formula/operators.hpp"

namespace tabulon::formula {

/// The parts of a structured reference as written.
struct StructuredRef {
  /// The table's name; empty when the table that holds the formula's cell is meant.
  std::string table;
  /// The specifiers in the order written, duplicates kept.
  std::vector<TableSpecifier> specifiers;
  /// A column name with its escape marks removed.
  std::optional<std::string> first_column;
  /// With first_column, a column span first:last; only present when first_column is.
  std::optional<std::string> last_column;

  /// The reference as formula text. With `this_row_shorthand` the "#This Row" forms print as
  /// "[@]" and "[@Col]"; without it they print in the long form files require.
  std::string write_text(bool this_row_shorthand) const;

  friend bool operator==(const StructuredRef&, const StructuredRef&) = default;
};

}  // namespace tabulon::formula
