// The pieces of A1 references the parser recognises in words: a cell corner, and the two
// ends of whole-row or whole-column spans.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/formula/reference.hpp"

namespace tabulon::formula {

/// The word is exactly one cell reference such as B7 or $B$7.
std::optional<RefCorner> read_corner(std::string_view word) noexcept;
inline bool is_complete_cell(std::string_view word) noexcept { return read_corner(word).has_value(); }

/// One optional "$", then digits, or one to three letters with an optional "$" and digits:
/// the words before a trim operator that the lexer splits from their "." (A1.:B5).
bool has_reference_part_shape(std::string_view word) noexcept;

/// Whole columns (A:C, $A:$C) or whole rows (1:3, $1:$3) from the words on both sides of
/// the separator; columns are tried first.
std::optional<RefArea> read_line_span(std::string_view first, std::string_view last) noexcept;

/// The decimal text of a whole number of at least 1 ("3" for 3.0); empty otherwise.
std::optional<std::string> whole_number_text(double value);

}  // namespace tabulon::formula
