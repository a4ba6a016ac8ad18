#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/format_code.hpp"
#include "text_util.hpp"

namespace tabulon::numfmt {
namespace {

// Bytes of the UTF-8 character at `pos` (1 for a stray byte).
std::size_t utf8_char_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  core::decode_utf8(text, end);
  return end - pos;
}

constexpr std::array<char32_t, 11> kCurrencySymbols = {
    U'$', U'\u00A2', U'\u00A3', U'\u00A5', U'\u0E3F', U'\u20A9',
    U'\u20AA', U'\u20AB', U'\u20AC', U'\u20B9', U'\u20BD'};

bool has_currency_symbol(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = core::decode_utf8(text, pos);
    if (std::find(kCurrencySymbols.begin(), kCurrencySymbols.end(), cp) != kCurrencySymbols.end()) {
      return true;
    }
  }
  return false;
}

bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view lower_word) {
  if (text.size() - pos < lower_word.size()) return false;
  for (std::size_t k = 0; k < lower_word.size(); ++k) {
    if (detail::ascii_lower(text[pos + k]) != lower_word[k]) return false;
  }
  return true;
}

std::optional<DateTimeField> date_letter_field(char lower) {
  switch (lower) {
    case 'd': return DateTimeField::Day;
    case 'h': return DateTimeField::Hour;
    case 'm': return DateTimeField::Month;
    case 's': return DateTimeField::Second;
    case 'y': return DateTimeField::Year;
    default: return std::nullopt;
  }
}

std::uint8_t capped_count(std::size_t n) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

std::optional<FormatColor> color_by_name(std::string_view lower) {
  using Name = FormatColor::Name;
  struct Entry { std::string_view name; Name color; };
  static constexpr Entry kColors[] = {
      {"black", Name::Black},     {"blue", Name::Blue}, {"cyan", Name::Cyan},
      {"green", Name::Green},     {"magenta", Name::Magenta}, {"red", Name::Red},
      {"white", Name::White},     {"yellow", Name::Yellow}};
  for (const auto& entry : kColors) {
    if (entry.name == lower) return FormatColor{entry.color, 0};
  }
  return std::nullopt;
}

// "[color 10]": 1 to 56, optional '+', nothing that overflows a byte.
std::optional<FormatColor> indexed_color(std::string_view lower) {
  if (!lower.starts_with("color")) return std::nullopt;
  std::string_view rest = core::trim_white_space(lower.substr(5));
  if (rest.starts_with('+')) rest.remove_prefix(1);
  std::uint8_t n = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  if (n < 1 || n > 56) return std::nullopt;
  return FormatColor::indexed(n);
}

// Reads "<=100", ">-1.5e3"...; nothing unless the number is finite and fills the rest.
std::optional<FormatCondition> read_condition(std::string_view lower) {
  FormatCondition cond;
  std::size_t op_len = 1;
  if (lower.starts_with("<=")) {
    cond.op = ConditionOp::LessEqual, op_len = 2;
  } else if (lower.starts_with(">=")) {
    cond.op = ConditionOp::GreaterEqual, op_len = 2;
  } else if (lower.starts_with("<>")) {
    cond.op = ConditionOp::NotEqual, op_len = 2;
  } else if (lower[0] == '<') {
    cond.op = ConditionOp::Less;
  } else if (lower[0] == '>') {
    cond.op = ConditionOp::Greater;
  } else {
    cond.op = ConditionOp::Equal;
  }
  auto value = detail::read_decimal(core::trim_white_space(lower.substr(op_len)));
  if (!value) return std::nullopt;
  cond.value = *value;
  return cond;
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view section)
      : text_(section), last_close_(section.rfind(']')) {}

  TokenizedSection run() {
    while (pos_ < text_.size()) step();
    return std::move(out_);
  }

 private:
  void literal(std::string_view text) {
    if (has_currency_symbol(text)) out_.currency = true;
    push_literal(out_.tokens, text);
  }
  void token(FormatToken t) { out_.tokens.push_back(std::move(t)); }
  // The character after position `pos_` (for escapes); empty at the end.
  std::string_view next_char() const {
    if (pos_ + 1 >= text_.size()) return {};
    return text_.substr(pos_ + 1, utf8_char_length(text_, pos_ + 1));
  }

  void step();
  void quoted();
  void fraction_bar();
  void bracket();
  void date_run(char lower);

  std::string_view text_;
  std::size_t last_close_;
  std::size_t pos_ = 0;
  TokenizedSection out_;
};

