/*
 * Turns the raw tokens of one section into the form the renderers read: it settles what ambiguous
 * tokens mean, sets the section's flags and kind, and makes literal text of tokens that have no
 * role in that kind. The kind is picked first and decides which pass runs: the date passes, a
 * plain demotion for General and Text, or a left-to-right number scan that carries state from
 * token to token. That scan relies on facts gathered beforehand, because the meaning of a comma or
 * a bar depends on what follows it.
 */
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
  // Kept tokens are moved out of the input, so the caller must replace its list with the result,
  // as each caller here does.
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

// Callers check for a DateTime token first, since the field means nothing on other kinds; the same
// holds for is_second.
bool is_hour(const FormatToken& t) {
  return t.field == DateTimeField::Hour || t.field == DateTimeField::ElapsedHours;
}
bool is_second(const FormatToken& t) {
  return t.field == DateTimeField::Second || t.field == DateTimeField::ElapsedSeconds;
}

// "mm" after hours or seconds, or before seconds, means minutes; only date/time tokens count
// as neighbours.
void resolve_minutes(std::vector<FormatToken>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    FormatToken& t = tokens[i];
    // Runs of three or more letters are month names and stay so. "h:mm" and "mm:ss" turn into
    // minutes, while in "yyyy-mm-dd" the neighbours are a year and a day, so the month stays.
    if (t.kind != TokenKind::DateTime || t.field != DateTimeField::Month || t.count > 2) continue;
    bool minute = false;
    // The nearest date or time token decides alone: in "h AM/PM mm" the marker stands between, so
    // the hour no longer counts and only seconds right after could make this minutes.
    for (std::size_t j = i; j-- > 0;) {
      if (tokens[j].kind != TokenKind::DateTime) continue;
      minute = is_hour(tokens[j]) || is_second(tokens[j]);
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

// A plain hour, minute or second after its elapsed form counts elapsed too: "[s] ss" shows the
// total seconds twice. (A plain "m" there is read as minutes, not as the month.)
void continue_elapsed(std::vector<FormatToken>& tokens) {
  // The flags are set as the scan passes an elapsed form, so a plain field before it keeps its
  // clock meaning: in "ss [s]" the first token stays Second.
  bool hours = false, minutes = false, seconds = false;
  for (FormatToken& t : tokens) {
    if (t.kind != TokenKind::DateTime) continue;
    switch (t.field) {
      case DateTimeField::ElapsedHours: hours = true; break;
      case DateTimeField::ElapsedMinutes: minutes = true; break;
      case DateTimeField::ElapsedSeconds: seconds = true; break;
      case DateTimeField::Hour:
        if (hours) t.field = DateTimeField::ElapsedHours;
        break;
      case DateTimeField::Minute:
        if (minutes) t.field = DateTimeField::ElapsedMinutes;
        break;
      // "[m] mm" arrives here still as a Month, because resolve_minutes looks for hours and
      // seconds, not for elapsed minutes.
      case DateTimeField::Month:
        if (minutes && t.count <= 2) t.field = DateTimeField::ElapsedMinutes;
        break;
      case DateTimeField::Second:
        if (seconds) t.field = DateTimeField::ElapsedSeconds;
        break;
      default: break;
    }
  }
}

// ".000" after seconds becomes one FractionalSecond token of three places.
void merge_fractional_seconds(std::vector<FormatToken>& tokens) {
  std::vector<FormatToken> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::size_t zeros = 0;
    // The run needs '0' placeholders directly after the point; '#' or '?' ends it, so ".0#" gives
    // a count of 1 and leaves the '#' as a token of its own.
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
    // Skips the merged zeros; the loop's own increment steps past the point.
    i += zeros;
  }
  tokens = std::move(out);
}

// The order matters at the end: merging comes before has_digits is read, so the zeros of "ss.00"
// don't count as digits, and demotion comes last because it turns the points and digits that
// merging looks for into text.
void analyse_date_time(FormatSection& s) {
  resolve_minutes(s.tokens);
  continue_elapsed(s.tokens);
  merge_fractional_seconds(s.tokens);
  s.has_digits = any_of_kind(s.tokens, TokenKind::Digit);
  s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::DateTime || k == TokenKind::Fill; });
}

