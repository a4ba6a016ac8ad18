/*
 * Checks how conditional formats are evaluated for single cells. Most tests fill a Book, add rules
 * with rule() and read the result with at() or styled(), which go through condfmt::evaluate.
 * Others call the layers beneath it directly: evaluate_rule_formula, compute_stats and
 * cf_threshold_value. Evaluation keeps parsed formulas in a CondFormatCache, which Book empties
 * whenever a rule is added, so cells are written before the rule that reads them.
 */
#include "tabulon/engine/appearance.hpp"

#include <gtest/gtest.h>

#include "appearance/cf_formula.hpp"

#include "tabulon/core/date_serial.hpp"

namespace tabulon::engine {
namespace {

using core::Value;
using model::CfRule;
using model::CfValue;

model::Style fill_style(std::uint32_t rgb) {
  model::Style style;
  style.fill.pattern = model::PatternType::Solid;
  style.fill.fg = model::Color::rgb(rgb);
  return style;
}
const model::Style kRed = fill_style(0xFF0000);

// A workbook with the cache that belongs to it. All helpers work on sheet 0, and rows and columns
// count from 0.
struct Book {
  model::Workbook wb;
  CondFormatCache cache;
  model::Sheet& sheet() { return *wb.sheet_mut(0); }
  void column(std::uint32_t col, std::initializer_list<Value> values) {
    std::uint32_t row = 0;
    for (const Value& v : values) sheet().put_value(row++, col, v);
  }
  // Appends to the rules already there, so a test that wants a single rule clears cond_formats
  // first. The cache is emptied because it may hold data from earlier rules or cells. A lower
  // priority number is applied first.
  void rule(const char* range, CfRule rule, std::uint32_t priority = 1, bool stop = false) {
    sheet().cond_formats.push_back({{*core::RangeRef::parse_a1(range)}, std::move(rule), priority, stop});
    cache = {};
  }
  std::optional<CondFormatResult> at(std::uint32_t row, std::uint32_t col) {
    return condfmt::evaluate(cache, wb, 0, row, col);
  }
  // True only when a matching rule supplies a style. Colour scales, data bars and icons fill other
  // members of the result and are read through at().
  bool styled(std::uint32_t row, std::uint32_t col) {
    auto r = at(row, col);
    return r && r->style;
  }
};

std::vector<Value> numbers(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(Value::number(x));
  return out;
}

// Checks which rows of column A hold under a rule over A1:A{n}.
void expect_rows(Book& b, const std::vector<bool>& expected) {
  for (std::uint32_t row = 0; row < expected.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(b.styled(row, 0), expected[row]);
  }
}

TEST(CondFormat, CellIsBetweenWithSwappedBounds) {
  Book b;
  std::uint32_t row = 0;
  for (const Value& v : numbers({4, 5, 7, 10, 11})) b.sheet().put_value(row++, 0, v);
  // The bounds are given as 10 then 5 and must act as the range 5 to 10 with both ends included: 5
  // and 10 hold, 4 and 11 do not.
  b.rule("A1:A5", CfRule{CfRule::CellIs{model::ValidationOp::Between, "10", "5", kRed}});
  expect_rows(b, {false, true, true, true, false});
  b.sheet().cond_formats.clear();
  b.rule("A1:A5", CfRule{CfRule::CellIs{model::ValidationOp::NotBetween, "10", "5", kRed}});
  expect_rows(b, {true, false, false, false, true});
}

TEST(CondFormat, RelativeFormulasAreRebasedPerCell) {
  Book b;
  b.column(0, {Value::number(1), Value::number(2), Value::number(3)});
  b.column(1, {Value::number(1), Value::number(9), Value::number(3)});
  // The formula is written for B1, the top-left cell of the range, so A1 means the cell one to the
  // left. At B2 it becomes A2, and 9 = 2 fails; at B3 it becomes A3, and 3 = 3 holds.
  b.rule("B1:B3", CfRule{CfRule::CellIs{model::ValidationOp::Equal, "A1", std::nullopt, kRed}});
  EXPECT_TRUE(b.styled(0, 1));
  EXPECT_FALSE(b.styled(1, 1));
  EXPECT_TRUE(b.styled(2, 1));
  b.sheet().cond_formats.clear();
  b.rule("B1:B3", CfRule{CfRule::Expression{"B1>A1", kRed}});
  EXPECT_FALSE(b.styled(0, 1));
  EXPECT_TRUE(b.styled(1, 1));
  b.sheet().cond_formats.clear();
  // The sums are 1 + 1 = 2 at B1, 2 + 9 = 11 at B2 and 3 + 3 = 6 at B3, so only the first is not
  // above 3.
  b.rule("B1:B3", CfRule{CfRule::Expression{"SUM($A1,B1)>3", kRed}});
  EXPECT_FALSE(b.styled(0, 1));
  EXPECT_TRUE(b.styled(1, 1));
  EXPECT_TRUE(b.styled(2, 1));
  b.sheet().cond_formats.clear();
  b.rule("B1:B3", CfRule{CfRule::Expression{"SUM(", kRed}});  // does not parse: never holds
  EXPECT_FALSE(b.styled(0, 1));
}

// A rule formula is parsed once and its tree evaluated at each cell, its relative parts
// moved by the cell's distance from the anchor.
TEST(CondFormat, RuleFormulaTreeEvaluatedAtEachCell) {
  Book b;
  b.column(0, {Value::number(1), Value::number(2), Value::number(3)});
  b.column(1, {Value::number(10), Value::number(20), Value::number(30)});
  // The anchor is the cell the text was written for, and cell is where it is evaluated. The
  // distance between them moves the relative references.
  struct Case {
    const char* text;
    const char* anchor;
    const char* cell;
    Value expected;
  };
  // For example, SUM(A1:B1) moved from C1 to C3 reads A3:B3, 3 + 30 = 33, and $A1*10 moved from B1
  // to D2 keeps column A and reads A2, giving 20. A1 moved from A6 up to A1 would land five rows
  // above row 1, so it gives a reference error.
  const Case cases[] = {
      {"A1", "B1", "B1", Value::number(1)},
      {"A1", "B1", "B2", Value::number(2)},
      {"A1", "B1", "B3", Value::number(3)},
      {"A1", "B1", "C2", Value::number(20)},  // the column moves too
      {"=A1+$A$1", "B1", "B3", Value::number(4)},
      {"$A1*10", "B1", "D2", Value::number(20)},
      {"A$1", "B1", "B3", Value::number(1)},
      {"SUM(A1:B1)", "C1", "C3", Value::number(33)},
      {"SUM($A:$A)", "B1", "B3", Value::number(6)},
      {"A1", "A6", "A1", Value::error(core::CellError::Ref)},  // moved off the sheet
      {"A1", "A6", "A6", Value::number(1)},
      {"SUM(", "B1", "B2", Value::error(core::CellError::Name)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + c.cell);
    const core::CellRef anchor = *core::CellRef::parse_a1(c.anchor);
    const core::CellRef cell = *core::CellRef::parse_a1(c.cell);
    EXPECT_EQ(evaluate_rule_formula(b.cache, b.wb, 0, anchor, cell.row, cell.col, c.text), c.expected);
  }
  // The twelve cases use seven different texts. A1 appears with two anchors yet counts once, so
  // the anchor is not part of the key, and the text that does not parse takes an entry too.
  EXPECT_EQ(b.cache.formulas.size(), 7u);  // each text parsed once
}

TEST(CondFormat, TextBlankAndErrorRules) {
  Book b;
  b.column(0, {Value::error(core::CellError::NA), Value::text_from_str("  "), Value::number(0),
               Value::text_from_str("Apple pie")});
  struct Case {
    const char* name;
    CfRule rule;
    std::vector<bool> rows;
  };
  // Each row list follows the column: an #N/A error, two spaces, zero, "Apple pie". Text of spaces
  // only counts as blank, while zero and the error do not. The error still matches the text "N/A",
  // and text matching ignores case.
  const Case cases[] = {
      {"not equal skips errors", CfRule{CfRule::CellIs{model::ValidationOp::NotEqual, "5", std::nullopt, kRed}},
       {false, true, true, true}},
      {"errors", CfRule{CfRule::Errors{kRed}}, {true, false, false, false}},
      {"contains n/a", CfRule{CfRule::ContainsText{"N/A", kRed}}, {true, false, false, false}},
      {"blanks", CfRule{CfRule::Blanks{kRed}}, {false, true, false, false}},
      {"no blanks", CfRule{CfRule::NoBlanks{kRed}}, {true, false, true, true}},
      {"begins", CfRule{CfRule::BeginsWith{"apple", kRed}}, {false, false, false, true}},
      {"ends", CfRule{CfRule::EndsWith{"PIE", kRed}}, {false, false, false, true}},
      {"not contains", CfRule{CfRule::NotContainsText{"pie", kRed}}, {true, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.sheet().cond_formats.clear();
    b.rule("A1:A4", c.rule);
    expect_rows(b, c.rows);
  }
}

TEST(CondFormat, StatisticalRules) {
  Book b;
  struct Case {
    const char* name;
    std::vector<double> values;
    CfRule rule;
    std::vector<bool> rows;
  };
  // With 1, 2, 2, 3 the second largest value is 2, so top 2 marks three cells, and 10 percent of
  // four cells still marks one. The eight-value set has mean 5 and population standard deviation
  // 2, which puts the limit at 7: only 9 is above it, and 7 joins when equality counts. The sample
  // deviation, about 2.14, would leave 7 out.
  const Case cases[] = {
      {"top 1", {1, 2, 2, 3}, CfRule{CfRule::Top10{false, false, 1, kRed}}, {false, false, false, true}},
      {"top 2 keeps ties", {1, 2, 2, 3}, CfRule{CfRule::Top10{false, false, 2, kRed}}, {false, true, true, true}},
      {"bottom 10 percent", {1, 2, 2, 3}, CfRule{CfRule::Top10{true, true, 10, kRed}}, {true, false, false, false}},
      {"above mean + sd", {2, 4, 4, 4, 5, 5, 7, 9}, CfRule{CfRule::AboveAverage{false, false, 1, kRed}},
       {false, false, false, false, false, false, false, true}},
      {"above or equal", {2, 4, 4, 4, 5, 5, 7, 9}, CfRule{CfRule::AboveAverage{false, true, 1, kRed}},
       {false, false, false, false, false, false, true, true}},
      {"below mean", {2, 4, 4, 4, 5, 5, 7, 9}, CfRule{CfRule::AboveAverage{true, false, 0, kRed}},
       {true, true, true, true, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b.sheet().cond_formats.clear();
    // Empties the column so that values of the previous case do not enter the statistics of A1:A8,
    // which is wider than the four-value cases.
    b.sheet().cells = {};
    for (std::uint32_t row = 0; row < c.values.size(); ++row) b.sheet().put_value(row, 0, Value::number(c.values[row]));
    b.rule("A1:A8", c.rule);
    expect_rows(b, c.rows);
  }
}

TEST(CondFormat, DuplicatesCompareTextLowerCased) {
  Book b;
  b.column(0, {Value::number(1), Value::text_from_str("1"), Value::text_from_str("x"), Value::text_from_str("X"),
               Value::text_from_str("y"), Value()});
  // The number 1 and the text "1" count as the same value, as do "x" and "X". The empty sixth cell
  // is neither a duplicate nor unique, so it fails both rules.
  b.rule("A1:A6", CfRule{CfRule::Duplicate{kRed}});
  expect_rows(b, {true, true, true, true, false, false});
  b.sheet().cond_formats.clear();
  b.rule("A1:A6", CfRule{CfRule::Unique{kRed}});
  expect_rows(b, {false, false, false, false, true, false});
}

TEST(CondFormat, ColourScaleDataBarAndIcons) {
  Book b;
  b.column(0, {Value::number(0), Value::number(50), Value::number(100)});
  b.rule("A1:A3", CfRule{CfRule::ColorScale{{{CfValue{CfValue::Min{}}, model::Color{}},
                                             {CfValue{CfValue::Max{}}, model::Color::rgb(0xFF0000)}}}});
  // 50 is halfway, so green and blue fall from 255 to 127.5 and round up to 0x80. The default
  // Color of the lower stop is drawn as white.
  EXPECT_EQ(b.at(1, 0)->fill, (model::Rgb8{0xFF, 0x80, 0x80}));
  EXPECT_EQ(b.at(0, 0)->fill, (model::Rgb8{0xFF, 0xFF, 0xFF}));
  // Three stops: below the middle between the first two colours, above it the last two.
  b.sheet().cond_formats.clear();
  b.rule("A1:A3", CfRule{CfRule::ColorScale{{{CfValue{CfValue::Number{0}}, model::Color::rgb(0x000000)},
                                             {CfValue{CfValue::Number{40}}, model::Color::rgb(0x0000FF)},
                                             {CfValue{CfValue::Number{100}}, model::Color::rgb(0xFFFFFF)}}}});
  // One sixth of 255 is 42.5, which rounds up to 0x2B. Blue is already full in both colours.
  EXPECT_EQ(b.at(1, 0)->fill, (model::Rgb8{0x2B, 0x2B, 0xFF}));  // (50 - 40) / 60 of the way to white
  EXPECT_EQ(b.at(0, 0)->fill, (model::Rgb8{0, 0, 0}));

  b.sheet().cond_formats.clear();
  b.column(1, {Value::number(10), Value::number(20), Value::number(30)});
  b.rule("B1:B3", CfRule{CfRule::DataBar{CfValue{CfValue::Min{}}, CfValue{CfValue::Max{}}, {}, true, false}});
  auto bar = b.at(0, 1);
  ASSERT_TRUE(bar && bar->data_bar);
  // The fraction is 10 / 30, so the bar is measured from zero; measured from the column minimum of
  // 10 it would be 0. It is then scaled into 0.1 to 1.0, which gives 0.4 here and the full length
  // for 30.
  EXPECT_FLOAT_EQ(bar->data_bar->length, 0.9f * (1.0f / 3.0f) + 0.1f);
  // The rule gives no colour of its own, so this is the default bar colour.
  EXPECT_EQ(bar->data_bar->color, (model::Rgb8{0x63, 0x8E, 0xC6}));
  EXPECT_TRUE(bar->hide_value);
  EXPECT_FLOAT_EQ(b.at(2, 1)->data_bar->length, 1.0f);

  b.sheet().cond_formats.clear();
  b.sheet().cells = {};
  // The values 0 to 100 make each percentage equal to the value itself, so the cut points can be
  // read straight from the row number.
  for (std::uint32_t row = 0; row <= 100; ++row) b.sheet().put_value(row, 0, Value::number(row));
  // Explicit thresholds: n of them drop the first; n - 1 are used as they stand.
  b.rule("A1:A101", CfRule{CfRule::IconSet{"3Flags", {CfValue{CfValue::Number{0}}, CfValue{CfValue::Number{10}},
                                                      CfValue{CfValue::Number{20}}}, false, false}});
  // Dropping the first of the three thresholds leaves 10 and 20 as the cuts. A value equal to a
  // cut takes the higher icon: 9 gives 0, 10 gives 1 and 20 gives 2.
  EXPECT_EQ(b.at(9, 0)->icon->index, 0u);
  EXPECT_EQ(b.at(10, 0)->icon->index, 1u);
  EXPECT_EQ(b.at(20, 0)->icon->index, 2u);
  EXPECT_TRUE(b.at(20, 0)->hide_value);
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    b.sheet().cond_formats.clear();
    b.rule("A1:A101", CfRule{CfRule::IconSet{"3Arrows", {}, reverse, true}});
    // Without thresholds the three icons split the range by percent. The rows stand on both sides
    // of each cut: 33 already takes the middle icon, so the cut is not at 33.33, and 67 takes the
    // last.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{32, 0}, {33, 1}, {66, 1}, {67, 2}, {100, 2}};
    for (auto [row, icon] : cases) {
      SCOPED_TRACE(row);
      auto r = b.at(row, 0);
      ASSERT_TRUE(r && r->icon);
      // Reversing mirrors the index within the set, so 0 and 2 change places and 1 stays.
      EXPECT_EQ(r->icon->index, reverse ? 2 - icon : icon);
      EXPECT_FALSE(r->hide_value);
    }
  }
}

TEST(CondFormat, StatisticsStopAfterTwoMillionPositionsPerRange) {
  model::Sheet sheet("S");
  sheet.put_value(0, 0, Value::number(1));
  // Positions run row by row across both columns from 0: 999,999 * 2 + 1 = 1,999,999 is the last
  // one counted, and the next cell, at 1,000,000 * 2, is left out.
  sheet.put_value(999'999, 1, Value::number(2));    // position 1,999,999 of A:B
  sheet.put_value(1'000'000, 0, Value::number(3));  // position 2,000,000
  sheet.spill_areas[{5, 0}] = *core::RangeRef::parse_a1("A6:A7");
  // A spilled value has no cell of its own but must still be counted. It comes last in the
  // expected list although A7 lies before the cell holding 2, so the list is not in position
  // order.
  sheet.spilled_values[{6, 0}] = Value::number(4);
  const model::CondFormat format{{core::RangeRef::whole_columns(0, 1)}, CfRule{CfRule::Top10{}}, 1, false};
  EXPECT_EQ(condfmt::compute_stats(sheet, format).numbers, (std::vector<double>{1, 2, 4}));
}

TEST(CondFormat, ThresholdValues) {
  CfStats stats;
  // Statistics are set by hand in ascending order, so no cells are needed and the workbook serves
  // only the formula cases.
  stats.numbers = {10, 20, 30, 40};
  model::Workbook wb;
  CondFormatCache cache;
  struct Case {
    const char* name;
    CfValue value;
    double expected;
  };
  // Percent 50 is taken between the extremes, 10 + 0.5 * 30 = 25. Percentile 50 is taken by rank,
  // 0.5 * 3 = 1.5, halfway between 20 and 30, which is also 25. Formula results are turned into
  // numbers: an array gives its first element, TRUE gives 1, text is trimmed and read, and an
  // error gives 0.
  const Case cases[] = {
      {"min", CfValue{CfValue::Min{}}, 10},
      {"max", CfValue{CfValue::Max{}}, 40},
      {"number", CfValue{CfValue::Number{7}}, 7},
      {"percent", CfValue{CfValue::Percent{50}}, 25},
      {"percentile", CfValue{CfValue::Percentile{50}}, 25},
      {"percentile clamps", CfValue{CfValue::Percentile{150}}, 40},
      {"formula", CfValue{CfValue::Formula{"2*3"}}, 6},
      {"array formula", CfValue{CfValue::Formula{"{5,6}"}}, 5},
      {"logical formula", CfValue{CfValue::Formula{"TRUE"}}, 1},
      {"text formula", CfValue{CfValue::Formula{"\" 12 \""}}, 12},
      {"error formula", CfValue{CfValue::Formula{"1/0"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(cf_threshold_value(cache, wb, 0, 0, 0, stats, c.value), c.expected);
  }
}

TEST(CondFormat, StopIfTrueAndStyleLayering) {
  Book b;
  b.column(0, {Value::number(1)});
  model::Style bold_blue = fill_style(0x0000FF);
  bold_blue.font.bold = true;
  // Added first but with priority 2, so the order of evaluation must come from the priority and
  // not from the position in the list.
  b.rule("A1", CfRule{CfRule::NoBlanks{bold_blue}}, 2);
  b.rule("A1", CfRule{CfRule::NoErrors{kRed}}, 1, true);
  auto r = b.at(0, 0);
  ASSERT_TRUE(r && r->style);
  EXPECT_EQ(r->style->fill.fg, model::Color::rgb(0xFF0000));
  EXPECT_FALSE(r->style->font.bold);
  // Index 1 is the red rule, which was added second. The flag is changed without emptying the
  // cache, and the next evaluation must still see it.
  b.sheet().cond_formats[1].stop_if_true = false;
  r = b.at(0, 0);
  EXPECT_EQ(r->style->fill.fg, model::Color::rgb(0xFF0000));  // the first rule's fill stays
  EXPECT_TRUE(r->style->font.bold);                           // the second adds bold
  EXPECT_FALSE(b.at(5, 5));
}

TEST(CondFormat, TimePeriodsUseTheLocalDate) {
  // 2026-01-14 (a Wednesday) at noon, local time.
  const double today = *core::date_to_serial(false, 2026, 1, 14);
  // 25,569 is the serial of 1970-01-01, so the difference counts days since the epoch. Adding 0.5
  // makes it noon, and 86,400,000 turns days into milliseconds.
  core::ScopedFixedClock clock((today - 25'569 + 0.5) * 86'400'000.0);
  struct Case {
    const char* period;
    int day_offset;
    bool holds;
  };
  // Weeks start on Sunday: three days back is Sunday the 11th and still this week, four days back
  // is Saturday and last week. The last seven days include today, so -6 holds and -7 does not. The
  // month cases meet the edges: +17 is 31 January, +18 is 1 February, -14 is 31 December and -45
  // is 30 November. "Today" with a capital matches no period.
  const Case cases[] = {
      {"today", 0, true},      {"yesterday", -1, true},  {"tomorrow", 1, true},    {"today", 1, false},
      {"last7Days", -6, true}, {"last7Days", -7, false}, {"thisWeek", -3, true},   {"thisWeek", -4, false},
      {"lastWeek", -4, true},  {"nextWeek", 4, true},    {"thisMonth", 17, true},  {"thisMonth", 18, false},
      {"lastMonth", -14, true}, {"lastMonth", -45, false}, {"nextMonth", 18, true}, {"Today", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.day_offset));
    Book b;
    // The quarter day puts a time into the cell that differs from the clock's noon, so only the
    // date part may decide.
    b.sheet().put_value(0, 0, Value::number(today + c.day_offset + 0.25));
    b.rule("A1", CfRule{CfRule::TimePeriod{c.period, kRed}});
    EXPECT_EQ(b.styled(0, 0), c.holds);
  }
}

}  // namespace
}  // namespace tabulon::engine
