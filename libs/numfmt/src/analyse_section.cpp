#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/numfmt/format_code.hpp"

namespace tabulon::numfmt {
namespace {

bool any_of_kind(const std::vector<FormatToken>& tokens, TokenKind kind) {
  return std::any_of(tokens.begin(), tokens.end(), [kind](const FormatToken& t) { return t.kind == kind; });
}

// Rebuilds a token list keeping the kinds `keep` accepts and demoting the rest to literal
// text; literals are merged on the way.
template <class Keep>
std::vector<FormatToken> demote_others(std::vector<FormatToken>& tokens, Keep keep) {
  std::vector<FormatToken> out;
  out.reserve(tokens.size());
  for (auto& t : tokens) {
    if (t.kind == TokenKind::Literal) {
      push_literal(out, t.text);
    } else if (keep(t.kind)) {
      out.push_back(std::move(t));
    } else {
      push_literal(out, token_text(t));
    }
  }
  return out;
}

bool is_hour(const FormatToken& t) {
  return t.field == DateTimeField::Hour || t.field == DateTimeField::ElapsedHours;
}
bool is_second(const FormatToken& t) {
  return t.field == DateTimeField::Second || t.field == DateTimeField::ElapsedSeconds;
}

// "mm" next to hours or seconds means minutes; only date/time tokens count as neighbours.
void resolve_minutes(std::vector<FormatToken>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    FormatToken& t = tokens[i];
    if (t.kind != TokenKind::DateTime || t.field != DateTimeField::Month || t.count > 2) continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      if (tokens[j].kind != TokenKind::DateTime) continue;
      minute = is_hour(tokens[j]);
      break;
    }
    for (std::size_t j = i + 1; !minute && j < tokens.size(); ++j) {
      if (tokens[j].kind != TokenKind::DateTime) continue;
      minute = is_second(tokens[j]);
      break;
    }
    if (minute) t.field = DateTimeField::Minute;
  }
}

// ".000" after seconds becomes one FractionalSecond token of three places.
void merge_fractional_seconds(std::vector<FormatToken>& tokens) {
  std::vector<FormatToken> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::size_t zeros = 0;
    if (tokens[i].kind == TokenKind::DecimalPoint) {
      while (i + 1 + zeros < tokens.size() && tokens[i + 1 + zeros].kind == TokenKind::Digit &&
             tokens[i + 1 + zeros].digit == '0') {
        ++zeros;
      }
    }
    if (zeros == 0) {
      out.push_back(std::move(tokens[i]));
      continue;
    }
    out.push_back(FormatToken::date_time(DateTimeField::FractionalSecond,
                                         static_cast<std::uint8_t>(std::min<std::size_t>(zeros, 255))));
    i += zeros;
  }
  tokens = std::move(out);
}

void analyse_date_time(FormatSection& s) {
  resolve_minutes(s.tokens);
  merge_fractional_seconds(s.tokens);
  s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::DateTime || k == TokenKind::Fill; });
}