// Facts about what lies ahead of each token of a Number section.
struct LookAhead {
  std::vector<bool> digit_follows;  // the next non-comma token is a Digit
  std::size_t last_exponent;        // tokens.size() when there is none
  bool exponent_after_first_digit = false;
};

LookAhead look_ahead(const std::vector<FormatToken>& tokens) {
  const std::size_t n = tokens.size();
  LookAhead facts{std::vector<bool>(n, false), n};
  bool next_is_digit = false;
  for (std::size_t i = n; i-- > 0;) {
    // Stored before the update, so the fact covers only what lies after token i. Commas leave it
    // unchanged: both commas of "0,,0" see the digit.
    facts.digit_follows[i] = next_is_digit;
    if (tokens[i].kind != TokenKind::Comma) next_is_digit = tokens[i].kind == TokenKind::Digit;
  }
  std::size_t first_digit = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind == TokenKind::Digit && first_digit == n) first_digit = i;
    if (tokens[i].kind == TokenKind::Exponent) {
      facts.last_exponent = i;
      if (first_digit < i) facts.exponent_after_first_digit = true;
    }
  }
  return facts;
}

// A bar can only be a fraction bar when a denominator (fixed, or digits after literals)
// follows it.
bool denominator_follows(const std::vector<FormatToken>& tokens, std::size_t bar) {
  if (bar + 1 < tokens.size() && tokens[bar + 1].kind == TokenKind::Denominator) return true;
  // Literals are skipped, so "?/ ?" passes; the first other token must be a digit placeholder, and
  // reaching the end means no denominator.
  for (std::size_t j = bar + 1; j < tokens.size(); ++j) {
    if (tokens[j].kind != TokenKind::Literal) return tokens[j].kind == TokenKind::Digit;
  }
  return false;
}

// Number sections: decides which points, commas, exponents and bars are real; the rest
// become literal text.
class NumberAnalysis {
 public:
  // The look-ahead facts are indexed by position in the original list, which keeps its size until
  // run() swaps in the result.
  explicit NumberAnalysis(FormatSection& s) : s_(s), facts_(look_ahead(s.tokens)) {}

