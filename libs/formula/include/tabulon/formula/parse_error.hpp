// A failed lex or parse: the user-facing message and the byte offset where the problem starts.
//
//   auto tree = formula_parse("SUM(1", ParseOptions::English);
//   if (!tree) show(tree.error().message, tree.error().position);
//   // "expected `,` or `)`, found end of formula" at 0
#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace tabulon::formula {

/// Why formula text did not lex or parse; `position` is a byte offset into the text after
/// the leading "=" was removed.
struct ParseError {
  std::string message;
  std::size_t position = 0;

  friend bool operator==(const ParseError&, const ParseError&) = default;
};

template <class T>
using ParseResult = std::expected<T, ParseError>;

}  // namespace tabulon::formula
