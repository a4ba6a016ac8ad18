// Number-format codes parsed once into sections of tokens, shared and immutable.
//
//   NumberFormatPtr fmt = cached_number_format("#,##0.00;[Red]-#,##0.00");
//   fmt->sections.size();            // 2
//   fmt->category();                 // FormatCategory::Number
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::numfmt {

/// What a date or time letter group stands for.
enum class DateTimeField : std::uint8_t {
  Year,
  Month,
  Minute,
  Day,
  Hour,
  Second,
  FractionalSecond,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm,  // "AM/PM"
  AOrP,  // "A/P", letters kept as written
};

/// What a token of a code stands for.
enum class TokenKind : std::uint8_t {
  Literal,          // text shown as it is
  Digit,            // a digit placeholder: '0', '#' or '?'
  DecimalPoint,     // "."
  Comma,            // "," (thousands or scaling; never left after analysis)
  Percent,          // "%"
  Exponent,         // "E+", "E-", "e+", "e-"
  FractionBar,      // "/"
  Denominator,      // the fixed digits after "/", as in "?/8"
  Fill,             // "*" and the character repeated to fill the cell
  TextPlaceholder,  // "@"
  General,          // the word General inside a section
  DateTime,         // a run of date or time letters
};

/// One element of a format section. Only the fields of its kind are meaningful.
struct FormatToken {
  TokenKind kind = TokenKind::Literal;
  std::string text;      // Literal: the text; Denominator: its digits; AOrP: the A and P letters
  char digit = '0';      // Digit: '0', '#' or '?'
  bool upper = false;    // Exponent: 'E' rather than 'e'
  bool plus = false;     // Exponent: "+" rather than "-"
  char32_t fill = 0;     // Fill: the character to repeat
  DateTimeField field = DateTimeField::Year;  // DateTime
  std::uint8_t count = 0;                     // DateTime: letters in the run, 1 to 255

  /// Builders of each kind of token.
  static FormatToken literal(std::string text);
  static FormatToken digit_of(char placeholder);
  static FormatToken simple(TokenKind kind);  // kinds without payload: DecimalPoint, Comma, ...
  static FormatToken exponent(bool upper, bool plus);
  static FormatToken denominator(std::string digits);
  static FormatToken fill_of(char32_t ch);
  static FormatToken date_time(DateTimeField field, std::uint8_t count);
  static FormatToken a_or_p(char a_letter, char p_letter);

  friend bool operator==(const FormatToken&, const FormatToken&) = default;
};

/// How a section renders: digits, a date or time, text through "@", or General text.
enum class SectionKind : std::uint8_t { Number, DateTime, Text, General };

/// A colour a section asks for; Indexed carries a palette index 1 to 56.
struct FormatColor {
  enum class Name : std::uint8_t { Black, Blue, Cyan, Green, Magenta, Red, White, Yellow, Indexed };
  Name name = Name::Black;
  std::uint8_t index = 0;

  static FormatColor indexed(std::uint8_t n) { return {Name::Indexed, n}; }
  friend bool operator==(const FormatColor&, const FormatColor&) = default;
};

/// The comparison of a bracketed condition: "=", "<>", "<", "<=", ">", ">=".
enum class ConditionOp : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

/// A section's condition, e.g. "[<=100]".
struct FormatCondition {
  ConditionOp op = ConditionOp::Equal;
  double value = 0;

  /// Whether x satisfies the condition (Equal and NotEqual compare exactly).
  bool matches(double x) const;
  friend bool operator==(const FormatCondition&, const FormatCondition&) = default;
};

/// One ";"-separated part of a code after analysis: adjacent literals merged, no empty
/// literal, no Comma token left.
struct FormatSection {
  std::vector<FormatToken> tokens;
  std::optional<FormatCondition> condition;
  std::int32_t scale_commas = 0;   // each trailing comma divides by 1000
  std::int32_t percent_count = 0;  // each percent sign multiplies by 100
  std::optional<FormatColor> color;
  bool thousands = false;  // group integer digits by three
  bool has_text = false;   // a TextPlaceholder occurs
  bool has_digits = false;  // a Digit occurs (in a DateTime section: one beside the fields)
  bool has_exponent = false;
  bool has_fraction = false;
  bool has_currency = false;
  bool has_fill = false;
  SectionKind kind = SectionKind::Number;

  friend bool operator==(const FormatSection&, const FormatSection&) = default;
};

/// The group the number-format picker files a code under; the numeric order is fixed.
enum class FormatCategory : std::uint8_t {
  General = 0,
  Number = 1,
  Currency = 2,
  Accounting = 3,
  Date = 4,
  Time = 5,
  Percentage = 6,
  Fraction = 7,
  Scientific = 8,
  Text = 9,
  Special = 10,
  Custom = 11,
};

struct NumberFormat;
/// Parsed formats are shared and never change once built.
using NumberFormatPtr = std::shared_ptr<const NumberFormat>;

/// A parsed number-format code. General form: no sections, no numeric sections.
struct NumberFormat {
  std::string code;  // exactly as supplied
  std::vector<FormatSection> sections;  // at most 4
  std::optional<std::size_t> text_section;  // the section for text values: always the last
  std::size_t numeric_count = 0;  // leading sections that serve numbers, 0 to 3
  bool is_general = true;

  /// Parses a code; never fails (what cannot be understood becomes literal text or is dropped).
  static NumberFormatPtr parse(std::string_view code);
  /// The picker category of the code.
  FormatCategory category() const;
  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

/// Longest code, in bytes, the per-thread cache keeps.
inline constexpr std::size_t kMaxCachedCodeBytes = 256;
/// Entries the per-thread cache holds before it is emptied wholesale.
inline constexpr std::size_t kFormatCacheCapacity = 64;

/// `NumberFormat::parse`, served from the calling thread's small cache when possible.
NumberFormatPtr cached_number_format(std::string_view code);

}  // namespace tabulon::numfmt
