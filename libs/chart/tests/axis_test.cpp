/*
 * Checks the number side of the axes without drawing anything: rounding a data range to a scale,
 * listing the scale's ticks, recognising the General format and writing tick labels. These are the
 * steps from data to axis texts, and each is tested alone with literal input. Much of the input is
 * degenerate (NaN, infinities, zero or reversed ranges), since the functions must still give a
 * usable result for it.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "axis.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::chart::axis_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NiceAxisScale, RoundsTheDataRange) {
  struct Case { double a, b; bool force_zero; AxisScale expected; };
  // A positive minimum is kept only from five sixths of the maximum upwards: 50 / 60 = 0.833
  // stays, while 49 / 60 = 0.817 drops to 0. Negative ranges mirror this at the other end. Two
  // non-finite ends give the same scale as 0 .. 0, and a single one leaves the other end to
  // decide.
  const Case cases[] = {
      {0, 10, false, {0, 12, 2}},
      {3, 97, false, {0, 120, 20}},
      {95, 100, false, {95, 101, 1}},      // a positive minimum is never padded
      {95, 100, true, {0, 120, 20}},
      {100, 95, false, {95, 101, 1}},      // either order
      {50, 60, false, {50, 62, 2}},        // five sixths of the maximum: keeps the minimum
      {49, 60, false, {0, 70, 10}},
      {-5, 5, false, {-6, 6, 2}},
      {-100, -90, false, {-102, -90, 2}},
      {-100, -10, false, {-120, 0, 20}},
      {7, 7, false, {0, 8, 1}},
      {-3, -3, false, {-3.5, 0, 0.5}},
      {0, 0, false, {0, 1, 0.2}},
      {kNaN, kNaN, false, {0, 1, 0.2}},
      {kInf, -kInf, false, {0, 1, 0.2}},
      {kNaN, 5, false, {0, 6, 1}},
      {-1e300, 1e300, false, {-1.5e300, 1.5e300, 5e299}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " .. " << c.b << (c.force_zero ? " with zero" : ""));
    const AxisScale scale = nice_axis_scale(c.a, c.b, c.force_zero);
    EXPECT_DOUBLE_EQ(scale.min, c.expected.min);
    EXPECT_DOUBLE_EQ(scale.max, c.expected.max);
    EXPECT_DOUBLE_EQ(scale.step, c.expected.step);
  }
  // A span of 0.5 at 12345 must keep its own fine step. The tolerances allow for rounding, which
  // at this size is coarser than near 1.
  const AxisScale tight = nice_axis_scale(12345, 12345.5, false);
  EXPECT_NEAR(tight.min, 12345, 1e-9);
  EXPECT_NEAR(tight.max, 12345.6, 1e-9);
  EXPECT_NEAR(tight.step, 0.1, 1e-12);
}

TEST(AxisTickValues, ExactMultiplesWithinBounds) {
  const std::vector<double> tenths = axis_tick_values({0, 1, 0.2});
  ASSERT_EQ(tenths.size(), 6U);
  EXPECT_EQ(tenths[3], std::round(0.6 / 0.2) * 0.2);  // not 0.2 added three times
  // A step of 1 would give 1001 ticks here; the list stops at 51.
  EXPECT_EQ(axis_tick_values({0, 1000, 1}).size(), 51U);
  EXPECT_EQ(axis_tick_values({0, 12, 2}), (std::vector<double>{0, 2, 4, 6, 8, 10, 12}));
  // The middle tick must be exactly 0. Adding 0.1 three times to -0.3 would leave a residue of
  // about 2.8e-17.
  EXPECT_EQ(axis_tick_values({-0.3, 0.3, 0.1})[3], 0.0);
  // An empty or reversed range, or a zero or NaN step, gives the minimum alone instead of a loop
  // without end.
  EXPECT_EQ(axis_tick_values({5, 5, 1}), std::vector<double>{5});
  EXPECT_EQ(axis_tick_values({5, 3, 1}), std::vector<double>{5});
  EXPECT_EQ(axis_tick_values({0, 1, 0}), std::vector<double>{0});
  EXPECT_EQ(axis_tick_values({0, 1, kNaN}), std::vector<double>{0});
  EXPECT_EQ(axis_tick_values({0, 0.5, 1}).size(), 2U);  // under one step still gives both ends
}

TEST(AxisNumberFormat, GeneralInAnyCase) {
  struct Case { std::string_view code; bool general; };
  // Surrounding white space is ignored, the no-break space included, and an empty code counts as
  // General. A code with a second section does not.
  const Case cases[] = {{"", true}, {" General ", true}, {"GENERAL", true}, {"\u00a0general\t", true},
                        {"General;-General", false}, {"0.0%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const AxisNumberFormat format = axis_number_format(c.code);
    EXPECT_EQ(format.general, c.general);
    // A format is present for General codes too.
    EXPECT_TRUE(format.format);
  }
}

TEST(AxisLabelText, GeneralLabelsFollowTheStep) {
  const AxisNumberFormat general = axis_number_format("General");
  struct Case { double value; std::optional<double> step; std::string_view expected; };
  // The step sets the decimals, so 1 becomes "1.0" at a step of 0.2. Values tiny against the step
  // become a plain "0", never "-0.0", and NaN does too. Huge values are limited to 1e300 before
  // they are written.
  const Case cases[] = {
      {5.55e-17, 0.1, "0"},
      {-0.04, 0.1, "0"},
      {0.6000000000000001, 0.2, "0.6"},
      {1, 0.2, "1.0"},
      {12345.1, 0.1, "12345.1"},
      {40, 20, "40"},
      {-2.5, 0.5, "-2.5"},
      {2e-12, 1e-12, "2E-12"},
      {2e-9, 1e-12, "0.0000000020"},      // at most ten decimals
      {1e11, 1e10, "100000000000"},
      {0.125, std::nullopt, "0.125"},
      {0, std::nullopt, "0"},
      {kNaN, 0.1, "0"},
      {1e308, std::nullopt, "1E+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " step " << c.step.value_or(-1));
    EXPECT_EQ(axis_label_text(general, c.value, c.step), c.expected);
  }
}

TEST(AxisLabelText, FormattedLabels) {
  EXPECT_EQ(axis_label_text(axis_number_format("0.0%"), 0.125, 0.05), "12.5%");
  EXPECT_EQ(axis_label_text(axis_number_format("0.00"), 1e-12, 0.5), "0.00");  // residue becomes 0
  const std::string long_text(41, 'x');
  // Quoted text in a format code is literal, so the label's length does not depend on the value.
  const std::string code = "\"" + long_text + "\"";
  EXPECT_EQ(axis_label_text(axis_number_format(code), 1, std::nullopt), std::string(40, 'x'));
  const std::string accents = "\"" + std::string(20, 'a') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\"";
  // The limit counts characters, not bytes: each accented letter takes two bytes in UTF-8, so a
  // cut at 40 bytes would leave only 20 + 10 = 30 characters.
  EXPECT_EQ(core::utf8_length(axis_label_text(axis_number_format(accents), 1, std::nullopt)), 40U);
}

}  // namespace
}  // namespace tabulon::chart::axis_test
