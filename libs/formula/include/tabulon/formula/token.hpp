// The tokens formula text is cut into: the parser's input, and what the formula bar
// colours and converts between English and localised syntax.
//
//   auto tokens = formula_lex("SUM(A1)", ParseOptions::English);
//   tokens->front().kind;          // TokenKind::Func, text "SUM", bytes 0 to 4
//   describe_token(tokens->front());   // Func("SUM")
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/formula/operators.hpp"

namespace tabulon::formula {

/// Token kinds in their fixed order.
enum class TokenKind : std::uint8_t {
  Number = 0,      // number: numeric literal
  Text = 1,        // text: "..." literal, doubled quotes undone
  Bool = 2,        // boolean: TRUE, FALSE
  Error = 3,       // error: #REF!, #N/A, ...
  Word = 4,        // text: a name, cell, column or row part
  Sheet = 5,       // text (first) and last: a sheet prefix including its "!"
  Func = 6,        // text: a function name including its "("
  Struct = 7,      // text: the text between the outer brackets of a [...] group
  Op = 8,          // text: + - * / ^ & % @ = < > <= >= <> and the spill "#"
  LParen = 9,
  RParen = 10,
  LBrace = 11,
  RBrace = 12,
  Comma = 13,      // argument or array-column separator
  Semicolon = 14,  // ";" where it is not an argument separator
  Colon = 15,
  Trim = 16,       // trim: .: :. .:.
  Space = 17,      // a run of whitespace
  Eof = 18,        // end of text; always the last token
};

/// One token: its kind, the payload that kind carries, and its byte span in the text.
struct Token {
  TokenKind kind = TokenKind::Eof;
  double number = 0;
  bool boolean = false;
  core::CellError error = core::CellError::Null;
  TrimMode trim = TrimMode::Leading;
  std::string text;
  std::optional<std::string> last;  // Sheet only: the last sheet of a 3-D span
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const Token&, const Token&) = default;
};

/// The diagnostic form used in messages: Number(2.0), Word("A1"), Sheet("a", Some("b")),
/// Error(Ref), Trim(All), RBrace.
std::string describe_token(const Token& token);

}  // namespace tabulon::formula
