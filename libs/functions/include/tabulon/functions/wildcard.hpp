// Wildcard patterns over text, ignoring letter case: "*" any run of characters (also none),
// "?" exactly one character, "~" makes the next character literal ("~*", "~?", "~~").
//
//   wildcard_equals("a*c", "ABC");            // true: whole-text match
//   wildcard_find("b*", "abc", 0);            // 1: first character position where it matches
//   WildcardPattern p("*a*a*a*b");            // compiled once, matched against many texts
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::functions {

/// One element of a compiled pattern.
struct WildcardToken {
  enum class Kind : std::uint8_t {
    Literal,  // one character, already folded
    AnyChar,  // "?": exactly one character
    AnyRun,   // "*": any run of characters, also none
  };
  Kind kind = Kind::Literal;
  char32_t ch = 0;  // the folded character of a Literal

  friend bool operator==(const WildcardToken&, const WildcardToken&) = default;
};

/// Folding for wildcard work: a character becomes the first character of its Unicode
/// lowercase mapping (A-Z by the ASCII rule, U+00C0 and up by the Unicode table, others
/// unchanged), so a folded text has exactly one character per character of the original.
[[nodiscard]] char32_t fold_wildcard_char(char32_t code_point);
/// The folded characters of a UTF-8 text (an invalid byte counts as one U+FFFD).
[[nodiscard]] std::u32string fold_for_wildcard(std::string_view text);
/// The tokens of a pattern; a "~" at the very end is a literal "~". Never fails.
[[nodiscard]] std::vector<WildcardToken> compile_wildcard(std::string_view pattern);

/// Whether the tokens match the whole folded text (whole) or some beginning of it (not
/// whole). Iterative, at most (tokens + 1) x (text + 1) steps whatever the pattern.
[[nodiscard]] bool match_wildcard_tokens(std::span<const WildcardToken> tokens,
                                         std::u32string_view folded, bool whole) noexcept;
/// Whether the pattern matches the whole text, ignoring case.
[[nodiscard]] bool wildcard_equals(std::string_view pattern, std::string_view text);
/// The first character position at or after `start` (0-based) where the pattern matches a
/// part of the text; an empty pattern is found at `start` when start <= length.
[[nodiscard]] std::optional<std::size_t> wildcard_find(std::string_view pattern,
                                                       std::string_view text, std::size_t start);
/// Whether a text is a pattern: it holds "*" or "?", or a "~" anywhere ("a~b" is a pattern
/// that matches "ab").
[[nodiscard]] bool has_wildcards(std::string_view text) noexcept;

/// A pattern compiled once for many texts (criteria and lookups test every cell of a range).
class WildcardPattern {
 public:
  WildcardPattern() = default;  // the empty pattern: matches only the empty text
  explicit WildcardPattern(std::string_view pattern) : tokens_(compile_wildcard(pattern)) {}

  /// Whether the pattern matches the whole UTF-8 text, ignoring case.
  [[nodiscard]] bool matches(std::string_view text) const;
  /// The first position at or after `start` in a folded text where the pattern matches;
  /// linear in the text for patterns with "*", never worse than tokens x text.
  [[nodiscard]] std::optional<std::size_t> find(std::u32string_view folded,
                                                std::size_t start) const noexcept;
  [[nodiscard]] std::span<const WildcardToken> tokens() const noexcept { return tokens_; }

 private:
  std::vector<WildcardToken> tokens_;
};

}  // namespace tabulon::functions