// Number sections: decides which points, commas, exponents and bars are real.
void analyse_number(FormatSection& s) {
  auto& tokens = s.tokens;
  const std::size_t n = tokens.size();

  // Pass 1: look-ahead facts.
  std::vector<bool> digit_follows(n, false);
  bool next_is_digit = false;
  for (std::size_t i = n; i-- > 0;) {
    digit_follows[i] = next_is_digit;
    if (tokens[i].kind != TokenKind::Comma) next_is_digit = tokens[i].kind == TokenKind::Digit;
  }
  std::size_t first_digit = n;
  std::size_t last_exponent = n;
  bool exponent_after_first_digit = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind == TokenKind::Digit && first_digit == n) first_digit = i;
    if (tokens[i].kind == TokenKind::Exponent) {
      last_exponent = i;
      if (first_digit < i) exponent_after_first_digit = true;
    }
  }
  const bool no_exponent = last_exponent == n;

  // Pass 2: accept or demote, left to right.
  bool seen_digit = false, seen_point = false, seen_exponent = false, seen_bar = false;
  bool last_bar_accepted = false;
  std::vector<FormatToken> out;
  out.reserve(n);
  auto demote = [&out](const FormatToken& t) { push_literal(out, token_text(t)); };
  for (std::size_t i = 0; i < n; ++i) {
    FormatToken& t = tokens[i];
    const bool bar_before = last_bar_accepted;
    last_bar_accepted = false;
    switch (t.kind) {
      case TokenKind::Digit:
        seen_digit = true;
        out.push_back(std::move(t));
        break;
      case TokenKind::Percent:
        ++s.percent_count;
        out.push_back(std::move(t));
        break;
      case TokenKind::Literal:
        push_literal(out, t.text);
        break;
      case TokenKind::DecimalPoint:
        if (seen_point || seen_exponent) {
          demote(t);
        } else {
          seen_point = true;
          out.push_back(std::move(t));
        }
        break;
      case TokenKind::Exponent:
        if (seen_digit && !seen_exponent) {
          s.has_exponent = seen_exponent = true;
          out.push_back(std::move(t));
        } else {
          demote(t);
        }
        break;
      case TokenKind::Comma:
        if (!seen_point && !seen_exponent && seen_digit && digit_follows[i]) {
          s.thousands = true;
        } else if (seen_digit && exponent_after_first_digit) {
          // dropped
        } else if (seen_digit && !digit_follows[i]) {
          ++s.scale_commas;
        } else {
          demote(t);
        }
        break;
      case TokenKind::FractionBar: {
        bool has_denominator = i + 1 < n && tokens[i + 1].kind == TokenKind::Denominator;
        for (std::size_t j = i + 1; !has_denominator && j < n; ++j) {
          if (tokens[j].kind == TokenKind::Literal) continue;
          has_denominator = tokens[j].kind == TokenKind::Digit;
          break;
        }
        const bool accept = !seen_exponent && !seen_bar && has_denominator && seen_digit &&
                            !seen_point && (no_exponent || i >= last_exponent);
        if (!accept) {
          demote(t);
          break;
        }
        s.has_fraction = true;
        seen_exponent = false;
        seen_bar = seen_digit = true;
        seen_point = false;
        last_bar_accepted = true;
        out.push_back(std::move(t));
        break;
      }
      case TokenKind::Denominator:
        if (bar_before) {
          out.push_back(std::move(t));
        } else {
          demote(t);
        }
        break;
      default:  // Fill, TextPlaceholder
        out.push_back(std::move(t));
        break;
    }
  }

  // Pass 3: a fraction has no decimal point.
  if (s.has_fraction) {
    std::vector<FormatToken> merged;
    merged.reserve(out.size());
    for (auto& t : out) {
      if (t.kind == TokenKind::DecimalPoint || t.kind == TokenKind::Literal) {
        push_literal(merged, token_text(t));
      } else {
        merged.push_back(std::move(t));
      }
    }
    out = std::move(merged);
  }
  tokens = std::move(out);
}

}  // namespace

FormatSection analyse_section(TokenizedSection tokenized) {
  FormatSection s;
  s.tokens = std::move(tokenized.tokens);
  s.condition = tokenized.condition;
  s.color = tokenized.color;
  s.has_currency = tokenized.currency;
  s.has_text = any_of_kind(s.tokens, TokenKind::TextPlaceholder);
  s.has_fill = any_of_kind(s.tokens, TokenKind::Fill);
  const bool has_digit = any_of_kind(s.tokens, TokenKind::Digit);

  if (any_of_kind(s.tokens, TokenKind::DateTime)) {
    s.kind = SectionKind::DateTime;
    analyse_date_time(s);
  } else if (any_of_kind(s.tokens, TokenKind::General)) {
    s.kind = SectionKind::General;
    s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::General || k == TokenKind::Fill; });
  } else if (has_digit || !s.has_text) {
    s.kind = SectionKind::Number;
    s.has_digits = has_digit;
    analyse_number(s);
  } else {
    s.kind = SectionKind::Text;
    s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::TextPlaceholder || k == TokenKind::Fill; });
  }
  return s;
}

}  // namespace tabulon::numfmt
