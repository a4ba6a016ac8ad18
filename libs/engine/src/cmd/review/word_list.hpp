// The spelling word list and the checks over it: which words of a text are misspelt, what
// to suggest for them, and which listed words are related to a word.
//
//   WordList words = WordList::from_text("cat\nwalk\n");
//   auto issues = find_misspelt_words("Teh cat walked", words, {});   // one issue: Teh
//   auto related = related_words("walking", words);                    // words beginning "walki"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tabulon::engine::review {

/// Lines read from a word list at most.
inline constexpr std::size_t kMaxWordListLines = 2'000'000;
/// Suggestions offered for one word at most.
inline constexpr std::size_t kMaxSuggestions = 6;
/// Longest word, in characters, that gets suggestions.
inline constexpr std::size_t kMaxSuggestedWordLength = 64;
/// Related words listed at most.
inline constexpr std::size_t kMaxRelatedWords = 20;

/// A set of lower-case words, looked up by hash and searched by prefix. Not copyable: the
/// hash set views the sorted list's texts.
class WordList {
 public:
  WordList() = default;
  WordList(WordList&&) noexcept = default;
  WordList& operator=(WordList&&) noexcept = default;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;

  /// One word per line ("\r\n" too), at most kMaxWordListLines lines, each trimmed of white
  /// space and lower-cased; an empty line is the empty word.
  [[nodiscard]] static WordList from_text(std::string_view text);
  [[nodiscard]] bool contains(std::string_view word) const { return set_.contains(word); }
  [[nodiscard]] bool empty() const noexcept { return sorted_.empty(); }
  /// The listed words beginning with `prefix`, other than `except`, in byte order, at most `limit`.
  [[nodiscard]] std::vector<std::string> starting_with(std::string_view prefix, std::string_view except,
                                                       std::size_t limit) const;

 private:
  std::vector<std::string> sorted_;  ///< ascending, no duplicates
  std::unordered_set<std::string_view> set_;
};

/// The system's word list: the first readable of /usr/share/dict/words, american-english and
/// british-english, read once per process; empty when none can be read.
[[nodiscard]] const WordList& system_word_list();

/// A word reported as misspelt, as written (end apostrophes removed), with its suggestions.
struct MisspeltWord {
  std::string word;
  std::vector<std::string> suggestions;
};

/// The misspelt words of a text, in order. Acronyms, one-letter words and words with letters
/// outside ASCII are never reported; a word is accepted when listed, in the user's words
/// (ASCII case ignored), or as a listed stem with a common ending.
[[nodiscard]] std::vector<MisspeltWord> find_misspelt_words(std::string_view text, const WordList& words,
                                                          std::span<const std::string> user_words);
/// The candidates the list holds, compared byte for byte, in their order (repeats stay).
[[nodiscard]] std::vector<std::string> keep_dictionary_words(std::vector<std::string> candidates,
                                                             const WordList& words);
/// Listed words one edit away from the word (letters a to z only), at most kMaxSuggestions,
/// best first: swapped neighbours, then one letter replaced, one inserted, one deleted; within
/// each, words keeping the first letter first, then byte order. Capitalised when the word is.
[[nodiscard]] std::vector<std::string> suggest_spellings(std::string_view word, const WordList& words);
/// Listed words sharing the word's stem (its first max(n - 2, 3) characters), at most kMaxRelatedWords.
[[nodiscard]] std::vector<std::string> related_words(std::string_view word, const WordList& words);

/// Where the first whole word equal to `word` (case-sensitive) begins in `text`, or npos.
/// Whole: the characters around it are not letters or apostrophes.
[[nodiscard]] std::size_t find_whole_word(std::string_view text, std::string_view word, std::size_t from = 0);

}  // namespace tabulon::engine::review
