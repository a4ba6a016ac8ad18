#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tabulon/numfmt/number_format.hpp"
#include "tabulon/numfmt/section_render.hpp"

namespace tabulon::numfmt {
namespace {

SectionText render_number(const std::string& code, double magnitude) {
  const NumberFormatPtr f = NumberFormat::parse(code);
  EXPECT_FALSE(f->sections.empty());
  EXPECT_EQ(f->sections[0].kind, SectionKind::Number);
  return render_number_section(f->sections.at(0), magnitude);
}

struct NumberCase {
  const char* code;
  double x;
  const char* text;
};

void check(const NumberCase* begin, const NumberCase* end) {
  for (const NumberCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << '"' << c->code << "\" with " << c->x);
    EXPECT_EQ(render_number(c->code, c->x).text, c->text);
  }
}

TEST(NumberSection, PlainDigitsAndRounding) {
  const NumberCase kCases[] = {
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0", 100000000000000.5, "100000000000000"},
      {"0.0000000000000000", 0.1 + 0.2, "0.3000000000000000"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.25, "1.25"},
      {"0.??", 1.5, "1.5 "},
      {"#", 0, ""},
      {".00", 12.5, "12.50"},
      {"0", 0.4, "0"},
      {"00000", 123, "00123"},
      {"000-00-0000", 123456789, "123-45-6789"},
      {"\"x\"", 5, "x"},  // no placeholders, no digits
      {"0 \"units\"", 1e20, "100000000000000000000 units"},
      {"0.00", std::numeric_limits<double>::denorm_min(), "0.00"},
  };
  check(std::begin(kCases), std::end(kCases));
}

TEST(NumberSection, GroupingScalingAndPercent) {
  const NumberCase kCases[] = {
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0,", 1234567, "1,235"},
      {"#,##0.00", 0, "0.00"},
      {"#,###", 0, ""},
      {"?,???", 5, "    5"},
      {"0,000", 5, "0,005"},
      {"#,##0", 123, "123"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"0.0,,", 1234567, "1.2"},
      {"#,##0,,\"M\"", 2500000000, "2,500M"},
      {"0%", 0.125, "13%"},
      {"0.00%", 0.5, "50.00%"},
      {"0%%", 0.5, "5000%%"},
      {"#,.00", 1234567.891, "1234.57"},  // no digit follows the comma: it scales
  };
  check(std::begin(kCases), std::end(kCases));
}

TEST(NumberSection, ScientificAndEngineering) {
  const NumberCase kCases[] = {
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.00012, "1.20E-04"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 0.00012345, "123.5E-6"},
      {"0.0E-0", 12345, "1.2E4"},
      {"0.0E-0", 0.012, "1.2E-2"},
      {"0.0E+0", 0, "0.0E+0"},
      {"0.0E+00", 9.96, "1.0E+01"},
      {"##0.0E+0", 999.96, "1.0E+3"},
      {"0.00E+00%", 0.5, "5.00E-01%"},
      {"0E+0", 1e300, "1E+300"},
      {"0.0E+0", 1e-300, "1.0E-300"},
      {"#E+#", 5, "5E+0"},
      // Zero fills every integer placeholder, "#" and "?" ones too.
      {"|####.####|e-|#|", 0, "|0000.|e|0|"},
      {"??.?e+0", 0, "00. e+0"},
      {"##0.0E+0", 0, "000.0E+0"},
      {"|####.####|e-|#|", 12, "|12.|e|0|"},
  };
  check(std::begin(kCases), std::end(kCases));
}

