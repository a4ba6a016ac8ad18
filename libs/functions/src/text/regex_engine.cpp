// Compiling and running patterns on PCRE2 under fixed limits, iterating matches and
// expanding replacement texts. Iteration and "$" expansion are ours, not the engine's, so
// the stepping after empty matches and the group-reference rules are exactly as specified.
#include "regex_engine.hpp"

#include <algorithm>

#include "tabulon/core/unicode.hpp"

namespace tabulon::functions::regex {
namespace {

constexpr std::size_t kMaxPatternBytes = 32'767;
constexpr std::uint32_t kMaxNesting = 100;
constexpr std::size_t kMaxCompiledBytes = 4 * 1024 * 1024;
// About 30 ms of backtracking on current hardware before a match gives up.
constexpr std::uint32_t kMatchLimit = 1'000'000;
// Enough backtracking frames for a repeated group across a full 32,767-character text.
constexpr std::uint32_t kHeapLimitKib = 32 * 1024;

constexpr std::uint32_t kCompileOptions =
    PCRE2_UTF | PCRE2_UCP               // Unicode characters, classes and case folding
    | PCRE2_DOLLAR_ENDONLY              // "$" is the very end unless (?m) is on
    | PCRE2_NEVER_BACKSLASH_C;          // no matching of half characters
// Subjects are made valid UTF-8 before matching (valid_utf8), and every start offset is a
// character boundary, so the engine's own check, which rescans the whole subject on each
// call and would make iterating over a long text quadratic, is skipped.
constexpr std::uint32_t kMatchOptions = PCRE2_NO_UTF_CHECK;

int count_callout(pcre2_callout_enumerate_block*, void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

}  // namespace

ArgResult<CompiledRegex> CompiledRegex::compile(std::string_view pattern, bool ignore_case) {
  if (pattern.size() > kMaxPatternBytes || !is_supported_syntax(pattern)) {
    return std::unexpected(CellError::Value);
  }
  std::unique_ptr<pcre2_compile_context, void (*)(pcre2_compile_context*)> context(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (!context) return std::unexpected(CellError::Value);
  pcre2_set_parens_nest_limit(context.get(), kMaxNesting);
  pcre2_set_max_pattern_length(context.get(), kMaxPatternBytes);
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  CompiledRegex re;
  re.code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               kCompileOptions | (ignore_case ? PCRE2_CASELESS : 0u), &error, &offset,
                               context.get()));
  if (!re.code_) return std::unexpected(CellError::Value);
  // Second line of defence behind the syntax check.
  std::size_t size = 0;
  std::uint32_t backrefs = 0;
  std::uint32_t captures = 0;
  int callouts = 0;
  pcre2_pattern_info(re.code_.get(), PCRE2_INFO_SIZE, &size);
  pcre2_pattern_info(re.code_.get(), PCRE2_INFO_BACKREFMAX, &backrefs);
  pcre2_pattern_info(re.code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  pcre2_callout_enumerate(re.code_.get(), count_callout, &callouts);
  if (size > kMaxCompiledBytes || backrefs > 0 || callouts > 0) return std::unexpected(CellError::Value);
  re.groups_ = captures;
  re.match_context_.reset(pcre2_match_context_create(nullptr));
  re.match_data_.reset(pcre2_match_data_create_from_pattern(re.code_.get(), nullptr));
  if (!re.match_context_ || !re.match_data_) return std::unexpected(CellError::Value);
  pcre2_set_match_limit(re.match_context_.get(), kMatchLimit);
  pcre2_set_depth_limit(re.match_context_.get(), kMatchLimit);
  pcre2_set_heap_limit(re.match_context_.get(), kHeapLimitKib);
  return re;
}

std::optional<std::size_t> CompiledRegex::group_number(std::string_view name) const {
  // PCRE2 wants a terminated name; names are short, and a name with a NUL is never valid.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(name);
  const int number = pcre2_substring_number_from_name(code_.get(),
                                                      reinterpret_cast<PCRE2_SPTR>(terminated.c_str()));
  if (number < 0) return std::nullopt;
  return static_cast<std::size_t>(number);
}

ArgResult<bool> CompiledRegex::find_at(std::string_view text, std::size_t from, std::vector<Span>& out) {
  const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                             kMatchOptions, match_data_.get(), match_context_.get());
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return std::unexpected(CellError::Value);  // a limit, or anything else untoward
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data_.get());
  out.assign(groups_ + 1, Span{});
  // rc is one more than the highest group set; groups above it took no part.
  const auto set = std::min<std::size_t>(static_cast<std::size_t>(rc), groups_ + 1);
  for (std::size_t g = 0; g < set; ++g) {
    if (ovector[2 * g] == PCRE2_UNSET) continue;
    out[g] = Span{ovector[2 * g], ovector[2 * g + 1]};
  }
  return true;
}

