/*
 * Checks how a format code is parsed, stage by stage: split_sections cuts the code at semicolons,
 * tokenize_section turns one section into tokens plus colour, condition and currency flag, and
 * analyse_section settles its kind and rewrites tokens that have no meaning in that kind.
 * NumberFormat::parse is then checked on whole codes, and cached_number_format on when it shares a
 * parsed format. The stages depend on order, since some choices, such as month or minute, are left
 * open by the tokenizer and made in the analysis.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tabulon/numfmt/format_code.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {
namespace {

using Tokens = std::vector<FormatToken>;

FormatToken lit(std::string text) { return FormatToken::literal(std::move(text)); }
FormatToken dig(char c) { return FormatToken::digit_of(c); }
// The count is the length of the letter run, so "yyyy" is Year with 4; for FractionalSecond it is
// the number of zeros.
FormatToken dt(DateTimeField f, std::uint8_t n) { return FormatToken::date_time(f, n); }
FormatToken kind(TokenKind k) { return FormatToken::simple(k); }

// The reference points into the format's own vector, so it is valid only while the format is
// alive. A wrong count is reported without stopping, and at() throws if there is no section at
// all.
const FormatSection& only_section(const NumberFormatPtr& f) {
  EXPECT_EQ(f->sections.size(), 1u);
  return f->sections.at(0);
}

// A semicolon that is quoted, bracketed or preceded by a backslash, '*' or '_' belongs to that
// construct. The pieces keep their quotes and escapes for the tokenizer. At most four sections
// come back: the fifth "0" of "0;0;0;0;0" is dropped.
TEST(SplitSections, QuotesBracketsAndEscapesNeverSplit) {
  struct Case {
    std::string code;
    std::vector<std::string> sections;
  };
  const Case kCases[] = {
      {"0", {"0"}},
      {"0;-0", {"0", "-0"}},
      {"\"a;b\"0;0", {"\"a;b\"0", "0"}},
      {"[<0]0;0", {"[<0]0", "0"}},
      {"[$a;b]0;0", {"[$a;b]0", "0"}},
      {"0\\;0", {"0\\;0"}},
      {"0*;0", {"0*;0"}},
      {"0_;0", {"0_;0"}},
      {"0;0;0;0;0", {"0", "0", "0", "0"}},
      {"[0;0", {"[0", "0"}},  // no closing bracket: '[' is a plain character
      {";", {"", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(split_sections(c.code), c.sections);
  }
}

// Neighbouring literal pieces merge into one token, so two quoted strings side by side give a
// single "ab". An unclosed quote runs to the end, and a '*', '_' or backslash with nothing after
// it yields no token. An 'm' run is a Month at this stage even right after hours, as in "[h]:mm".
// A digit such as 8 after the bar is a fixed denominator, while 0 stays a placeholder.
TEST(TokenizeSection, TokenTable) {
  struct Case {
    std::string section;
    Tokens tokens;
  };
  const Case kCases[] = {
      {"#0?", {dig('#'), dig('0'), dig('?')}},
      {"0.0%", {dig('0'), kind(TokenKind::DecimalPoint), dig('0'), kind(TokenKind::Percent)}},
      {"0E+0", {dig('0'), FormatToken::exponent(true, true), dig('0')}},
      {"0e-0", {dig('0'), FormatToken::exponent(false, false), dig('0')}},
      {"# ?/8", {dig('#'), lit(" "), dig('?'), kind(TokenKind::FractionBar), FormatToken::denominator("8")}},
      {"?/0", {dig('?'), kind(TokenKind::FractionBar), dig('0')}},
      {"\"a\"\"b\"", {lit("ab")}},
      {"\"open", {lit("open")}},
      {"*-0", {FormatToken::fill_of(U'-'), dig('0')}},
      {"*\u20AC", {FormatToken::fill_of(U'\u20AC')}},
      {"_)0", {lit(" "), dig('0')}},
      {"\\#0", {lit("#"), dig('0')}},
      {"0*", {dig('0')}},
      {"0\\", {dig('0')}},
      {"0_", {dig('0')}},
      {"@", {kind(TokenKind::TextPlaceholder)}},
      {"GeNeRaL", {kind(TokenKind::General)}},
      {"yyyy", {dt(DateTimeField::Year, 4)}},
      {"Mm", {dt(DateTimeField::Month, 2)}},
      {"dddd", {dt(DateTimeField::Day, 4)}},
      {"e", {dt(DateTimeField::Year, 4)}},
      {"hh AM/PM", {dt(DateTimeField::Hour, 2), lit(" "), dt(DateTimeField::AmPm, 1)}},
      {"a/P", {FormatToken::a_or_p('a', 'P')}},
      {"[h]:mm", {dt(DateTimeField::ElapsedHours, 1), lit(":"), dt(DateTimeField::Month, 2)}},
      {"[SS]", {dt(DateTimeField::ElapsedSeconds, 2)}},
      {"[$-409]0", {dig('0')}},
      {"[DBNum1]0", {dig('0')}},
      {"[0", {lit("["), dig('0')}},  // '[' with no ']' after it
      {"A-(x)", {lit("A-(x)")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(tokenize_section(c.section).tokens, c.tokens);
  }
}

// When a section has several colours or conditions the last one wins: "[>1][<2]0" keeps Less 2. A
// bracket that cannot be read is dropped without an error and the rest still parses. Conditions
// need a finite number, so "[=inf]" sets none. "<>" has to be matched before "<", or the operand
// would start with '>' and not parse.
TEST(TokenizeSection, ColoursConditionsAndCurrency) {
  using Name = FormatColor::Name;
  struct Case {
    std::string section;
    std::optional<FormatColor> color;
    std::optional<FormatCondition> condition;
    // Set by a currency symbol in plain, escaped, quoted or bracketed literal text. "[$-409]"
    // names a locale without a symbol and leaves it false.
    bool currency;
  };
  const Case kCases[] = {
      {"[Red][<=100]0.00", FormatColor{Name::Red, 0}, FormatCondition{ConditionOp::LessEqual, 100}, false},
      {"[ BLUE ]0", FormatColor{Name::Blue, 0}, std::nullopt, false},
      {"[color 10]0", FormatColor::indexed(10), std::nullopt, false},
      {"[Color+56]0", FormatColor::indexed(56), std::nullopt, false},
      {"[color57]0", std::nullopt, std::nullopt, false},
      {"[color0]0", std::nullopt, std::nullopt, false},
      {"[color300]0", std::nullopt, std::nullopt, false},
      {"[Red][Green]0", FormatColor{Name::Green, 0}, std::nullopt, false},
      {"[>=abc]0", std::nullopt, std::nullopt, false},
      {"[=]0", std::nullopt, std::nullopt, false},
      {"[<>-1.5e1]0", std::nullopt, FormatCondition{ConditionOp::NotEqual, -15}, false},
      {"[>1][<2]0", std::nullopt, FormatCondition{ConditionOp::Less, 2}, false},
      {"[=inf]0", std::nullopt, std::nullopt, false},
      {"$0", std::nullopt, std::nullopt, true},
      {"\\\u00A30", std::nullopt, std::nullopt, true},
      {"\"\u20AC\"0", std::nullopt, std::nullopt, true},
      {"[$\u20AC-407]0", std::nullopt, std::nullopt, true},
      {"[$-409]0", std::nullopt, std::nullopt, false},
      {"*$0", std::nullopt, std::nullopt, false},  // a fill is not literal text
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.section);
    const TokenizedSection t = tokenize_section(c.section);
    EXPECT_EQ(t.color, c.color);
    EXPECT_EQ(t.condition, c.condition);
    EXPECT_EQ(t.currency, c.currency);
  }
}

// The text between '$' and the dash becomes a literal; with no dash, everything up to the bracket
// does, as with "USD".
TEST(TokenizeSection, BracketedCurrencyShowsItsSymbol) {
  EXPECT_EQ(tokenize_section("[$\u20AC-407]#").tokens, (Tokens{lit("\u20AC"), dig('#')}));
  EXPECT_EQ(tokenize_section("[$USD]0").tokens, (Tokens{lit("USD"), dig('0')}));
}

// A comma between digit placeholders turns on grouping, and each comma after the last one counts
// as a scale step, so "#,##0,," has grouping and two steps. Neither kind leaves a token, but a
// comma before the first digit stays literal. Only the first decimal point, exponent and bar keep
// their meaning; later ones turn into literals. A decimal point rules out a fraction, so in
// "0.0/2" the bar and denominator fold into the literal "/2".
TEST(AnalyseSection, NumberSectionFacts) {
  struct Case {
    std::string section;
    Tokens tokens;
    bool thousands;
    int scale_commas;
    int percent_count;
    bool has_exponent;
    bool has_fraction;
  };
  const FormatToken point = kind(TokenKind::DecimalPoint);
  const FormatToken bar = kind(TokenKind::FractionBar);
  const Case kCases[] = {
      {"#,##0", {dig('#'), dig('#'), dig('#'), dig('0')}, true, 0, 0, false, false},
      {"0.0,", {dig('0'), point, dig('0')}, false, 1, 0, false, false},
      {"#,##0,,", {dig('#'), dig('#'), dig('#'), dig('0')}, true, 2, 0, false, false},
      {",0", {lit(","), dig('0')}, false, 0, 0, false, false},
      {"0.0.0", {dig('0'), point, dig('0'), lit("."), dig('0')}, false, 0, 0, false, false},
      {"0%%", {dig('0'), kind(TokenKind::Percent), kind(TokenKind::Percent)}, false, 0, 2, false, false},
      {"0.00E+00", {dig('0'), point, dig('0'), dig('0'), FormatToken::exponent(true, true), dig('0'), dig('0')},
       false, 0, 0, true, false},
      {"E+00", {lit("E+"), dig('0'), dig('0')}, false, 0, 0, false, false},
      {"0E+0E+0", {dig('0'), FormatToken::exponent(true, true), dig('0'), lit("E+"), dig('0')}, false, 0, 0, true,
       false},
      {"# ?/?", {dig('#'), lit(" "), dig('?'), bar, dig('?')}, false, 0, 0, false, true},
      {"0.0/2", {dig('0'), point, dig('0'), lit("/2")}, false, 0, 0, false, false},
      {"0/0/0", {dig('0'), bar, dig('0'), lit("/"), dig('0')}, false, 0, 0, false, true},
      {"/0", {lit("/"), dig('0')}, false, 0, 0, false, false},
      {"0 0.0/0", {dig('0'), lit(" "), dig('0'), point, dig('0'), lit("/"), dig('0')}, false, 0, 0, false, false},
      {"\"only text\"", {lit("only text")}, false, 0, 0, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.section);
    const FormatSection s = analyse_section(tokenize_section(c.section));
    // A section with only quoted text counts as Number too; it simply has no digits to place.
    EXPECT_EQ(s.kind, SectionKind::Number);
    EXPECT_EQ(s.tokens, c.tokens);
    EXPECT_EQ(s.thousands, c.thousands);
    EXPECT_EQ(s.scale_commas, c.scale_commas);
    EXPECT_EQ(s.percent_count, c.percent_count);
    EXPECT_EQ(s.has_exponent, c.has_exponent);
    EXPECT_EQ(s.has_fraction, c.has_fraction);
  }
}

// General and date fields take precedence over digits: once one is present, placeholders and
// points become literal text and '@' is removed, so "@ d#" keeps a blank, a Day and "#". A section
// is Text only if '@' stands without digit placeholders; with them, as in "@#", it is Number and
// '@' stays.
TEST(AnalyseSection, Kinds) {
  struct Case {
    std::string section;
    SectionKind kind;
    Tokens tokens;
  };
  const Case kCases[] = {
      {"@", SectionKind::Text, {kind(TokenKind::TextPlaceholder)}},
      {"\"Name: \"@#", SectionKind::Number, {lit("Name: "), kind(TokenKind::TextPlaceholder), dig('#')}},
      {"\"x\"@ General", SectionKind::General, {lit("x "), kind(TokenKind::General)}},
      {"General 0.0", SectionKind::General, {kind(TokenKind::General), lit(" 0.0")}},
      {"@ d#", SectionKind::DateTime, {lit(" "), dt(DateTimeField::Day, 1), lit("#")}},
      {"", SectionKind::Number, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.section);
    const FormatSection s = analyse_section(tokenize_section(c.section));
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.tokens, c.tokens);
  }
}

// An 'm' or 'mm' becomes a Minute when the nearest date field before it is an hour or the one
// after it is a second; literals between them do not count. Three or more letters always mean a
// month. Fields are settled from left to right, so in "h:m:m" the second 'm' already sees a Minute
// before it.
TEST(AnalyseSection, MonthOrMinute) {
  using F = DateTimeField;
  struct Case {
    std::string section;
    std::vector<F> fields;  // the DateTime fields in order
  };
  const Case kCases[] = {
      {"yyyy-mm-dd hh:mm", {F::Year, F::Month, F::Day, F::Hour, F::Minute}},
      {"mm:ss", {F::Minute, F::Second}},
      {"mmm", {F::Month}},
      {"h mmm", {F::Hour, F::Month}},
      {"[h]:mm", {F::ElapsedHours, F::Minute}},
      {"m:[ss]", {F::Minute, F::ElapsedSeconds}},
      {"h AM/PM m", {F::Hour, F::AmPm, F::Month}},  // AM/PM is the nearest neighbour
      {"m/d/yyyy h:mm", {F::Month, F::Day, F::Year, F::Hour, F::Minute}},
      {"h:m:m", {F::Hour, F::Minute, F::Month}},  // the changed neighbour is a Minute, not an Hour
      {"hh:mm:ss.000", {F::Hour, F::Minute, F::Second, F::FractionalSecond}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.section);
    const FormatSection s = analyse_section(tokenize_section(c.section));
    // This ends the whole test on a mismatch, because the field list below means nothing for
    // another kind.
    ASSERT_EQ(s.kind, SectionKind::DateTime);
    std::vector<F> fields;
    for (const auto& t : s.tokens) {
      if (t.kind == TokenKind::DateTime) fields.push_back(t.field);
    }
    EXPECT_EQ(fields, c.fields);
  }
}

// The point and the zeros after seconds collapse into one token that holds their count. In "s.#0"
// no zero follows the point directly, so all of it stays literal.
TEST(AnalyseSection, FractionalSecondsCountZeros) {
  const FormatSection s = analyse_section(tokenize_section("ss.000"));
  EXPECT_EQ(s.tokens, (Tokens{dt(DateTimeField::Second, 2), dt(DateTimeField::FractionalSecond, 3)}));
  const FormatSection t = analyse_section(tokenize_section("s.#0"));
  EXPECT_EQ(t.tokens, (Tokens{dt(DateTimeField::Second, 1), lit(".#0")}));
}

// Blank codes and "general" in any case give General, but "checkbox" must be lower case:
// "Checkbox" is read as a date section. Codes of 256 or more characters also fall back to General
// instead of failing. A General format has no sections, so callers must test is_general before
// indexing them.
TEST(NumberFormatParse, GeneralForms) {
  const std::string kGeneral[] = {"", "   ", "general", "GENERAL", " General ", "checkbox", " checkbox",
                                  std::string(256, '0'), std::string(300, '0')};
  for (const auto& code : kGeneral) {
    SCOPED_TRACE(code);
    const NumberFormatPtr f = NumberFormat::parse(code);
    EXPECT_TRUE(f->is_general);
    EXPECT_TRUE(f->sections.empty());
    EXPECT_EQ(f->numeric_count, 0u);
    EXPECT_FALSE(f->text_section);
    EXPECT_EQ(f->code, code);  // untrimmed
  }
  EXPECT_FALSE(NumberFormat::parse("Checkbox")->is_general);
  EXPECT_EQ(only_section(NumberFormat::parse("Checkbox")).kind, SectionKind::DateTime);
  EXPECT_FALSE(NumberFormat::parse(std::string(255, '0'))->is_general);
  // The limit counts characters, not bytes: 255 two-byte characters still parse.
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += "\u00E9";
  EXPECT_FALSE(NumberFormat::parse(wide)->is_general);
}

// The text section is the fourth one, whatever it holds, or else a last section with '@'. The
// numeric count covers the sections before it, so "0;-0;0;0" has three numeric sections and text
// index 3.
TEST(NumberFormatParse, NumericAndTextSections) {
  struct Case {
    std::string code;
    std::size_t sections;
    std::size_t numeric;
    std::optional<std::size_t> text;
  };
  const Case kCases[] = {
      {"0", 1, 1, std::nullopt},       {"@", 1, 0, 0},
      {"0;@", 2, 1, 1},                {"0;-0;0;@", 4, 3, 3},
      {"0;0;0;0;0", 4, 3, 3},          {"0;-0;\"zero\"", 3, 3, std::nullopt},
      {"0;-0;0;0", 4, 3, 3},           {"[<0]0;0", 2, 2, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const NumberFormatPtr f = NumberFormat::parse(c.code);
    EXPECT_FALSE(f->is_general);
    EXPECT_EQ(f->sections.size(), c.sections);
    EXPECT_EQ(f->numeric_count, c.numeric);
    EXPECT_EQ(f->text_section, c.text);
  }
}

TEST(CachedNumberFormat, SharesParsedFormatsPerThread) {
  const NumberFormatPtr a = cached_number_format("#,##0.00");
  const NumberFormatPtr b = cached_number_format("#,##0.00");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(*a, *NumberFormat::parse("#,##0.00"));

  // Another thread has its own cache.
  const NumberFormat* other = nullptr;
  // The join makes the write to other visible here. The pointer is only compared, never followed,
  // since that thread's cache may be gone by then.
  std::thread([&other] { other = cached_number_format("#,##0.00").get(); }).join();
  EXPECT_NE(other, a.get());

  // Long codes bypass the cache.
  const std::string long_code = std::string(257, '0');
  // Both temporary pointers live until the end of the statement, so two separate formats cannot
  // share an address.
  EXPECT_NE(cached_number_format(long_code).get(), cached_number_format(long_code).get());

  // A full cache is emptied wholesale; handed-out formats stay valid.
  for (int i = 0; i < 70; ++i) (void)cached_number_format("0;\"" + std::to_string(i) + "\"");
  EXPECT_EQ(a->code, "#,##0.00");
  EXPECT_NE(cached_number_format("#,##0.00").get(), a.get());
}

}  // namespace
}  // namespace tabulon::numfmt
