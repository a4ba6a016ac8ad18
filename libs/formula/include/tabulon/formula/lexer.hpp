// Cuts formula text (without its leading "=") into tokens.
//
//   auto tokens = formula_lex("A1 + B1", ParseOptions::English);
//   // Word, Space, Op, Space, Word, Eof
//   auto bad = formula_lex("\"abc", ParseOptions::English);   // "unterminated text" at 0
#pragma once

#include <string_view>
#include <vector>

#include "tabulon/formula/parse_error.hpp"
#include "tabulon/formula/parse_options.hpp"
#include "tabulon/formula/token.hpp"

namespace tabulon::formula {

/// The tokens of the text, ending with Eof, or the first lexical error with its byte offset.
[[nodiscard]] ParseResult<std::vector<Token>> formula_lex(std::string_view text, ParseOptions options);

}  // namespace tabulon::formula