  void run() {
    auto& tokens = s_.tokens;
    out_.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Read and cleared before each step, so only the token right after an accepted bar sees it.
      const bool after_bar = bar_accepted_;
      bar_accepted_ = false;
      step(i, after_bar);
    }
    // Must wait for the end of the scan: a bar is refused once a point is seen, so the points
    // dropped here are those after the bar, as in "?/?.0".
    if (s_.has_fraction) drop_points();
    tokens = std::move(out_);
  }

 private:
  void keep(std::size_t i) { out_.push_back(std::move(s_.tokens[i])); }
  void demote(std::size_t i) { push_literal(out_, token_text(s_.tokens[i])); }

  void step(std::size_t i, bool after_bar) {
    switch (s_.tokens[i].kind) {
      case TokenKind::Digit:
        seen_digit_ = true;
        return keep(i);
      case TokenKind::Percent:
        ++s_.percent_count;
        return keep(i);
      case TokenKind::Literal:
        return demote(i);  // merges with a literal before it
      case TokenKind::DecimalPoint:
        // Only the first point counts: the second one in "0.0.0" becomes text.
        if (seen_point_ || seen_exponent_) return demote(i);
        seen_point_ = true;
        return keep(i);
      case TokenKind::Exponent:
        if (!seen_digit_ || seen_exponent_) return demote(i);
        s_.has_exponent = seen_exponent_ = true;
        return keep(i);
      case TokenKind::Comma:
        return comma(i);
      case TokenKind::FractionBar:
        return bar(i);
      case TokenKind::Denominator:
        return after_bar ? keep(i) : demote(i);
      default:  // Fill, TextPlaceholder
        return keep(i);
    }
  }

  // Commas that take effect leave no token behind. "#,##0" sets thousands; "0,," adds 2 to
  // scale_commas; the comma in ",0" or "0.0,0" is shown as text. Only the next non-comma token is
  // looked at, so a comma before a literal scales even if digits come later.
  void comma(std::size_t i) {
    const bool digit_follows = facts_.digit_follows[i];
    if (!seen_point_ && !seen_exponent_ && seen_digit_ && digit_follows) {
      s_.thousands = true;
    } else if (seen_digit_ && facts_.exponent_after_first_digit) {
      // dropped: commas do nothing in scientific forms
    } else if (seen_digit_ && !digit_follows) {
      ++s_.scale_commas;
    } else {
      demote(i);
    }
  }

  // Accepts at most one bar, with a digit before it and neither a point nor a real exponent. An
  // exponent further on also refuses it, so has_fraction and has_exponent are never both set.
  void bar(std::size_t i) {
    const bool no_exponent = facts_.last_exponent == s_.tokens.size();
    const bool accept = !seen_exponent_ && !seen_bar_ && denominator_follows(s_.tokens, i) && seen_digit_ &&
                        !seen_point_ && (no_exponent || i >= facts_.last_exponent);
    if (!accept) return demote(i);
    s_.has_fraction = true;
    seen_exponent_ = false;
    seen_bar_ = seen_digit_ = true;
    seen_point_ = false;
    bar_accepted_ = true;
    keep(i);
  }

  // A fraction has no decimal point.
  void drop_points() {
    std::vector<FormatToken> merged;
    merged.reserve(out_.size());
    for (auto& t : out_) {
      // Literals are pushed again too, so that a point turned into text can merge with its
      // neighbours.
      if (t.kind == TokenKind::DecimalPoint || t.kind == TokenKind::Literal) {
        push_literal(merged, token_text(t));
      } else {
        merged.push_back(std::move(t));
      }
    }
    out_ = std::move(merged);
  }

  FormatSection& s_;
  LookAhead facts_;
  std::vector<FormatToken> out_;
  bool seen_digit_ = false, seen_point_ = false, seen_exponent_ = false, seen_bar_ = false;
  bool bar_accepted_ = false;  // the previous token was an accepted bar
};

}  // namespace

// The text and fill flags are read before any demotion, so has_text stays true for a date section
// even though its "@" ends up as literal text.
FormatSection analyse_section(TokenizedSection tokenized) {
  FormatSection s;
  s.tokens = std::move(tokenized.tokens);
  s.condition = tokenized.condition;
  s.color = tokenized.color;
  s.has_currency = tokenized.currency;
  s.has_text = any_of_kind(s.tokens, TokenKind::TextPlaceholder);
  s.has_fill = any_of_kind(s.tokens, TokenKind::Fill);
  const bool has_digit = any_of_kind(s.tokens, TokenKind::Digit);

  // The order of these tests is the precedence: one date field makes the whole section a date,
  // whatever digits or "@" stand beside it.
  if (any_of_kind(s.tokens, TokenKind::DateTime)) {
    s.kind = SectionKind::DateTime;
    analyse_date_time(s);
  } else if (any_of_kind(s.tokens, TokenKind::General)) {
    s.kind = SectionKind::General;
    s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::General || k == TokenKind::Fill; });
  } else if (has_digit || !s.has_text) {
    s.kind = SectionKind::Number;
    s.has_digits = has_digit;
    NumberAnalysis(s).run();
  } else {
    s.kind = SectionKind::Text;
    s.tokens = demote_others(s.tokens, [](TokenKind k) { return k == TokenKind::TextPlaceholder || k == TokenKind::Fill; });
  }
  return s;
}

}  // namespace tabulon::numfmt
