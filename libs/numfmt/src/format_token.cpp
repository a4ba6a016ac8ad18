#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/numfmt/format_code.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {

FormatToken FormatToken::literal(std::string text) {
  FormatToken t;
  t.kind = TokenKind::Literal;
  t.text = std::move(text);
  return t;
}

FormatToken FormatToken::digit_of(char placeholder) {
  FormatToken t;
  t.kind = TokenKind::Digit;
  t.digit = placeholder;
  return t;
}

FormatToken FormatToken::simple(TokenKind kind) {
  FormatToken t;
  t.kind = kind;
  return t;
}

FormatToken FormatToken::exponent(bool upper, bool plus) {
  FormatToken t;
  t.kind = TokenKind::Exponent;
  t.upper = upper;
  t.plus = plus;
  return t;
}

FormatToken FormatToken::denominator(std::string digits) {
  FormatToken t;
  t.kind = TokenKind::Denominator;
  t.text = std::move(digits);
  return t;
}

FormatToken FormatToken::fill_of(char32_t ch) {
  FormatToken t;
  t.kind = TokenKind::Fill;
  t.fill = ch;
  return t;
}

FormatToken FormatToken::date_time(DateTimeField field, std::uint8_t count) {
  FormatToken t;
  t.kind = TokenKind::DateTime;
  t.field = field;
  t.count = count;
  return t;
}

FormatToken FormatToken::a_or_p(char a_letter, char p_letter) {
  FormatToken t = date_time(DateTimeField::AOrP, 1);
  t.text = {a_letter, p_letter};
  return t;
}

std::string token_text(const FormatToken& token) {
  switch (token.kind) {
    case TokenKind::Literal:
    case TokenKind::Denominator:
      return token.text;
    case TokenKind::Digit:
      return std::string(1, token.digit);
    case TokenKind::DecimalPoint:
      return ".";
    case TokenKind::Comma:
      return ",";
    case TokenKind::Percent:
      return "%";
    case TokenKind::FractionBar:
      return "/";
    case TokenKind::Exponent:
      return {token.upper ? 'E' : 'e', token.plus ? '+' : '-'};
    case TokenKind::Fill:
    case TokenKind::TextPlaceholder:
    case TokenKind::General:
    case TokenKind::DateTime:
      return {};
  }
  return {};
}

void push_literal(std::vector<FormatToken>& tokens, std::string_view text) {
  if (text.empty()) return;
  if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
    tokens.back().text.append(text);
    return;
  }
  tokens.push_back(FormatToken::literal(std::string(text)));
}

bool FormatCondition::matches(double x) const {
  switch (op) {
    case ConditionOp::Equal:
      return x == value;
    case ConditionOp::NotEqual:
      return x != value;
    case ConditionOp::Less:
      return x < value;
    case ConditionOp::LessEqual:
      return x <= value;
    case ConditionOp::Greater:
      return x > value;
    case ConditionOp::GreaterEqual:
      return x >= value;
  }
  return false;
}

}  // namespace tabulon::numfmt
