/*
 * Checks text matching with wildcards, replacement with and without regard to case, and filters
 * that drop list entries. A star stands for any run of characters, a question mark for exactly
 * one, and a tilde makes the next wildcard literal. The non-ASCII samples make sure that work is
 * done on whole characters and not on bytes.
 */
#include "helpers/text_match.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine {
namespace {

TEST(TextMatch, WildcardTable) {
  // The pattern must cover the whole text. For "abcbc" and "a*bc" the star has to take "bc" and
  // not stop at the first match. A question mark covers "ż" although it is two bytes long, and a
  // tilde at the very end is ignored.
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case kCases[] = {
      {"", "*", true},        {"", "**", true},         {"", "?", false},        {"abc", "*c", true},
      {"abcbc", "a*bc", true}, {"abcd", "a*bc", false},  {"abc", "abc~", true},   {"a*b", "a~*b", true},
      {"axb", "a~*b", false},  {"a~b", "a~~b", true},    {"abc", "a?c", true},    {"ac", "a?c", false},
      {"żółw", "?ółw", true},  {"żółw", "ż*", true},     {"x*", "x~*", true},     {"aaab", "*a?b", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(text_wildcard_match(c.text, c.pattern), c.match);
  }
}

TEST(TextMatch, FindTestFoldsCaseAndPlacesWildcards) {
  // Without whole_cell a match anywhere counts, as if a star stood at each end of the pattern.
  // That explains "x?~": the final tilde makes the added star literal, so "xy*" matches and "xy"
  // does not. An empty pattern matches any text in that mode.
  struct Case {
    const char* text;
    const char* pattern;
    bool match_case;
    bool whole_cell;
    bool match;
  };
  const Case kCases[] = {
      {"Total", "TOT", false, false, true},   {"Total", "TOT", true, false, false},
      {"Total", "total", false, true, true},  {"Totals", "total", false, true, false},
      {"abc", "a?c", false, true, true},      {"abc", "a*", false, true, true},
      {"bca", "a*", false, true, false},      {"xabcx", "a?c", false, false, true},
      {"a~b", "a~b", false, false, true},     {"a*b", "a~*b", false, true, true},
      {"axb", "a~*b", false, true, false},    {"xy*", "x?~", false, false, true},
      {"xy", "x?~", false, false, false},     {"anything", "", false, false, true},
      {"ÄPFEL", "äpfel", false, true, true},  {"ÄPFEL", "äpfel", true, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(find_text_match(c.text, c.pattern, c.match_case, c.whole_cell), c.match);
  }
}

TEST(TextMatch, ReplacementIgnoringCaseKeepsWholeCharacters) {
  EXPECT_EQ(replace_case_insensitive("Cat catalog CAT", "cat", "dog"), "dog dogalog dog");
  // Matches are taken from left to right without overlap: the first two letters become "b" and the
  // last "a" is left over.
  EXPECT_EQ(replace_case_insensitive("aaa", "aa", "b"), "ba");
  // Lower-casing "İ" turns two bytes into three, so positions found in the lowered text do not fit
  // the original and must be mapped back.
  EXPECT_EQ(replace_case_insensitive("İstanbul CAT", "cat", "dog"), "İstanbul dog");
  // "İ" lower-cases to "i" and a combining dot: an "i" alone is not a whole character of it.
  EXPECT_EQ(replace_case_insensitive("İi", "i", "x"), "İx");
  // The Kelvin sign lower-cases to a one-byte "k": the text around it must survive whole.
  EXPECT_EQ(replace_case_insensitive("\u212Aé\u212A", "k", "x"), "xéx");
  EXPECT_EQ(replace_case_insensitive("ÄÖÜ äöü", "öü", "-"), "Ä- ä-");
  // An empty search text matches nothing, so there is no endless loop and no insertion between
  // letters.
  EXPECT_EQ(replace_case_insensitive("abc", "", "x"), "abc");
  // The replacement contains the search text, but inserted text is not searched again.
  EXPECT_EQ(replace_exact("a.a.a", ".", ".."), "a..a..a");
  EXPECT_EQ(replace_exact("Cat cat", "cat", "dog"), "Cat dog");
}

TEST(TextMatch, RetainFilters) {
  std::vector<std::string> items = {"Apple", "pear", "APPLE"};
  // Case is ignored, so one entry removes both "Apple" and "APPLE".
  retain_items_not_in_list_ci(items, {"apple"});
  EXPECT_EQ(items, std::vector<std::string>{"pear"});
  retain_items_not_in_list_ci(items, {});
  EXPECT_EQ(items, std::vector<std::string>{"pear"});
  std::vector<std::string> refs = {"A1", "a1", "A1"};
  // This filter compares exactly: both "A1" entries go and "a1" stays.
  retain_strings_not_equal(refs, "A1");
  EXPECT_EQ(refs, std::vector<std::string>{"a1"});
}

}  // namespace
}  // namespace tabulon::engine
