// Cuts formula text into tokens. Everything that depends on a character and its immediate
// neighbours is decided here; the rules are tried in a fixed order at each position.
#include "tabulon/formula/lexer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "char_class.hpp"
#include "reference_parser.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::formula {
namespace {

constexpr char32_t kEnd = 0x110000;  // past the last character; matches no rule

constexpr bool is_space(char32_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Roughly the decimal exponent of a non-zero numeral such as "0.00012e-5": negative for
// numbers below 1. Only its sign matters.
long decimal_magnitude(std::string_view numeral) {
  const auto e = numeral.find_first_of("eE");
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = numeral.substr(e + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000L);
    if (negative) exponent = -exponent;
  }
  const std::string_view mantissa = numeral.substr(0, e);
  const auto point = std::min(mantissa.find('.'), mantissa.size());
  const auto first_nonzero = mantissa.find_first_of("123456789");
  if (first_nonzero == std::string_view::npos) return -1;
  // For "0.00012e-5" the point is at 1 and the first non-zero digit at 5, so lead is -3 and the
  // result -8. For "123.4e2" lead is 3 and the result 5. Without a point, the end of the mantissa
  // stands in for it.
  const long lead = first_nonzero < point ? static_cast<long>(point - first_nonzero)
                                          : -static_cast<long>(first_nonzero - point - 1);
  return lead + exponent;
}

std::string_view remove_last_dot(std::string_view word) { return word.substr(0, word.size() - 1); }

// Rules work on character indexes into chars_, while tokens carry byte offsets into the source.
// text_ is a view, so the source must outlive the lexer. An object serves one run, which moves
// tokens_ out.
class Lexer {
 public:
  Lexer(std::string_view text, ParseOptions options)
      : text_(text),
        localized_(options == ParseOptions::Localized),
        decimal_(localized_ ? U',' : U'.'),
        column_sep_(localized_ ? U'\\' : U',') {
    chars_.reserve(text.size());
    offsets_.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
      offsets_.push_back(pos);
      chars_.push_back(core::decode_utf8(text, pos));
    }
    // The extra entry makes the end of the text a valid position. "é+1" gives the offsets 0, 2, 3
    // and 4, because é takes two bytes.
    offsets_.push_back(text.size());
  }

  ParseResult<std::vector<Token>> run() {
    tokens_.reserve(chars_.size() / 2 + 2);
    // Each successful step moves i_ forward, so the loop ends. The first error drops the tokens
    // collected so far.
    while (i_ < chars_.size()) {
      if (auto status = step(); !status) return std::unexpected(std::move(status).error());
    }
    Token eof;
    eof.kind = TokenKind::Eof;
    eof.start = eof.end = text_.size();
    tokens_.push_back(std::move(eof));
    return std::move(tokens_);
  }

 private:
  using Status = std::expected<void, ParseError>;

  // Reading past the end yields kEnd, so rules can look several characters ahead, and loops can
  // run on at(j), without bounds checks of their own.
  char32_t at(std::size_t k) const noexcept { return k < chars_.size() ? chars_[k] : kEnd; }
  std::size_t offset(std::size_t k) const noexcept { return offsets_[std::min(k, chars_.size())]; }
  std::string_view slice(std::size_t from, std::size_t to) const {
    return text_.substr(offset(from), offset(to) - offset(from));
  }
  std::unexpected<ParseError> fail(std::string message, std::size_t char_index) const {
    return std::unexpected(ParseError{std::move(message), offset(char_index)});
  }
  // The one place where i_ advances, so a rule that fails before calling it consumes nothing. The
  // returned reference holds only until the next push, which may move the vector.
  Token& push(TokenKind kind, std::size_t from, std::size_t to) {
    Token& t = tokens_.emplace_back();
    t.kind = kind;
    t.start = offset(from);
    t.end = offset(to);
    i_ = to;
    return t;
  }
  bool is_word_char(char32_t c) const noexcept {
    // A backslash belongs to words, except inside localized braces, where {1\2} uses it between
    // columns.
    if (c == '\\') return !(localized_ && brace_depth_ > 0);
    return c == '$' || c == '.' || c == '?' || c == '_' || is_unicode_alnum(c);
  }

  Status step();
  Status lex_text();
  Status lex_error_or_spill();
  Status lex_quoted_sheet();
  Status lex_struct();
  Status lex_number();
  bool lex_operator();
  void lex_word();

