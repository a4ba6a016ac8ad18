/*
 * Checks wildcard patterns both through the calls that take plain strings and through the steps
 * beneath them. A pattern is compiled into tokens and a text is folded into one code point per
 * character, and the matcher then compares the two. Both sides have to be folded alike, or a
 * literal in the pattern would miss its counterpart in the text. Positions are zero-based and
 * count characters.
 */
#include "tabulon/functions/wildcard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon::functions {
namespace {

// A star must be able to give way: in "abcbc" the pattern "a*c" fails if it settles for the first
// "c", as two characters would be left over. "*a*a*a*b" needs at least three a's before the final
// b, so "aab" fails.
TEST(Wildcard, EqualsWholeTextIgnoringCase) {
  struct Case { std::string_view pattern; std::string_view text; bool matches; };
  constexpr Case kCases[] = {
      {"a*", "ABC", true},
      {"a*", "a", true},
      {"a*", "ba", false},
      {"*c", "abc", true},
      {"a*c", "abcbc", true},
      {"a*c", "abcb", false},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"??", "\xC3\xA9\xC3\xA9", true},  // "?" takes one character, not one byte
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"~*", "*", true},
      {"~*", "a", false},
      {"~?", "?", true},
      {"~~", "~", true},
      {"a~", "a~", true},  // a trailing "~" is literal
      {"a~b", "ab", true},  // "~" before a plain character only makes it literal
      {"a~b", "a~b", false},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},  // ÉTÉ against été
      {"*a*a*a*b", "aaaab", true},
      {"*a*a*a*b", "aab", false},
      {"a?c*", "AxC and more", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + std::string(c.text));
    EXPECT_EQ(wildcard_equals(c.pattern, c.text), c.matches);
  }
}

// The start only limits where a match may begin; the result still counts from the beginning, so
// "?c" from 2 in "abcabc" gives 4. An empty pattern matches at the very end, 3, but not beyond it.
TEST(Wildcard, FindGivesFirstCharacterPosition) {
  struct Case { std::string_view pattern; std::string_view text; std::size_t start; std::optional<std::size_t> found; };
  const Case kCases[] = {
      {"b*", "abc", 0, 1},
      {"", "abc", 3, 3},
      {"", "abc", 4, std::nullopt},
      {"*", "abc", 3, std::nullopt},  // never just past the last character
      {"*", "abc", 1, 1},
      {"c", "ABC", 0, 2},
      {"?c", "abcabc", 2, 4},
      {"a*z", "abc", 0, std::nullopt},
      {"b?d", "abcbxd", 0, 3},
      {"x", "\xC3\xA9\xC3\xA9x", 0, 2},  // positions count characters
      {"~*", "a*b", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + std::string(c.text));
    EXPECT_EQ(wildcard_find(c.pattern, c.text, c.start), c.found);
  }
}

// The last argument asks for the whole text to be used up. "a?" covers "ab" and leaves "c", which
// is accepted only when it is false. No tokens at all match the beginning of any text, but not the
// whole of "abc".
TEST(Wildcard, NotWholeMatchesABeginning) {
  const auto tokens = compile_wildcard("a?");
  EXPECT_TRUE(match_wildcard_tokens(tokens, fold_for_wildcard("abc"), false));
  EXPECT_FALSE(match_wildcard_tokens(tokens, fold_for_wildcard("abc"), true));
  EXPECT_TRUE(match_wildcard_tokens({}, fold_for_wildcard("abc"), false));
  EXPECT_FALSE(match_wildcard_tokens({}, fold_for_wildcard("abc"), true));
}

// Letters are folded while compiling, and tokens that are not literals carry 0, which the
// comparison relies on. The full lowercase of İ has two code points; keeping one holds the
// positions in line with the source text.
TEST(Wildcard, CompileAndFold) {
  using K = WildcardToken::Kind;
  const std::vector<WildcardToken> expected = {
      {K::Literal, U'a'}, {K::AnyRun, 0}, {K::AnyChar, 0}, {K::Literal, U'*'}, {K::Literal, U'~'}};
  EXPECT_EQ(compile_wildcard("A*?~*~"), expected);
  // One folded character per character, also where the full lowercase form is longer.
  EXPECT_EQ(fold_for_wildcard("\xC4\xB0Z"), U"iz");  // İZ
  EXPECT_EQ(fold_for_wildcard("\xCE\xA3"), U"\u03C3");  // Σ
}

// A tilde alone counts as a wildcard, because "a~b" matches "ab" and a plain comparison would get
// that wrong.
TEST(Wildcard, HasWildcards) {
  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_TRUE(has_wildcards("?"));
  EXPECT_TRUE(has_wildcards("a~b"));
  EXPECT_FALSE(has_wildcards("plain text"));
  EXPECT_FALSE(has_wildcards(""));
}

// The matcher and find stay polynomial: these would take hours with backtracking.
TEST(Wildcard, LongTextsStayFast) {
  const std::string text(32'000, 'a');
  EXPECT_FALSE(wildcard_equals("*a*a*a*b", text));
  EXPECT_TRUE(wildcard_equals("*a*a*a*", text));
  EXPECT_EQ(wildcard_find("*a*a*a*b", text, 0), std::nullopt);
  EXPECT_EQ(wildcard_find("a*a*a*b", text, 0), std::nullopt);
  // The runs between the a's stretch to the single b at the end, so the first allowed position
  // already matches.
  EXPECT_EQ(wildcard_find("a*a*a*b", text + "b", 5), 5u);
}

}  // namespace
}  // namespace tabulon::functions
