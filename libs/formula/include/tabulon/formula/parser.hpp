// Formula text to syntax tree: the single entry point for every formula of the system.
//
//   auto tree = formula_parse("=SUM(A1:B2)*2", ParseOptions::English);
//   if (!tree) report(tree.error().message);        // "unexpected end of formula", ...
//   std::string normal = tree->to_text();             // "SUM(A1:B2)*2"
#pragma once

#include <cstddef>
#include <string_view>

#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/parse_error.hpp"
#include "tabulon/formula/parse_options.hpp"

namespace tabulon::formula {

/// Longest formula text accepted, in characters after the leading "=".
inline constexpr std::size_t kMaxFormulaLength = 8192;
/// Deepest nesting of operator parsing (parentheses, unary operators, arguments).
inline constexpr int kMaxNesting = 256;
/// Most arguments in one call.
inline constexpr std::size_t kMaxArguments = 255;

/// Formula text without its leading "=": exactly one is removed, so "==1" leaves "=1". The
/// one place that decides what a formula's "=" is.
[[nodiscard]] constexpr std::string_view strip_leading_equals(std::string_view text) noexcept {
  if (text.starts_with('=')) text.remove_prefix(1);
  return text;
}

/// Parses formula text, its leading "=" removed by strip_leading_equals. The first error
/// ends the parse.
[[nodiscard]] ParseResult<Expr> formula_parse(std::string_view text, ParseOptions options);
/// Parses a formula body, text whose "=" is already gone: nothing more is removed.
[[nodiscard]] ParseResult<Expr> formula_parse_body(std::string_view body, ParseOptions options);
/// The same with another bound on the body's length, in characters: for a text the program
/// built from a formula already held to its own bound (a rewrite that lengthened it).
[[nodiscard]] ParseResult<Expr> formula_parse_body(std::string_view body, ParseOptions options,
                                                   std::size_t max_length);

}  // namespace tabulon::formula