  std::string_view text_;
  // Must stay declared before decimal_ and column_sep_: members are initialized in declaration
  // order, and both are computed from it.
  bool localized_;
  char32_t decimal_;
  char32_t column_sep_;
  std::vector<char32_t> chars_;
  std::vector<std::size_t> offsets_;
  std::vector<Token> tokens_;
  std::size_t i_ = 0;
  int brace_depth_ = 0;
};

Lexer::Status Lexer::step() {
  const char32_t c = chars_[i_];
  if (is_space(c)) {
    std::size_t j = i_;
    while (is_space(at(j))) ++j;
    push(TokenKind::Space, i_, j);
    return {};
  }
  if (c == '"') return lex_text();
  if (c == '#') return lex_error_or_spill();
  if (c == '\'') return lex_quoted_sheet();
  // Has to come before the number and word rules, since "." is also a word character. In A1.:.B5
  // the three characters after A1 become All; in A1.:B5 the two become Leading.
  if (c == '.' && at(i_ + 1) == ':') {
    const char32_t after = at(i_ + 3);
    if (at(i_ + 2) == '.' && (after == '$' || is_ascii_alnum(after))) {
      push(TokenKind::Trim, i_, i_ + 3).trim = TrimMode::All;
    } else {
      push(TokenKind::Trim, i_, i_ + 2).trim = TrimMode::Leading;
    }
    return {};
  }
  if (c == '[') return lex_struct();
  // Digits are word characters too, so numbers are tried before words. A decimal mark starts a
  // number just when a digit follows: .5, or ,5 in localized text.
  if (is_ascii_digit(c) || (c == decimal_ && is_ascii_digit(at(i_ + 1)))) return lex_number();
  switch (c) {
    case '(': push(TokenKind::LParen, i_, i_ + 1); return {};
    case ')': push(TokenKind::RParen, i_, i_ + 1); return {};
    case '{':
      push(TokenKind::LBrace, i_, i_ + 1);
      ++brace_depth_;
      return {};
    case '}':
      push(TokenKind::RBrace, i_, i_ + 1);
      // A stray } still gives a token but can't take the depth below 0; at -1 the next { would be
      // counted as outside braces.
      if (brace_depth_ > 0) --brace_depth_;
      return {};
    default: break;
  }
  // Separators become the same token kinds in both notations: 1;2 between localized arguments and
  // 1,2 between standard ones both give a Comma. Inside braces, ; is a Semicolon in either
  // notation. A localized comma is no separator at all.
  if (brace_depth_ > 0) {
    if (c == column_sep_) return push(TokenKind::Comma, i_, i_ + 1), Status{};
    if (c == ';') return push(TokenKind::Semicolon, i_, i_ + 1), Status{};
  } else if (localized_) {
    if (c == ';') return push(TokenKind::Comma, i_, i_ + 1), Status{};
  } else {
    if (c == ',') return push(TokenKind::Comma, i_, i_ + 1), Status{};
    if (c == ';') return push(TokenKind::Semicolon, i_, i_ + 1), Status{};
  }
  if (lex_operator()) return {};
  if (is_word_char(c)) {
    lex_word();
    return {};
  }
  std::string shown;
  core::append_utf8(shown, c);
  return fail("unexpected character `" + shown + "`", i_);
}

Lexer::Status Lexer::lex_text() {
  std::string value;
  std::size_t j = i_ + 1;
  for (;;) {
    if (j >= chars_.size()) return fail("unterminated text", i_);
    if (chars_[j] == '"') {
      // A doubled quote stands for one quote and a single one ends the text, so "a""b" yields a"b.
      // The token's range includes the outer quotes, its text doesn't.
      if (at(j + 1) != '"') break;
      value += '"';
      j += 2;
      continue;
    }
    value += slice(j, j + 1);
    ++j;
  }
  push(TokenKind::Text, i_, j + 1).text = std::move(value);
  return {};
}

