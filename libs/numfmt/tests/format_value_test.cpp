/*
 * Checks the whole way from a cell value and a format code to the shown text, with its colour,
 * fill and number flag. format_value picks a section by condition or sign and puts problems into
 * the text itself, such as "########" or "#NUM!", whereas format_with_code returns them as a
 * CellError. The last test checks how a parsed format is sorted into a category.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::numfmt {
namespace {

using core::CellError;
using core::Value;
using Name = FormatColor::Name;

// Parses anew on each call, and the format is gone once this returns, so the result must not refer
// back into it.
FormattedText show(const Value& v, const std::string& code, bool date1904 = false) {
  return format_value(v, *NumberFormat::parse(code), date1904);
}
std::string show_number(double x, const std::string& code) { return show(Value::number(x), code).text; }

// With a second section, a negative number shows its magnitude and the code supplies any minus, so
// "0;0" turns -3 into "3". With one section the minus is put before everything, as in "-$5", and
// dropped if the digits round to zero, as -0.4 does. If no condition matches, General is used. A
// lone "yyyy" cannot show -1, but as second section it gets 1 and shows 1900.
TEST(FormatValue, SectionChoiceAndSign) {
  struct Case {
    const char* code;
    double x;
    const char* text;
  };
  const Case kCases[] = {
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"0;-0;\"zero\"", -3, "-3"},
      {"0;0", -3, "3"},
      {"$0", -5, "-$5"},
      {"0", -0.4, "0"},
      {"[>100]0;0", -5, "5"},
      {"[>100]0;0", 500, "500"},
      {"[<=9999999]###-####;(###) ###-####", 5551234, "555-1234"},
      {"[<=9999999]###-####;(###) ###-####", 2065551234, "(206) 555-1234"},
      {"[>100]0", 50, "50"},    // no section applies: General
      {"[>100]0", -50, "-50"},
      {"[=1]\"one\";[=2]\"two\";\"other\"", 2, "two"},
      {"[=1]\"one\";[=2]\"two\";\"other\"", 7, "other"},
      {"0;[<0]\"neg\"", -1, "neg"},   // only c1 present
      {"0;[<0]\"neg\"", 1, "1"},
      {"General", 1234567890123, "1.23457E+12"},
      {"General", -0.000000001, "-1E-09"},
      {"General", 0, "0"},
      {"0;-0;0;@", -0.0, "0"},
      {"@", 5, "5"},
      {"\"Name: \"@", 5, "5"},
      {"yyyy", -1, "########"},
      {"0;yyyy", -1, "1900"},  // two sections: the magnitude shows
      {"#,##0.00", -1234.5, "-1,234.50"},
      // The sign does not count against General's 11 characters.
      {"General", -123456789012, "-1.23457E+11"},
      {"General", -1.0 / 3.0, "-0.333333333"},
      {"General", -10000000000, "-10000000000"},
      {"[>100]0", -10000000000, "-10000000000"},
      {"\"pre\"General", -12345678901, "-pre12345678901"},
      // Elapsed time shows a negative duration after a minus sign, literals kept.
      {"[h]:mm:ss", -0.5, "-12:00:00"},
      {"[h]\"h\" mm\"m\"", -1.5, "-36h 00m"},
      {"[mm]:ss", -1.0 / 1440, "-01:00"},
      {"[s] \"s\"", -1.0 / 86400, "-1 s"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.code << "\" with " << c.x);
    const FormattedText out = show(Value::number(c.x), c.code);
    EXPECT_EQ(out.text, c.text);
    // The flag follows the value, not the output: "zero" and "########" still count as numbers.
    EXPECT_TRUE(out.is_number);
  }
}

TEST(FormatValue, ColourAndFill) {
  const FormattedText red = show(Value::number(-5), "[Red]General");
  EXPECT_EQ(red.text, "-5");
  EXPECT_EQ(red.color, (FormatColor{Name::Red, 0}));

  const FormattedText neg = show(Value::number(-5), "0;[Blue]-0");
  EXPECT_EQ(neg.color, (FormatColor{Name::Blue, 0}));
  EXPECT_EQ(show(Value::number(5), "0;[Blue]-0").color, std::nullopt);

  const FormattedText fill = show(Value::number(5), "*-0");
  EXPECT_EQ(fill.text, "5");
  EXPECT_EQ(fill.fill_char, U'-');
  EXPECT_EQ(fill.fill_pos, 0u);
  const FormattedText signed_fill = show(Value::number(-5), "*-0");
  EXPECT_EQ(signed_fill.text, "-5");
  // The position is an offset into the final text, so the added minus moves it from 0 to 1.
  EXPECT_EQ(signed_fill.fill_pos, 1u);

  const FormattedText text = show(Value::text_from_str("ab"), "0;0;0;[Green]@*.");
  EXPECT_EQ(text.text, "ab");
  EXPECT_EQ(text.color, (FormatColor{Name::Green, 0}));
  EXPECT_EQ(text.fill_pos, 2u);
  EXPECT_FALSE(text.is_number);
}

TEST(FormatValue, TextWithoutWidthPutsOneBlankForTheFill) {
  struct Case {
    const char* code;
    Value value;
    std::string_view text;
  };
  const Case cases[] = {
      {"*-0", Value::number(5), " 5"},
      {"*-0", Value::number(-5), "- 5"},
      {"0;0;0;@*.", Value::text_from_str("ab"), "ab "},
      {"0", Value::number(5), "5"},  // no fill, no blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(text_without_width(show(c.value, c.code)), c.text);
  }
  // A position inside a multi-byte character adds nothing.
  FormattedText inside{"\xC3\xA9", U'-', 1};
  // Position 1 lies between the two UTF-8 bytes of one character; a blank there would split it.
  EXPECT_EQ(text_without_width(inside), "\xC3\xA9");
}

TEST(FormatValue, OtherKinds) {
  EXPECT_EQ(show(Value(), "0.00"), FormattedText{});
  EXPECT_EQ(show(Value::text_from_str("x"), "@").text, "x");
  EXPECT_EQ(show(Value::text_from_str("x"), "\"Name: \"@").text, "Name: x");
  EXPECT_EQ(show(Value::text_from_str("x"), "0;0").text, "x");
  // A boolean skips the text section here, while format_with_code sends it through, as "<FALSE>"
  // shows further down.
  EXPECT_EQ(show(Value::boolean(true), "0;0;0;\"t\"@").text, "TRUE");
  EXPECT_EQ(show(Value::error(CellError::Div0), "0").text, "#DIV/0!");
  const FormattedText inf = show(Value::number(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(inf.text, "#NUM!");
  EXPECT_FALSE(inf.is_number);

  auto inner = Value::from_array(core::Array::row_from_vec({Value::number(0.5), Value::number(2)}));
  auto outer = Value::from_array(core::Array::row_from_vec({inner, Value::number(3)}));
  // Nested arrays are followed through their first elements: outer gives inner, which gives 0.5.
  const FormattedText first = show(outer, "0%");
  EXPECT_EQ(first.text, "50%");
  EXPECT_TRUE(first.is_number);
}

TEST(FormatValue, DatesInBothSystems) {
  EXPECT_EQ(show_number(45000, "yyyy-mm-dd"), "2023-03-15");
  // Day numbers in the 1904 system are 1462 lower for the same date, so 43538 there is 45000 here.
  EXPECT_EQ(show(Value::number(45000 - 1462), "yyyy-mm-dd", true).text, "2023-03-15");
  EXPECT_EQ(show_number(3e6, "yyyy"), "########");
}

// The flag is set on both sides of the date range, for -1 and for 3e6. It concerns date sections
// only: 1e300 under "0" leaves it false.
TEST(FormatNumber, ReportsDateOverflow) {
  EXPECT_TRUE(format_number(*NumberFormat::parse("yyyy"), -1, false).date_overflow);
  EXPECT_TRUE(format_number(*NumberFormat::parse("yyyy"), 3e6, false).date_overflow);
  EXPECT_FALSE(format_number(*NumberFormat::parse("yyyy"), 1, false).date_overflow);
  EXPECT_FALSE(format_number(*NumberFormat::parse("0"), 1e300, false).date_overflow);
}

// Text that reads as a number or date is converted first, so "50%" under "0.00" gives "0.50";
// other text goes through the text section or stays as it is, leading blank included. An empty
// code gives an empty string even for an error value. An array stands for its first element, but
// an array nested inside it is a Value error. A code of 256 characters is an error here, not
// General.
TEST(FormatWithCode, TextCore) {
  struct Case {
    Value value;
    std::string code;
    std::expected<std::string, CellError> result;
  };
  const std::vector<Case> kCases = {
      {Value::number(-1), "yyyy", std::unexpected(CellError::Value)},
      {Value::text_from_str("1/2/2020"), "yyyy", "2020"},
      {Value::text_from_str(" 1,234.5 "), "0.0", "1234.5"},
      {Value::text_from_str("50%"), "0.00", "0.50"},
      {Value::text_from_str("abc"), "0.00", "abc"},
      {Value::text_from_str(" abc"), "0;0;0;@", " abc"},
      {Value::text_from_str("abc"), "0;0;0;\"<\"@\">\"", "<abc>"},
      {Value::boolean(true), "0", "TRUE"},
      {Value::boolean(false), "0;0;0;\"<\"@\">\"", "<FALSE>"},
      {Value::number(5), "", ""},
      {Value::error(CellError::NA), "", ""},
      {Value(), "0.00", "0.00"},
      {Value::error(CellError::NA), "0", std::unexpected(CellError::NA)},
      {Value::number(std::nan("")), "0", std::unexpected(CellError::Num)},
      {Value::number(0.5), "0%", "50%"},
      {Value::number(-5), "[Red]0.00", "-5.00"},
      {Value::number(1234.5), "#,##0.00 \"EUR\"", "1,234.50 EUR"},
      {Value::from_array(core::Array::row_from_vec({Value::number(2), Value::number(3)})), "0.0", "2.0"},
      {Value::from_array(core::Array::from_value(Value::from_array(core::Array::from_value(Value::number(1))))), "0",
       std::unexpected(CellError::Value)},
      {Value::number(1), std::string(255, '0'), std::string(255, '0').substr(0, 254) + "1"},
      {Value::number(1), std::string(256, '0'), std::unexpected(CellError::Value)},
  };
  for (const auto& c : kCases) {
    // Trimmed because some codes are 255 or 256 zeros long.
    SCOPED_TRACE(c.code.substr(0, 40));
    EXPECT_EQ(format_with_code(c.value, c.code, false), c.result);
  }
}

// The text becomes a day number in the chosen system, and the two results differ by 1462: 43832 -
// 1462 = 42370.
TEST(FormatWithCode, ReadsTextInTheGivenDateSystem) {
  EXPECT_EQ(format_with_code(Value::text_from_str("1/2/2020"), "0", false), "43832");
  EXPECT_EQ(format_with_code(Value::text_from_str("1/2/2020"), "0", true), "42370");
}

// A currency sign with a fill is Accounting, without one Currency. An exponent outranks a percent
// sign, so "0.00E+00%" is Scientific. In "[Red]General;0" the first section decides. Quoted text
// alone matches nothing and is Custom.
TEST(NumberFormatCategory, PickerCategories) {
  struct Case {
    const char* code;
    FormatCategory category;
  };
  const Case kCases[] = {
      {"General", FormatCategory::General},
      {"", FormatCategory::General},
      {"[Red]0.00", FormatCategory::Number},
      {"#,##0", FormatCategory::Number},
      {"$#,##0.00", FormatCategory::Currency},
      {"[$\u20AC-407]#,##0.00", FormatCategory::Currency},
      {"_($* #,##0.00_)", FormatCategory::Accounting},
      {"0.00%", FormatCategory::Percentage},
      {"# ?/?", FormatCategory::Fraction},
      {"0.00E+00", FormatCategory::Scientific},
      {"m/d/yyyy", FormatCategory::Date},
      {"h:mm AM/PM", FormatCategory::Time},
      {"[h]:mm:ss", FormatCategory::Time},
      {"@", FormatCategory::Text},
      {"00000", FormatCategory::Special},
      {"00000-0000", FormatCategory::Special},
      {"[<=9999999]###-####;(###) ###-####", FormatCategory::Special},
      {"000-00-0000", FormatCategory::Special},
      {"\"text only\"", FormatCategory::Custom},
      {"[Red]General;0", FormatCategory::General},
      {"0.00E+00%", FormatCategory::Scientific},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(NumberFormat::parse(c.code)->category(), c.category);
  }
}

}  // namespace
}  // namespace tabulon::numfmt