TEST(NumberSection, Fractions) {
  const NumberCase kCases[] = {
      {"# ?/?", 1.5, "1 1/2"},
      {"# ?/?", 3, "3    "},
      {"# ?/?", 0.25, " 1/4"},
      {"?/?", 1.5, "3/2"},
      {"# ?\?/??", 3.14159, "3 14/99"},
      {"# ?/8", 0.3, " 2/8"},
      {"# ?/?", 0.9999, "1    "},
      {"# ?/?", 0, "0    "},
      // A '0' integer placeholder shows the zero but blanks the zero fraction, as saved
      // workbooks show it ("0/1" showed here before).
      {"0 ?/?", 0, "0    "},
      {"0 0/?", 0, "0 0/1"},
      {"# ?/??", 0.25, " 1/4 "},
      {"# ?/100", 0.5, " 50/100"},
      {"# ?/?", 1e20, "100000000000000000000    "},
      {"#,### ?/?", 1234.5, "1,234 1/2"},
      {"?\?/???", 0.333, "332/997"},  // the semiconvergent below 999 lies closer than 1/3
      {"# #/#", 0.5, "1/2"},  // no '?': the separator vanishes
      // Text between the parts is blanked with the part it separates, quoted text as well as
      // escaped characters (saved workbooks drop an escaped ":" there; " and " was kept here
      // before); text before the integer part and after the denominator stays.
      {"# \"and\" ?/?", 2, "2        "},
      {"# \"and\" ?/?", 0.25, "     1/4"},
      {"# \"and\" #/#", 0.25, "1/4"},
      {"\"a\"# ?/?\"b\"", 2, "a2    b"},
      {"# ?/? \"in\"", 2, "2     in"},
      {"# ?/?\\m", 2, "2    m"},
      {"# #/# \"lb\"", 3, "3 lb"},
      {"0/0", 2.25, "9/4"},
  };
  check(std::begin(kCases), std::end(kCases));
}

// Literal text between the integer part and the numerator, and around the bar, goes with
// the part it separates: when no integer digit shows, or when a whole number blanks the
// fraction, it vanishes, or becomes spaces of its width beside a '?' placeholder. A '0'
// numerator placeholder keeps a zero fraction showing ("0/1"); a '0' integer placeholder
// does not.
TEST(NumberSection, FractionLiteralsGoWithTheirPart) {
  const NumberCase kCases[] = {
      {"|#\\:#/#|", 23.75, "|23:3/4|"},
      {"|#\\:#/#|", 0.75, "|3/4|"},
      {"|#\\:#/#|", 0, "|0|"},
      {"|#\\:#/#|", 1, "|1|"},
      {"|#-#-#\\:#/#|", 23.75, "|-2-3:3/4|"},
      {"|#-#-#\\:#/#|", 0.75, "|--3/4|"},
      {"|#-#-#\\:#/#|", 1, "|--1|"},
      {"|#\\:#=/=#|", 1, "|1|"},
      {"|#\\:#=/=?|", 0, "|0      |"},
      {"|#\\:? ?=/=#|", 23.75, "|2:3 3=/=4|"},
      {"|#\\:? ?=/=#|", 0, "|:0      |"},
      {"|#\\:?=/=#|", 0.75, "| 3=/=4|"},
      {"|?\\:#=/=#|", 0.75, "|  3=/=4|"},
      {"|?\\:?0=/=#|", 0.75, "|   3=/=4|"},
      {"|0\\:#=/=#|", 0.75, "|0:3=/=4|"},
      // Zero numerators.
      {"|#\\:0=/=#|", 0, "|0=/=1|"},
      {"|#\\:0=/=#|", 1, "|1:0=/=1|"},
      {"|?\\:0=/=#|", 0, "|0:0=/=1|"},
      {"|#\\:? ?0#/000", 0, "|:0  00/001"},
      {"|0\\:#=/=#|", 0, "|0|"},
      {"|0\\:?=/=?|", 1, "|1      |"},
      {"|#\\:#=/=0|", 0, "|0|"},
  };
  check(std::begin(kCases), std::end(kCases));
}

TEST(NumberSection, FillAndZeroFlag) {
  const SectionText fill = render_number("*-0", 5);
  EXPECT_EQ(fill.text, "5");
  EXPECT_EQ(fill.fill_char, U'-');
  EXPECT_EQ(fill.fill_pos, 0u);
  const SectionText acct = render_number("_($* #,##0.00_)", 1234);
  EXPECT_EQ(acct.text, " $1,234.00 ");
  EXPECT_EQ(acct.fill_pos, 2u);
  EXPECT_TRUE(render_number("0", 0.4).is_zero);
  EXPECT_TRUE(render_number("#,##0,", 400).is_zero);
  EXPECT_FALSE(render_number("0.0", 0.06).is_zero);
  EXPECT_FALSE(render_number("# ?/?", 0).is_zero);
}

TEST(NumberSection, ScalesPastTheLargestDouble) {
  const std::string code = "0" + std::string(20, '%');
  const SectionText out = render_number(code, 1e300);
  EXPECT_EQ(out.text, "179769313486232" + std::string(294, '0') + std::string(20, '%'));
}

}  // namespace
}  // namespace tabulon::numfmt
