// The syntax gate in front of the engine. The engine accepts far more than the finite-
// automaton syntax offered to workbooks; this scanner walks a pattern the way the engine's
// parser does (escapes, \Q...\E, classes with POSIX names, group scopes of the x flag and
// its comments) and refuses every construct outside that syntax. When unsure it refuses.
#include <string_view>
#include <vector>

#include "regex_engine.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions::regex {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view p) : p_(p) { extended_.push_back(false); }

  bool run() {
    while (i_ < p_.size()) {
      if (extended()) skip_ignored();
      if (i_ >= p_.size()) break;
      const char c = p_[i_++];
      switch (c) {
        case '\\':
          if (!escape()) return false;
          break;
        case '[':
          if (!char_class()) return false;
          break;
        case '(':
          if (!open_group()) return false;
          break;
        case ')':
          if (extended_.size() > 1) extended_.pop_back();
          break;
        case '*':
        case '+':
        case '?':
          if (!after_quantifier()) return false;
          break;
        case '{':
          if (counted_quantifier() && !after_quantifier()) return false;
          break;
        default:
          break;
      }
    }
    return true;
  }

 private:
  [[nodiscard]] bool extended() const { return extended_.back(); }
  [[nodiscard]] char peek(std::size_t ahead = 0) const {
    return i_ + ahead < p_.size() ? p_[i_ + ahead] : '\0';
  }

  // White space and "#" comments that the x flag makes the engine skip.
  void skip_ignored() {
    while (i_ < p_.size()) {
      std::size_t next = i_;
      const char32_t cp = core::decode_utf8(p_, next);
      if (cp == U'#') {
        const std::size_t newline = p_.find('\n', i_);
        i_ = newline == std::string_view::npos ? p_.size() : newline + 1;
      } else if (is_pattern_white_space(cp)) {
        i_ = next;
      } else {
        return;
      }
    }
  }

  static bool is_pattern_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0x200E || cp == 0x200F ||
           cp == 0x2028 || cp == 0x2029;
  }

  // After "*", "+", "?" or "{n,m}": a lazy "?" is fine, a possessive "+" is refused.
  bool after_quantifier() {
    if (peek() == '?') {
      ++i_;
    }
    if (extended()) skip_ignored();
    return peek() != '+';
  }

  // At a "{" just read: a counted repetition "{n}", "{n,}" or "{n,m}" is consumed; anything
  // else is a literal brace.
  bool counted_quantifier() {
    std::size_t k = i_;
    const auto digits = [&] {
      const std::size_t from = k;
      while (k < p_.size() && p_[k] >= '0' && p_[k] <= '9') ++k;
      return k > from;
    };
    if (!digits()) return false;
    if (k < p_.size() && p_[k] == ',') {
      ++k;
      digits();
    }
    if (k >= p_.size() || p_[k] != '}') return false;
    i_ = k + 1;
    return true;
  }

  // After a "\": refuses back-references, subroutine calls, \K, \G and \C; skips the
  // braces of \x{..}, \o{..}, \N{..}, \p{..} and \P{..}; quoting runs to \E.
  bool escape() {
    if (i_ >= p_.size()) return true;  // a trailing "\" does not compile
    const char c = p_[i_++];
    switch (c) {
      case 'Q': {
        const std::size_t end = p_.find("\\E", i_);
        i_ = end == std::string_view::npos ? p_.size() : end + 2;
        return true;
      }
      case 'g': case 'k': case 'K': case 'G': case 'C':
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        return false;
      case 'c':
        if (i_ < p_.size()) ++i_;  // \cX: X is taken as it is
        return true;
      case 'x': case 'o': case 'N': case 'p': case 'P':
        if (peek() == '{') {
          const std::size_t close = p_.find('}', i_);
          i_ = close == std::string_view::npos ? p_.size() : close + 1;
        }
        return true;
      default:
        return true;
    }
  }

  // After a "[": to the closing "]", which is literal when it comes first.
  bool char_class() {
    if (peek() == '^') ++i_;
    if (peek() == ']') ++i_;
    while (i_ < p_.size()) {
      const char c = p_[i_++];
      if (c == ']') return true;
      if (c == '\\') {
        if (peek() == 'Q') {
          const std::size_t end = p_.find("\\E", i_);
          i_ = end == std::string_view::npos ? p_.size() : end + 2;
        } else if (!escape()) {
          return false;
        }
      } else if (c == '[' && (peek() == ':' || peek() == '.' || peek() == '=')) {
        skip_posix_name();
      }
    }
    return true;  // unterminated: the engine refuses it
  }

  // At "[:" (or "[." / "[=") inside a class: the engine's rule for where the name ends.
  void skip_posix_name() {
    const char terminator = p_[i_];
    for (std::size_t k = i_ + 1; k < p_.size(); ++k) {
      if (p_[k] == '\\' && k + 1 < p_.size() && (p_[k + 1] == ']' || p_[k + 1] == '\\')) {
        ++k;
      } else if ((p_[k] == '[' && k + 1 < p_.size() && p_[k + 1] == terminator) || p_[k] == ']') {
        return;  // not a name: the "[" was literal
      } else if (p_[k] == terminator && k + 1 < p_.size() && p_[k + 1] == ']') {
        i_ = k + 2;
        return;
      }
    }
  }

  // After a "(": plain and named groups, "(?:", and inline flags are all that is accepted.
  bool open_group() {
    if (peek() == '*') return false;  // verbs, alpha assertions, start-of-pattern options
    if (peek() != '?') {
      extended_.push_back(extended());
      return true;
    }
    ++i_;
    const char c = peek();
    if (c == ':') {
      ++i_;
      extended_.push_back(extended());
      return true;
    }
    if (c == '<' || c == '\'' || (c == 'P' && peek(1) == '<')) {
      i_ += c == 'P' ? 2 : 1;
      const char close = c == '\'' ? '\'' : '>';
      if (!skip_name(close)) return false;  // also "(?<=" and "(?<!"
      extended_.push_back(extended());
      return true;
    }
    return inline_flags();
  }

  bool skip_name(char close) {
    const std::size_t from = i_;
    while (i_ < p_.size() && is_word_byte(p_[i_])) ++i_;
    if (i_ == from || peek() != close) return false;
    ++i_;
    return true;
  }

  static bool is_word_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }

  // "(?flags)" or "(?flags:"; flags from i, m, s, U, x, with "-" before those turned off.
  bool inline_flags() {
    bool x = extended();
    bool turning_off = false;
    while (i_ < p_.size()) {
      const char c = p_[i_++];
      switch (c) {
        case 'i': case 'm': case 's': case 'U':
          break;
        case 'x':
          x = !turning_off;
          break;
        case '-':
          if (turning_off) return false;
          turning_off = true;
          break;
        case ')':
          extended_.back() = x;
          return true;
        case ':':
          extended_.push_back(x);
          return true;
        default:
          return false;  // look-around, atomic, recursion, conditionals, callouts, ...
      }
    }
    return false;
  }

  std::string_view p_;
  std::size_t i_ = 0;
  std::vector<bool> extended_;  // the x flag of each open group scope
};

}  // namespace

bool is_supported_syntax(std::string_view pattern) noexcept {
  try {
    return Scanner(pattern).run();
  } catch (...) {
    return false;  // only allocation can throw here
  }
}

}  // namespace tabulon::functions::regex
