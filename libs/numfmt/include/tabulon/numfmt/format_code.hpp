// The steps of parsing a number-format code: split into sections, tokenize one section,
// analyse its tokens. `NumberFormat::parse` runs them in order; they are public for tools
// and tests that want to look at one step.
//
//   auto parts = split_sections("0;[Red]-0");             // {"0", "[Red]-0"}
//   FormatSection s = analyse_section(tokenize_section(parts[1]));
//   s.color;                                               // FormatColor::Name::Red
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {

/// Most sections a code has; text after the fourth ";" is ignored.
inline constexpr std::size_t kMaxSections = 4;

/// A section's tokens before analysis, with what its brackets and literals said.
struct TokenizedSection {
  std::vector<FormatToken> tokens;
  std::optional<FormatCondition> condition;
  std::optional<FormatColor> color;
  bool currency = false;  // a currency symbol occurs as literal text
};

/// Splits a code at ";" outside quotes, brackets and escapes: 1 to 4 section texts.
std::vector<std::string> split_sections(std::string_view code);

/// Reads one section text into tokens, its condition, colour and currency flag.
TokenizedSection tokenize_section(std::string_view section);

/// Decides the section's kind and demotes misplaced tokens to literal text.
FormatSection analyse_section(TokenizedSection tokenized);

/// The text a token stands for when demoted to a literal ("" for Fill, @, General, dates).
std::string token_text(const FormatToken& token);

/// Appends literal text, merging it into a preceding Literal; empty text adds nothing.
void push_literal(std::vector<FormatToken>& tokens, std::string_view text);

}  // namespace tabulon::numfmt
