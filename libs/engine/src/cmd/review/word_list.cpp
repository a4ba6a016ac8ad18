#include "cmd/review/word_list.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::review {
namespace {

constexpr std::array<std::string_view, 3> kSystemWordLists = {
    "/usr/share/dict/words", "/usr/share/dict/american-english", "/usr/share/dict/british-english"};

// Endings whose stem (at least 3 characters), or stem plus "e", makes a word accepted.
constexpr std::array<std::string_view, 8> kEndings = {"s", "es", "ed", "ing", "ly", "er", "ers", "'s"};
constexpr std::size_t kMinStem = 3;

bool is_word_char(char32_t c) {
  if (c == U'\'') return true;
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  return c >= 0xAA && core::is_alphabetic(c);
}

// The code point that ends just before byte `pos`, or 0 at the start.
char32_t code_point_before(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t start = pos - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return core::decode_utf8(text, start);
}

bool is_upper_ascii(char c) { return c >= 'A' && c <= 'Z'; }

bool accepted(std::string_view written, const WordList& words, std::span<const std::string> user_words) {
  const std::string word = core::ascii_lower(written);
  if (words.contains(word)) return true;
  for (const std::string& entry : user_words) {
    if (core::eq_ignore_ascii_case(entry, written)) return true;
  }
  for (const std::string_view ending : kEndings) {
    if (!word.ends_with(ending) || word.size() - ending.size() < kMinStem) continue;
    const std::string stem = word.substr(0, word.size() - ending.size());
    if (words.contains(stem) || words.contains(stem + "e")) return true;
  }
  return word.ends_with("ies") && words.contains(word.substr(0, word.size() - 3) + "y");
}

}  // namespace

WordList WordList::from_text(std::string_view text) {
  WordList list;
  std::size_t lines = 0;
  std::size_t pos = 0;
  while (pos < text.size() && lines < kMaxWordListLines) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    list.sorted_.push_back(core::to_lower(core::trim_white_space(line)));
    ++lines;
    pos = end + 1;
  }
  std::ranges::sort(list.sorted_);
  list.sorted_.erase(std::unique(list.sorted_.begin(), list.sorted_.end()), list.sorted_.end());
  list.set_.reserve(list.sorted_.size());
  for (const std::string& word : list.sorted_) list.set_.insert(word);
  return list;
}

std::vector<std::string> WordList::starting_with(std::string_view prefix, std::string_view except,
                                                 std::size_t limit) const {
  std::vector<std::string> out;
  auto it = std::ranges::lower_bound(sorted_, prefix, {}, [](const std::string& w) { return std::string_view(w); });
  for (; it != sorted_.end() && out.size() < limit && it->starts_with(prefix); ++it) {
    if (*it != except) out.push_back(*it);
  }
  return out;
}

const WordList& system_word_list() {
  static WordList list;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const std::string_view path : kSystemWordLists) {
      std::ifstream in{std::string(path), std::ios::binary};
      if (!in) continue;
      std::ostringstream text;
      text << in.rdbuf();
      if (in.bad()) continue;
      list = WordList::from_text(text.view());
      return;
    }
  });
  return list;
}

std::vector<MisspeltWord> find_misspelt_words(std::string_view text, const WordList& words,
                                              std::span<const std::string> user_words) {
  std::vector<MisspeltWord> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Find the next run of letters and apostrophes.
    std::size_t start = pos;
    std::size_t chars = 0;
    std::size_t end = pos;
    bool in_word = false;
    while (pos < text.size()) {
      const std::size_t at = pos;
      const char32_t c = core::decode_utf8(text, pos);
      if (is_word_char(c)) {
        if (!in_word) start = at;
        in_word = true;
        end = pos;
      } else if (in_word) {
        break;
      }
    }
    if (!in_word) break;
    std::string_view word = text.substr(start, end - start);
    while (word.starts_with('\'')) word.remove_prefix(1);
    while (word.ends_with('\'')) word.remove_suffix(1);
    chars = core::utf8_length(word);
    if (chars < 2 || !core::is_ascii(word)) continue;
    if (std::ranges::all_of(word, is_upper_ascii)) continue;
    if (accepted(word, words, user_words)) continue;
    out.push_back({std::string(word), suggest_spellings(word, words)});
  }
  return out;
}

