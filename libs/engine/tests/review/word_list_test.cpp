// Spelling over a small word list of the test's own, so that the cases do not depend on the
// words the system's list holds.
#include "cmd/review/word_list.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine::review {
namespace {

const WordList& words() {
  static const WordList list = WordList::from_text(
      "cat\r\nwalk\nmake\npony\nad\n  Tea \nten\nthe\ntee\ntech\neh\nfeh\nrock'n'roll\nquoted\nabc\ndef\n"
      "walking\nwalkie\nwalkies\nwalkover\n");
  return list;
}

std::vector<std::string> misspelt(std::string_view text, std::span<const std::string> user = {}) {
  std::vector<std::string> out;
  for (const MisspeltWord& w : find_misspelt_words(text, words(), user)) out.push_back(w.word);
  return out;
}

TEST(FindMisspeltWords, SkipsAndStems) {
  struct Case {
    std::string_view text;
    std::vector<std::string> reported;
  };
  const Case kCases[] = {
      {"Teh cat", {"Teh"}},
      {"NASA I a", {}},                        // acronyms and one-letter words
      {"café cafés", {}},                      // letters outside ASCII
      {"rock'n'roll 'quoted'", {}},            // inner apostrophes belong to the word
      {"abc123def", {}},                       // digits separate words
      {"walked making ponies Walks", {}},      // stems, stem plus e, -ies to -y
      {"ads", {"ads"}},                        // the stem ad is too short
      {"don\xE2\x80\x99t", {"don"}},           // the typographic apostrophe separates
      {"TEA's zzz zzz", {"zzz", "zzz"}},       // not all capitals; every occurrence reported
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(misspelt(c.text), c.reported);
  }
  const std::vector<std::string> user = {"Qwerty"};
  EXPECT_TRUE(misspelt("qwerty QWERTY qwertys", user) == std::vector<std::string>{"qwertys"});
}

TEST(SuggestSpellings, OneEditAwayBestFirstAtMostSixCapitalised) {
  using List = std::vector<std::string>;
  // Swapped letters first, then a letter replaced (keeping the first letter before changing
  // it), inserted, deleted: seven listed words, "eh" the one left out.
  EXPECT_EQ(suggest_spellings("Teh", words()), (List{"The", "Tea", "Tee", "Ten", "Feh", "Tech"}));
  EXPECT_EQ(suggest_spellings("hte", words()).front(), "the");
  EXPECT_EQ(suggest_spellings("wlak", words()), (List{"walk"}));
  EXPECT_TRUE(suggest_spellings(std::string(65, 'a'), words()).empty());
  // A one-letter word is not offered the empty word a blank line lists.
  EXPECT_EQ(suggest_spellings("A", WordList::from_text("\nat\n")), (List{"At"}));
}

TEST(KeepDictionaryWords, KeepsListedCandidatesInOrder) {
  using List = std::vector<std::string>;
  EXPECT_EQ(keep_dictionary_words({"xyz", "walk", "cat", "walk"}, words()), (List{"walk", "cat", "walk"}));
  // Exact bytes: a variant in another letter case is dropped.
  EXPECT_EQ(keep_dictionary_words({"Cat", "CAT", "ten"}, words()), (List{"ten"}));
  EXPECT_EQ(keep_dictionary_words({"cat"}, WordList::from_text("")), (List{}));
}

TEST(RelatedWords, SharesTheStem) {
  EXPECT_EQ(related_words("Walking", words()), (std::vector<std::string>{"walkie", "walkies"}));
  EXPECT_EQ(related_words("walk", words()),
            (std::vector<std::string>{"walkie", "walkies", "walking", "walkover"}));
  EXPECT_TRUE(related_words("ox", words()).empty());
  EXPECT_TRUE(related_words("walking", WordList{}).empty());
}

TEST(FindWholeWord, NeedsBoundariesOnBothSides) {
  EXPECT_EQ(find_whole_word("teh tehx teh", "teh", 1), 9u);
  EXPECT_EQ(find_whole_word("=teh", "teh"), 1u);
  EXPECT_EQ(find_whole_word("it'teh", "teh"), std::string_view::npos);
  EXPECT_EQ(find_whole_word("cat", ""), std::string_view::npos);
}

}  // namespace
}  // namespace tabulon::engine::review