void Tokenizer::step() {
  const char ch = text_[pos_];
  const char lower = detail::ascii_lower(ch);
  const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  switch (ch) {
    case '"': return quoted();
    case '#': case '0': case '?':
      token(FormatToken::digit_of(ch));
      ++pos_;
      return;
    case '.': token(FormatToken::simple(TokenKind::DecimalPoint)); ++pos_; return;
    case ',': token(FormatToken::simple(TokenKind::Comma)); ++pos_; return;
    case '%': token(FormatToken::simple(TokenKind::Percent)); ++pos_; return;
    case '@': token(FormatToken::simple(TokenKind::TextPlaceholder)); ++pos_; return;
    case '/': return fraction_bar();
    case '[':
      if (last_close_ != std::string_view::npos && last_close_ > pos_) return bracket();
      literal("[");
      ++pos_;
      return;
    case '*': case '_': case '\\': {
      const std::string_view next = next_char();
      if (!next.empty()) {
        if (ch == '*') {
          std::size_t at = 0;
          token(FormatToken::fill_of(core::decode_utf8(next, at)));
        } else {
          literal(ch == '_' ? std::string_view(" ") : next);
        }
      }
      pos_ += 1 + next.size();
      return;
    }
    default:
      break;
  }
  if (lower == 'e' && (after == '+' || after == '-')) {
    token(FormatToken::exponent(ch == 'E', after == '+'));
    pos_ += 2;
  } else if (starts_with_ci(text_, pos_, "am/pm")) {
    token(FormatToken::date_time(DateTimeField::AmPm, 1));
    pos_ += 5;
  } else if (starts_with_ci(text_, pos_, "a/p")) {
    token(FormatToken::a_or_p(ch, text_[pos_ + 2]));
    pos_ += 3;
  } else if (starts_with_ci(text_, pos_, "general")) {
    token(FormatToken::simple(TokenKind::General));
    pos_ += 7;
  } else if (date_letter_field(lower) || lower == 'e') {
    date_run(lower);
  } else {
    const std::size_t len = utf8_char_length(text_, pos_);
    literal(text_.substr(pos_, len));
    pos_ += len;
  }
}

void Tokenizer::quoted() {
  const std::size_t close = text_.find('"', pos_ + 1);
  const std::size_t end = close == std::string_view::npos ? text_.size() : close;
  literal(text_.substr(pos_ + 1, end - pos_ - 1));
  pos_ = close == std::string_view::npos ? text_.size() : close + 1;
}

void Tokenizer::fraction_bar() {
  token(FormatToken::simple(TokenKind::FractionBar));
  ++pos_;
  if (pos_ >= text_.size() || text_[pos_] < '1' || text_[pos_] > '9') return;
  std::size_t end = pos_;
  while (end < text_.size() && detail::is_ascii_digit(text_[end])) ++end;
  token(FormatToken::denominator(std::string(text_.substr(pos_, end - pos_))));
  pos_ = end;
}

void Tokenizer::date_run(char lower) {
  std::size_t end = pos_;
  while (end < text_.size() && detail::ascii_lower(text_[end]) == lower) ++end;
  const std::size_t run = end - pos_;
  pos_ = end;
  if (lower == 'e') {
    token(FormatToken::date_time(DateTimeField::Year, 4));
    return;
  }
  token(FormatToken::date_time(*date_letter_field(lower), capped_count(run)));
}

void Tokenizer::bracket() {
  const std::size_t close = text_.find(']', pos_);
  const std::string_view content = text_.substr(pos_ + 1, close - pos_ - 1);
  pos_ = close + 1;
  const std::string lower = core::ascii_lower(core::trim_white_space(content));
  if (auto color = color_by_name(lower)) {
    out_.color = color;
    return;
  }
  if (auto color = indexed_color(lower)) {
    out_.color = color;
    return;
  }
  if (!lower.empty() && (lower[0] == '=' || lower[0] == '<' || lower[0] == '>')) {
    if (auto cond = read_condition(lower)) out_.condition = cond;
    return;
  }
  if (content.starts_with('$')) {
    const std::string_view symbol = content.substr(1, content.find('-') - 1);
    if (!symbol.empty()) {
      out_.currency = true;
      push_literal(out_.tokens, symbol);
    }
    return;
  }
  if (!lower.empty() && (lower[0] == 'h' || lower[0] == 'm' || lower[0] == 's') &&
      lower.find_first_not_of(lower[0]) == std::string::npos) {
    const DateTimeField field = lower[0] == 'h'   ? DateTimeField::ElapsedHours
                                : lower[0] == 'm' ? DateTimeField::ElapsedMinutes
                                                  : DateTimeField::ElapsedSeconds;
    token(FormatToken::date_time(field, capped_count(lower.size())));
  }
  // Anything else (locale codes and the like) is ignored.
}

}  // namespace

TokenizedSection tokenize_section(std::string_view section) { return Tokenizer(section).run(); }

}  // namespace tabulon::numfmt