std::vector<std::string> keep_dictionary_words(std::vector<std::string> candidates, const WordList& words) {
  std::vector<std::string> kept;
  for (std::string& candidate : candidates) {
    if (words.contains(candidate)) kept.push_back(std::move(candidate));
  }
  return kept;
}

std::vector<std::string> suggest_spellings(std::string_view written, const WordList& words) {
  const std::string word = core::to_lower(written);
  const std::size_t n = core::utf8_length(word);
  if (n > kMaxSuggestedWordLength || !core::is_ascii(word) || word.empty()) return {};
  // The edits, most likely slip first: two letters typed the wrong way round, one letter
  // mistyped, one left out, one too many. Six words cut from one sorted list would offer
  // whatever sorts first ("eh" and "meh" for "teh") and leave out "the".
  std::array<std::vector<std::string>, 4> by_edit;
  auto& [swapped, replaced, inserted, deleted] = by_edit;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < n && word[i] != word[i + 1]) {
      std::string s = word;
      std::swap(s[i], s[i + 1]);
      swapped.push_back(std::move(s));
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      if (letter == word[i]) continue;
      std::string s = word;
      s[i] = letter;
      replaced.push_back(std::move(s));
    }
    if (n > 1) {
      std::string s = word;
      s.erase(i, 1);
      deleted.push_back(std::move(s));
    }
  }
  for (std::size_t i = 0; i <= n; ++i) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      std::string s = word;
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), letter);
      inserted.push_back(std::move(s));
    }
  }
  std::vector<std::string> found;
  for (std::vector<std::string>& candidates : by_edit) {
    std::vector<std::string> kept = keep_dictionary_words(std::move(candidates), words);
    // Within one kind of edit, words that keep the first letter first: it is the letter least
    // often mistyped.
    std::ranges::sort(kept, [&](const std::string& a, const std::string& b) {
      const bool a_moves = a.front() != word.front(), b_moves = b.front() != word.front();
      return a_moves != b_moves ? b_moves : a < b;
    });
    for (std::string& s : kept)
      if (found.size() < kMaxSuggestions && std::ranges::find(found, s) == found.end()) found.push_back(std::move(s));
  }
  if (!written.empty() && is_upper_ascii(written.front())) {
    for (std::string& s : found) s.front() = core::ascii_upper(s.front());
  }
  return found;
}

std::vector<std::string> related_words(std::string_view given, const WordList& words) {
  const std::string word = core::to_lower(given);
  if (word.size() < 3) return {};
  const std::size_t n = core::utf8_length(word);
  const std::size_t stem_chars = std::max<std::size_t>(n >= 2 ? n - 2 : 0, 3);
  std::size_t stem_end = 0;
  for (std::size_t i = 0; i < stem_chars && stem_end < word.size(); ++i) (void)core::decode_utf8(word, stem_end);
  return words.starting_with(std::string_view(word).substr(0, stem_end), word, kMaxRelatedWords);
}

std::size_t find_whole_word(std::string_view text, std::string_view word, std::size_t from) {
  if (word.empty()) return std::string_view::npos;
  for (std::size_t at = text.find(word, from); at != std::string_view::npos; at = text.find(word, at + 1)) {
    std::size_t after = at + word.size();
    const bool starts = !is_word_char(code_point_before(text, at));
    const bool ends = after >= text.size() || !is_word_char(core::decode_utf8(text, after));
    if (starts && ends) return at;
  }
  return std::string_view::npos;
}

}  // namespace tabulon::engine::review
