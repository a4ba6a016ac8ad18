// Regular expressions for the REGEX* worksheet functions, on PCRE2. Patterns come from
// workbooks, so they are untrusted: only the finite-automaton subset of the syntax is
// accepted (no back-references, look-around, recursion, atomic groups, possessive
// quantifiers, callouts or verbs), nesting is capped, and every match runs under match and
// heap limits, so a hostile pattern costs bounded time and memory and gives #VALUE!.
//
//   TB_TRY(CompiledRegex re, CompiledRegex::compile("(\\d+)-(\\d+)", false));
//   TB_TRY(MatchList all, re.find_all(text, kMaxMatches));          // "10-20 30-40": two
//   append_expansion(out, rewrite_replacement("$2/$1"), re, all, 0, text);   // "20/10"
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::regex {

/// A byte range of the subject; `start` is npos for a group that took no part in a match.
struct Span {
  std::size_t start = std::string_view::npos;
  std::size_t end = std::string_view::npos;

  [[nodiscard]] bool is_set() const noexcept { return start != std::string_view::npos; }
};

/// Successive matches, each with its groups 0..n (group 0 is the whole match).
class MatchList {
 public:
  explicit MatchList(std::size_t groups) : stride_(groups + 1) {}

  [[nodiscard]] std::size_t size() const noexcept { return spans_.size() / stride_; }
  [[nodiscard]] bool empty() const noexcept { return spans_.empty(); }
  /// Number of capture groups of the pattern (not counting group 0).
  [[nodiscard]] std::size_t group_count() const noexcept { return stride_ - 1; }
  /// Group g of match k; unset when the group took no part.
  [[nodiscard]] Span group(std::size_t k, std::size_t g) const noexcept { return spans_[k * stride_ + g]; }

  void push(std::span<const Span> groups) { spans_.insert(spans_.end(), groups.begin(), groups.end()); }

 private:
  std::size_t stride_;
  std::vector<Span> spans_;
};

/// Most matches one call collects.
inline constexpr std::size_t kMaxMatches = 1'000'000;

/// One pattern compiled for one call; movable, not copyable.
class CompiledRegex {
 public:
  /// #VALUE! for a pattern over 32,767 bytes, one outside the accepted syntax, one that does
  /// not compile or one whose compiled form is beyond the size limit.
  [[nodiscard]] static ArgResult<CompiledRegex> compile(std::string_view pattern, bool ignore_case);

  /// Number of capture groups.
  [[nodiscard]] std::size_t group_count() const noexcept { return groups_; }
  /// The number of a named group; nothing when no group has that name.
  [[nodiscard]] std::optional<std::size_t> group_number(std::string_view name) const;

  // Subjects must be valid UTF-8 (see valid_utf8).

  /// Whether the pattern matches anywhere (an empty match counts); #VALUE! at a limit.
  [[nodiscard]] ArgResult<bool> test(std::string_view text);
  /// Up to `limit` successive matches from the left. After an empty match the search moves
  /// on one character, and an empty match where the previous match ended is not reported.
  /// #VALUE! when a match exceeds the match or heap limit.
  [[nodiscard]] ArgResult<MatchList> find_all(std::string_view text, std::size_t limit);

 private:
  struct Free {
    void operator()(pcre2_code* p) const noexcept { pcre2_code_free(p); }
    void operator()(pcre2_match_context* p) const noexcept { pcre2_match_context_free(p); }
    void operator()(pcre2_match_data* p) const noexcept { pcre2_match_data_free(p); }
  };

  CompiledRegex() = default;
  // Fills `out` with the groups of the leftmost match at or after byte `from`; false when
  // there is none.
  [[nodiscard]] ArgResult<bool> find_at(std::string_view text, std::size_t from, std::vector<Span>& out);

  std::unique_ptr<pcre2_code, Free> code_;
  std::unique_ptr<pcre2_match_context, Free> match_context_;
  std::unique_ptr<pcre2_match_data, Free> match_data_;  // scratch for one match at a time
  std::size_t groups_ = 0;
};

/// Whether a pattern stays inside the accepted syntax: classes, anchors, escapes, greedy
/// and lazy repetition, alternation, capturing, non-capturing and named groups, and the
/// inline flags i, m, s, U and x. Decided on the text alone, before compiling.
[[nodiscard]] bool is_supported_syntax(std::string_view pattern) noexcept;

/// The text with every invalid UTF-8 byte replaced by U+FFFD, as every text function
/// reads such bytes; a valid text comes back unchanged.
[[nodiscard]] std::string valid_utf8(std::string_view text);

/// The replacement text with every "$" followed by digits turned into "${digits}", so "$1x"
/// means group 1 and then "x".
[[nodiscard]] std::string rewrite_replacement(std::string_view replacement);

/// A rewritten replacement expanded for match k: "${n}", "${name}", "$name" (longest run of
/// ASCII letters, digits and "_"; all digits is a number) give the group's text, "$$" gives
/// "$", any other "$" stays; an unknown or unset group gives nothing.
void append_expansion(std::string& out, std::string_view rewritten, const CompiledRegex& re,
                      const MatchList& matches, std::size_t k, std::string_view text);

}  // namespace tabulon::functions::regex
