// Reads the body of a structured reference (the text between its outer brackets).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tabulon/formula/structured_ref.hpp"

namespace tabulon::formula {

/// The structured reference `table`[`body`], or the message of what is wrong with the body.
std::expected<StructuredRef, std::string> parse_structured(std::string_view table, std::string_view body);

/// Removes escape apostrophes from a column name; an unescaped bracket gives nothing.
std::expected<std::string, std::string> unescape_column(std::string_view text);

}  // namespace tabulon::formula