ArgResult<bool> CompiledRegex::test(std::string_view text) {
  std::vector<Span> groups;
  return find_at(text, 0, groups);
}

ArgResult<MatchList> CompiledRegex::find_all(std::string_view text, std::size_t limit) {
  MatchList matches(groups_);
  std::vector<Span> groups;
  std::size_t pos = 0;
  std::size_t last_end = std::string_view::npos;
  while (pos <= text.size() && matches.size() < limit) {
    TB_TRY(const bool found, find_at(text, pos, groups));
    if (!found) break;
    const Span whole = groups[0];
    const bool is_empty = whole.start == whole.end;
    if (is_empty) {
      // Move on one character; an empty match right where the last one ended is skipped.
      pos = whole.end;
      if (pos < text.size()) {
        core::decode_utf8(text, pos);
      } else {
        pos = text.size() + 1;
      }
      if (whole.end == last_end) continue;
    } else {
      pos = whole.end;
    }
    last_end = whole.end;
    matches.push(groups);
  }
  return matches;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) core::append_utf8(out, core::decode_utf8(text, pos));
  return out;
}

std::string rewrite_replacement(std::string_view replacement) {
  std::string out;
  out.reserve(replacement.size() + 8);
  for (std::size_t i = 0; i < replacement.size();) {
    const auto is_digit = [&](std::size_t k) {
      return k < replacement.size() && replacement[k] >= '0' && replacement[k] <= '9';
    };
    if (replacement[i] != '$' || !is_digit(i + 1)) {
      out.push_back(replacement[i++]);
      continue;
    }
    std::size_t end = i + 1;
    while (is_digit(end)) ++end;
    out.append("${").append(replacement.substr(i + 1, end - i - 1)).push_back('}');
    i = end;
  }
  return out;
}

namespace {

bool is_name_char(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The group a reference names: all digits is a number, anything else a group name.
std::optional<std::size_t> resolve_group(std::string_view ref, const CompiledRegex& re) {
  if (ref.empty()) return std::nullopt;
  if (std::all_of(ref.begin(), ref.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::size_t number = 0;
    for (const char c : ref) {
      number = number * 10 + static_cast<std::size_t>(c - '0');
      if (number > re.group_count()) return std::nullopt;
    }
    return number;
  }
  return re.group_number(ref);
}

}  // namespace

void append_expansion(std::string& out, std::string_view rewritten, const CompiledRegex& re,
                      const MatchList& matches, std::size_t k, std::string_view text) {
  const auto append_group = [&](std::string_view ref) {
    const auto group = resolve_group(ref, re);
    if (!group) return;
    const Span span = matches.group(k, *group);
    if (span.is_set()) out.append(text.substr(span.start, span.end - span.start));
  };
  for (std::size_t i = 0; i < rewritten.size();) {
    if (rewritten[i] != '$' || i + 1 >= rewritten.size()) {
      out.push_back(rewritten[i++]);
      continue;
    }
    const char next = rewritten[i + 1];
    if (next == '$') {
      out.push_back('$');
      i += 2;
    } else if (next == '{') {
      const std::size_t close = rewritten.find('}', i + 2);
      const std::string_view ref =
          close == std::string_view::npos ? std::string_view() : rewritten.substr(i + 2, close - i - 2);
      if (close == std::string_view::npos || ref.empty() ||
          !std::all_of(ref.begin(), ref.end(), is_name_char)) {
        out.push_back(rewritten[i++]);  // not a reference: the "$" stays
        continue;
      }
      append_group(ref);
      i = close + 1;
    } else if (is_name_char(next)) {
      std::size_t end = i + 1;
      while (end < rewritten.size() && is_name_char(rewritten[end])) ++end;
      append_group(rewritten.substr(i + 1, end - i - 1));
      i = end;
    } else {
      out.push_back(rewritten[i++]);
    }
  }
}

}  // namespace tabulon::functions::regex