Lexer::Status Lexer::lex_error_or_spill() {
  // A # directly after a word is the spill operator, as in A1#. A space between them would be the
  // last token instead, so A1 #REF! is read as an error literal.
  if (!tokens_.empty() && tokens_.back().kind == TokenKind::Word && tokens_.back().end == offset(i_)) {
    push(TokenKind::Op, i_, i_ + 1).text = "#";
    return {};
  }
  const std::string_view rest = text_.substr(offset(i_));
  // Codes are tried in rising order from 0, so they must have no gaps. The match is a prefix test:
  // whatever follows the literal is left for the next step.
  for (int code = 0; code < core::CellError::kCount; ++code) {
    const core::CellError error(static_cast<core::CellError::Code>(code));
    // A circular reference is found by the calculation, never written in a formula.
    if (error == core::CellError::Circ) continue;
    const std::string_view literal = error.text();
    if (rest.size() >= literal.size() && eq_ignore_ascii_case(rest.substr(0, literal.size()), literal)) {
      // Literals are ASCII, so characters and bytes agree.
      push(TokenKind::Error, i_, i_ + literal.size()).error = error;
      return {};
    }
  }
  return fail("unknown error literal", i_);
}

Lexer::Status Lexer::lex_quoted_sheet() {
  std::string name;
  std::size_t j = i_ + 1;
  for (;;) {
    if (j >= chars_.size()) return fail("unterminated sheet name", i_);
    if (chars_[j] == '\'') {
      if (at(j + 1) != '\'') break;
      name += '\'';
      j += 2;
      continue;
    }
    name += slice(j, j + 1);
    ++j;
  }
  // The ! is part of the token, hence j + 2 below. The error points just past the closing quote,
  // where the ! was expected.
  if (at(j + 1) != '!') return fail("expected ! after sheet name", j + 1);
  Token& t = push(TokenKind::Sheet, i_, j + 2);
  // 'Jan:Mar'! names a range of sheets: text gets Jan and last gets Mar. The split is at the first
  // colon, after doubled quotes have been reduced.
  if (const auto colon = name.find(':'); colon != std::string::npos) {
    t.text = name.substr(0, colon);
    t.last = name.substr(colon + 1);
  } else {
    t.text = std::move(name);
  }
  return {};
}

Lexer::Status Lexer::lex_struct() {
  int nesting = 0;
  for (std::size_t j = i_; j < chars_.size(); ++j) {
    const char32_t c = chars_[j];
    if (c == '\'') {
      // Skipping a character keeps an escaped bracket out of the count. If the quote is the last
      // character, the loop ends and the unbalanced error is returned.
      ++j;  // the next character is literal
    } else if (c == '[') {
      ++nesting;
    } else if (c == ']' && --nesting == 0) {
      // Just the outer brackets are removed: [[#All],[Col]] gives [#All],[Col]. Quote escapes stay
      // in the text as written.
      push(TokenKind::Struct, i_, j + 1).text = std::string(slice(i_ + 1, j));
      return {};
    }
  }
  return fail("unbalanced [", i_);
}

Lexer::Status Lexer::lex_number() {
  std::size_t j = i_;
  while (is_ascii_digit(at(j))) ++j;
  if (j > i_) {
    // A digit run before ":" (or ".:"/":.") is the first part of a whole-row reference: 1:3.
    std::size_t p = j;
    // p and q merely look ahead; the token ends at j. So 1.:3 gives the word 1 and leaves .: for
    // the trim rule, while 1:3 gives a Word, a Colon and then a Number, as nothing after the 3
    // makes it a word.
    if (at(p) == '.' && at(p + 1) == ':') ++p;
    if (at(p) == ':') {
      std::size_t q = p + 1;
      if (at(q) == '.') ++q;
      if (at(q) == '$') ++q;
      if (is_ascii_digit(at(q))) {
        push(TokenKind::Word, i_, j).text = std::string(slice(i_, j));
        return {};
      }
    }
  }
  if (at(j) == decimal_) {
    ++j;
    while (is_ascii_digit(at(j))) ++j;
  }
  if (at(j) == 'e' || at(j) == 'E') {
    std::size_t k = j + 1;
    if (at(k) == '+' || at(k) == '-') ++k;
    // The exponent is taken just when it has a digit. In 1e+A1 the number is 1, and e starts a
    // word of its own.
    if (is_ascii_digit(at(k))) {
      while (is_ascii_digit(at(k))) ++k;
      j = k;
    }
  }
  const std::string_view written = slice(i_, j);
  std::string digits(written);
  // from_chars reads a point whatever the notation, so the comma is replaced in a copy; `written`
  // keeps the user's spelling for the error message.
  if (localized_) {
    for (auto& ch : digits) ch = ch == ',' ? '.' : ch;
  }
  double value = 0;
  // from_chars reports the same error for too small and too large and leaves value unchanged, so
  // the magnitude decides: 1e-400 gives -399 and becomes 0, 1e400 gives 401 and is refused.
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value too small for a double is 0; one too large would print back as 0, so it is
  // refused like any other unreadable number.
  const bool underflow = ec == std::errc::result_out_of_range && decimal_magnitude(digits) < 0;
  if (underflow) value = 0;
  if ((ec != std::errc() && !underflow) || ptr != digits.data() + digits.size() || !std::isfinite(value)) {
    return fail("bad number `" + std::string(written) + "`", i_);
  }
  push(TokenKind::Number, i_, j).number = value;
  return {};
}

