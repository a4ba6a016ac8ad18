// Wildcard matching. The matcher remembers only the last "*" it passed and never recurses:
// when a later literal fails, that "*" swallows one more character and matching resumes
// after it. Each retry moves the remembered text position forward by one, so a match costs
// at most (tokens + 1) x (text + 1) steps, whatever the pattern.
#include "tabulon/functions/wildcard.hpp"

#include <algorithm>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions {
namespace {

using TokenKind = WildcardToken::Kind;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The matcher over any text that can be read by character position: the folded
// characters of a text, or the bytes of an ASCII text lowercased on the fly.
template <class CharAt>
bool match_tokens(std::span<const WildcardToken> tokens, std::size_t length, CharAt char_at,
                  bool whole) noexcept {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star_p = kNone;  // position of the last "*" passed
  std::size_t star_t = 0;      // text position that "*" has swallowed up to
  for (;;) {
    if (p < tokens.size()) {
      const WildcardToken& token = tokens[p];
      if (token.kind == TokenKind::AnyRun) {
        star_p = p++;
        star_t = t;
        continue;
      }
      if (t < length && (token.kind == TokenKind::AnyChar || token.ch == char_at(t))) {
        ++p;
        ++t;
        continue;
      }
    } else if (!whole || t == length) {
      return true;
    }
    if (star_p == kNone || star_t >= length) return false;
    t = ++star_t;
    p = star_p + 1;
  }
}

// Below 0x80 a code point is one byte, folded by the one ASCII rule.
char32_t ascii_fold(char32_t c) noexcept {
  return static_cast<unsigned char>(core::ascii_lower(static_cast<char>(c)));
}

}  // namespace

char32_t fold_wildcard_char(char32_t code_point) {
  if (code_point < 0x80) return ascii_fold(code_point);
  if (code_point < 0xC0) return code_point;
  std::string one;
  core::append_utf8(one, code_point);
  const std::string lowered = core::lower_for_ordering(one);
  if (lowered.empty()) return code_point;
  std::size_t pos = 0;
  return core::decode_utf8(lowered, pos);
}

std::u32string fold_for_wildcard(std::string_view text) {
  std::u32string folded;
  folded.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      folded.push_back(ascii_fold(byte));
      ++pos;
      continue;
    }
    folded.push_back(fold_wildcard_char(core::decode_utf8(text, pos)));
  }
  return folded;
}

std::vector<WildcardToken> compile_wildcard(std::string_view pattern) {
  std::vector<WildcardToken> tokens;
  tokens.reserve(pattern.size());
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const char32_t cp = core::decode_utf8(pattern, pos);
    if (cp == U'*') {
      tokens.push_back({TokenKind::AnyRun, 0});
    } else if (cp == U'?') {
      tokens.push_back({TokenKind::AnyChar, 0});
    } else if (cp == U'~' && pos < pattern.size()) {
      tokens.push_back({TokenKind::Literal, fold_wildcard_char(core::decode_utf8(pattern, pos))});
    } else {
      tokens.push_back({TokenKind::Literal, fold_wildcard_char(cp)});
    }
  }
  return tokens;
}

bool match_wildcard_tokens(std::span<const WildcardToken> tokens, std::u32string_view folded,
                           bool whole) noexcept {
  return match_tokens(tokens, folded.size(), [folded](std::size_t t) { return folded[t]; }, whole);
}

bool wildcard_equals(std::string_view pattern, std::string_view text) {
  return WildcardPattern(pattern).matches(text);
}

std::optional<std::size_t> wildcard_find(std::string_view pattern, std::string_view text,
                                         std::size_t start) {
  return WildcardPattern(pattern).find(fold_for_wildcard(text), start);
}

bool has_wildcards(std::string_view text) noexcept {
  // Without a "~" nothing is escaped, so any "*" or "?" is a wildcard token.
  return text.find_first_of("*?~") != std::string_view::npos;
}

bool WildcardPattern::matches(std::string_view text) const {
  if (core::is_ascii(text)) {
    return match_tokens(
        tokens_, text.size(),
        [text](std::size_t t) { return ascii_fold(static_cast<unsigned char>(text[t])); }, true);
  }
  return match_wildcard_tokens(tokens_, fold_for_wildcard(text), true);
}

// Trying every start position with the matcher would cost text x text x tokens for
// "a*b*c" over a long text. The tokens before the first "*" (the head) are fixed-width, so
// each start checks them directly. What follows (the tail) begins with "*", and a tail that
// matches from text position k also matches from every earlier position; so the first
// start whose head fits decides the answer with one run of the matcher.
std::optional<std::size_t> WildcardPattern::find(std::u32string_view folded,
                                                 std::size_t start) const noexcept {
  const std::size_t length = folded.size();
  if (tokens_.empty()) {
    if (start <= length) return start;
    return std::nullopt;
  }
  const auto first_run = std::find_if(tokens_.begin(), tokens_.end(),
                                      [](const WildcardToken& t) { return t.kind == TokenKind::AnyRun; });
  const auto head = std::span<const WildcardToken>(tokens_.begin(), first_run);
  const auto tail = std::span<const WildcardToken>(first_run, tokens_.end());
  for (std::size_t i = start; i < length; ++i) {
    if (head.size() > length - i) return std::nullopt;  // later starts leave even less text
    bool head_fits = true;
    for (std::size_t k = 0; k < head.size() && head_fits; ++k) {
      head_fits = head[k].kind == TokenKind::AnyChar || head[k].ch == folded[i + k];
    }
    if (!head_fits) continue;
    if (tail.empty()) return i;
    if (match_wildcard_tokens(tail, folded.substr(i + head.size()), false)) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tabulon::functions
