// A formula's text cut at its relative row numbers, to check many texts down a column against
// one tree moved there without printing the tree for each of them.
//
//   auto cut = row_template(tree);            // tree: B1*2+$C$1
//   cut->matches("B8*2+$C$1", 7);             // true: what tree.write_text_moved(out, 7, 0) writes
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/formula/expr.hpp"

namespace tabulon::formula {

struct RowTemplate {
  /// The text between the relative row numbers: one more piece than there are numbers.
  std::vector<std::string> literals;
  /// Each relative row number as the tree holds it (0-based), in the order of the text.
  std::vector<std::uint32_t> rows;

  /// Whether the tree moved down by `row_delta` rows writes `text`; nothing when a row
  /// would leave the sheet (the moved text then holds #REF!, which the tree's printer says).
  std::optional<bool> matches(std::string_view text, std::int64_t row_delta) const;
};

/// The template of the tree's text; nothing when a move could change that text other than
/// in its relative row numbers: a range or intersection between computed operands, or a trim,
/// whose separators are chosen by the texts around them.
std::optional<RowTemplate> row_template(const Expr& tree);

}  // namespace tabulon::formula