// Returns false without pushing anything, so step can go on to the word rule.
bool Lexer::lex_operator() {
  const char32_t c = chars_[i_];
  switch (c) {
    case '+': case '-': case '*': case '/': case '^': case '&': case '%': case '@': case '=':
      push(TokenKind::Op, i_, i_ + 1).text = std::string(1, static_cast<char>(c));
      return true;
    case '<':
      if (at(i_ + 1) == '=' || at(i_ + 1) == '>') {
        // The right side of an assignment is evaluated first, so at(i_ + 1) still sees the
        // character after < although push then moves i_. Other pushes that assign from slice(i_,
        // ...) rely on the same order.
        push(TokenKind::Op, i_, i_ + 2).text = at(i_ + 1) == '=' ? "<=" : "<>";
      } else {
        push(TokenKind::Op, i_, i_ + 1).text = "<";
      }
      return true;
    case '>':
      if (at(i_ + 1) == '=') {
        push(TokenKind::Op, i_, i_ + 2).text = ">=";
      } else {
        push(TokenKind::Op, i_, i_ + 1).text = ">";
      }
      return true;
    case ':': {
      const char32_t after = at(i_ + 2);
      // A1:.B5 trims trailing cells. If neither $ nor a letter or digit follows the point, just
      // the colon is taken.
      if (at(i_ + 1) == '.' && (after == '$' || is_ascii_alnum(after))) {
        push(TokenKind::Trim, i_, i_ + 2).trim = TrimMode::Trailing;
      } else {
        push(TokenKind::Colon, i_, i_ + 1);
      }
      return true;
    }
    default: return false;
  }
}

void Lexer::lex_word() {
  std::size_t j = i_;
  while (j < chars_.size() && is_word_char(chars_[j])) ++j;
  const std::string_view word = slice(i_, j);
  const char32_t next = at(j);
  if (next == ':') {
    std::size_t k = j + 1;
    while (k < chars_.size() && is_word_char(chars_[k])) ++k;
    // Jan:Mar!A1 is a sheet range in one token. A1:B2 has no ! after the second word, so it falls
    // through and the colon is lexed separately.
    if (k > j + 1 && at(k) == '!') {
      Token& t = push(TokenKind::Sheet, i_, k + 1);
      t.text = std::string(word);
      t.last = std::string(slice(j + 1, k));
      return;
    }
  }
  if (next == '!') {
    push(TokenKind::Sheet, i_, j + 1).text = std::string(word);
    return;
  }
  // Tested before the boolean words, so TRUE( is a function call. The token's range covers the
  // parenthesis, its text doesn't.
  if (next == '(') {
    push(TokenKind::Func, i_, j + 1).text = std::string(word);
    return;
  }
  // TRUE followed by [ stays a Word, so it can be the name in front of a structured reference.
  if (next != '[' && (eq_ignore_ascii_case(word, "TRUE") || eq_ignore_ascii_case(word, "FALSE"))) {
    push(TokenKind::Bool, i_, j).boolean = eq_ignore_ascii_case(word, "TRUE");
    return;
  }
  // The point was read as part of the word, so it is given back by ending the token at j - 1. A
  // word whose remainder lacks the shape of a reference keeps its point.
  if (next == ':' && word.size() > 1 && word.back() == '.' && has_reference_part_shape(remove_last_dot(word))) {
    // A1.:B5 - the "." starts the trim operator, lexed next.
    push(TokenKind::Word, i_, j - 1).text = std::string(remove_last_dot(word));
    return;
  }
  push(TokenKind::Word, i_, j).text = std::string(word);
}

}  // namespace

ParseResult<std::vector<Token>> formula_lex(std::string_view text, ParseOptions options) {
  return Lexer(text, options).run();
}

}  // namespace tabulon::formula
