// Literal text inside a number-format code: the text quoted, its own quotes dropped.
//
//   number_format_literal("USD");    // "\"USD\""
//   number_format_literal("");       // ""
//   number_format_literal("a\"b");   // "\"ab\""
#pragma once

#include <string>
#include <string_view>

namespace tabulon::engine {

/// Empty for an empty text, else the text without double quotes, between double quotes.
[[nodiscard]] std::string number_format_literal(std::string_view text);

}  // namespace tabulon::engine
