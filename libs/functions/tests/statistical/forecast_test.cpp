// Forecast timelines, the regular series built from the FORECAST.ETS arguments, and the
// exponential-smoothing functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/function_testing.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/functions/forecast_timeline.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

// Gives the serial in the 1900 date system. The result is dereferenced without a check, so the
// date passed in must exist in that system.
double serial(int year, int month, int day) {
  return *core::date_to_serial(false, year, month, day);
}

// The first (or last) day of `count` consecutive months from year/month, `step` months apart.
std::vector<double> monthly(int year, int month, int count, int step, bool month_end) {
  std::vector<double> dates;
  for (int idx = 0; idx < count; ++idx) {
    // Counts months from year 0 with January as 0, so that division and remainder carry over into
    // the next year. Starting in January 2024, twelve months on is 24288 + 12 = 24300, which gives
    // year 2025 and month 1.
    const int index = year * 12 + (month - 1) + idx * step;
    const int y = index / 12;
    const int m = index % 12 + 1;
    // The last day is looked up for each month anew, so month ends follow 31, 28 or 29, 31, 30 and
    // so on.
    dates.push_back(month_end ? serial(y, m, core::days_in_month(false, y, m)) : serial(y, m, 1));
  }
  return dates;
}

// Turns a list into a one-column array, the shape in which the tests hand over both values and
// timelines.
Value number_column(const std::vector<double>& xs) {
  std::vector<Value> cells;
  for (double x : xs) cells.push_back(num(x));
  return array(xs.size(), 1, std::move(cells));
}

// Consecutive whole numbers. They serve as plain daily dates and, used as values too, as an
// exactly straight line.
std::vector<double> days(int first, int count) {
  std::vector<double> xs;
  for (int idx = 0; idx < count; ++idx) xs.push_back(first + idx);
  return xs;
}

// A timeline is read either as a fixed distance or as calendar months, on a fixed day or at the
// month's end. Calendar months have 28 to 31 days, so no fixed step fits them once several are
// present.
TEST(ForecastTimeline, DetectsTheStep) {
  struct Case {
    std::string name;
    std::vector<double> points;
    TimelineKind kind;
    double step;
    // Compared for the month kinds only; the 0 in the fixed-step cases is a filler.
    std::uint32_t day;
  };
  std::vector<double> fifteenths;
  // Months 1, 4, 7 and 10, each on the 15th.
  for (int q = 0; q < 4; ++q) fifteenths.push_back(serial(2023, 1 + 3 * q, 15));
  // A gap does not hide the step: 1, 2, 3, 5 still has step 1. Two month starts offer a single
  // distance of 31 days, which a fixed step explains fully, so the month reading is not chosen.
  // January, March and May 31 fit both month rules, and the fixed day is preferred, with a step of
  // 2 months.
  const std::vector<Case> cases = {
      {"days with one missing", {1, 2, 3, 5}, TimelineKind::Step, 1, 0},
      {"plain numbers", {0.5, 1.0, 2.5}, TimelineKind::Step, 0.5, 0},
      {"first of each month", monthly(2024, 1, 12, 1, false), TimelineKind::MonthDay, 1, 1},
      {"month ends", monthly(2023, 1, 12, 1, true), TimelineKind::MonthEnd, 1, 31},
      {"quarterly on the 15th", fifteenths, TimelineKind::MonthDay, 3, 15},
      {"two month starts are 31 days apart",
       {serial(2024, 1, 1), serial(2024, 2, 1)},
       TimelineKind::Step,
       31,
       0},
      {"on the 31st: both rules hold, day wins",
       {serial(2023, 1, 31), serial(2023, 3, 31), serial(2023, 5, 31)},
       TimelineKind::MonthDay,
       2,
       31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto timeline = detect_timeline(c.points, false);
    // The result is dereferenced below, so a failed detection has to end the test here.
    ASSERT_TRUE(timeline.has_value());
    EXPECT_EQ(timeline->kind, c.kind);
    EXPECT_EQ(timeline->step, c.step);
    if (c.kind != TimelineKind::Step) {
      EXPECT_EQ(timeline->day, c.day);
    }
  }
  // Distances of 1.5 and 1.6 are not whole multiples of the smaller one, so no step exists.
  const std::vector<double> irregular = {1, 2.5, 4.1};
  EXPECT_EQ(detect_timeline(irregular, false).error(), CellError::Num);
  // The days 3, 5 and 3 rule out both month rules, and the distances of 33 and 26 days rule out a
  // fixed step.
  const std::vector<double> mixed_days = {serial(2023, 1, 3), serial(2023, 2, 5),
                                          serial(2023, 3, 3)};
  EXPECT_EQ(detect_timeline(mixed_days, false).error(), CellError::Num);
}

// step_of counts from the first point, while date_at and steps_after_last count from the last.
// Mixing up the two origins would shift each forecast by the length of the series.
TEST(ForecastTimeline, PositionsAndDates) {
  // Month ends of 2023: the point after December 2023 is 31 January 2024, then 29 February.
  const auto ends = Timeline::from_dates(monthly(2023, 1, 12, 1, true), false);
  ASSERT_TRUE(ends.has_value());
  // Positions start at 0, so twelve months end at 11.
  EXPECT_EQ(ends->last_index, 11);
  EXPECT_EQ(ends->date_at(1), serial(2024, 1, 31));
  EXPECT_EQ(ends->date_at(2), serial(2024, 2, 29));
  // April is three steps after January, the first point.
  EXPECT_EQ(ends->step_of(serial(2023, 4, 30)), 3.0);
  // The 15th of a 30-day month lies half a step before that month's point.
  EXPECT_EQ(ends->step_of(serial(2023, 4, 15)), 2.5);
  EXPECT_EQ(ends->steps_after_last(serial(2024, 3, 31)), 3.0);

  // Anchored on the 31st: shorter months take their last day.
  const std::vector<double> thirty_firsts = {serial(2022, 12, 31), serial(2023, 1, 31),
                                             serial(2023, 3, 31)};
  const auto on_31st = Timeline::from_dates(thirty_firsts, false);
  // February is missing from these dates: one empty position among four, which is within the
  // allowed share.
  ASSERT_TRUE(on_31st.has_value());
  // Each of the dates is also a month end, so this confirms the fixed day is preferred before the
  // shorter months are tried.
  ASSERT_EQ(on_31st->kind, TimelineKind::MonthDay);
  EXPECT_EQ(on_31st->step_of(serial(2023, 2, 28)), 2.0);
  EXPECT_EQ(on_31st->date_at(1), serial(2023, 4, 30));
  // After 30 April the next point goes back to the 31st, so each date is worked out from the
  // anchor day and not from the shortened date before it.
  EXPECT_EQ(on_31st->date_at(2), serial(2023, 5, 31));

  // No dates before 1900.
  const Timeline early{TimelineKind::MonthDay, 1, 12.0 * 1899 + 11, 1, false, 0};
  // 12 * 1899 + 11 is December 1899 when months are counted from year 0 with January as 0. It has
  // no serial, and one step later is the first date that has one.
  EXPECT_FALSE(early.date_at(0).has_value());
  EXPECT_EQ(early.date_at(1), serial(1900, 1, 1));

  const std::vector<double> numbers = {10, 12, 14};
  const auto step = Timeline::from_dates(numbers, false);
  ASSERT_TRUE(step.has_value());
  // The step is 2 and the last point 14, so three steps on is 14 + 3 * 2 = 20. The position of 15
  // is (15 - 10) / 2 = 2.5, counted from the first point.
  EXPECT_EQ(step->date_at(3), 20.0);
  EXPECT_EQ(step->step_of(15.0), 2.5);
}

// The share of gaps is taken over all positions from the first to the last, not over the points
// given.
TEST(ForecastTimeline, AtMostThirtyPercentGaps) {
  // Ten positions: three gaps are accepted, four are not.
  const std::vector<double> three_gaps = {0, 1, 3, 4, 6, 7, 9};
  const std::vector<double> four_gaps = {0, 1, 3, 4, 7, 9};
  // Only position 4 is empty, a share of 20 percent, and the last index still counts that
  // position.
  const std::vector<double> one_of_five = {1, 2, 3, 5};
  // Positions 1 to 6 with 3, 4 and 5 empty, a share of 50 percent.
  const std::vector<double> half = {1, 2, 6};
  // Neither sorted nor unique: it comes down to 1, 2, 3, whose last index is 2.
  const std::vector<double> repeats = {3, 1, 2, 2, 3};
  EXPECT_TRUE(Timeline::from_dates(three_gaps, false).has_value());
  EXPECT_FALSE(Timeline::from_dates(four_gaps, false).has_value());
  EXPECT_EQ(Timeline::from_dates(one_of_five, false)->last_index, 4);
  EXPECT_FALSE(Timeline::from_dates(half, false).has_value());
  EXPECT_EQ(Timeline::from_dates(repeats, false)->last_index, 2);
  // A NaN compares false with every number, so it could upset sorting and slip through range
  // checks; it has to be refused outright.
  const std::vector<double> with_nan = {1, 2, std::nan("")};
  EXPECT_FALSE(Timeline::from_dates(with_nan, false).has_value());
}

// build_ets_series through its arguments: (values, timeline, options...).
ArgResult<EtsSeries> series_of(std::vector<FunctionArg> args) {
  FakeContext ctx;
  // The seasonality position is marked as absent because these argument lists have none;
  // completion sits at 2 and aggregation at 3. An options error leaves the function here, so bad
  // options are reported before the series is built.
  TB_TRY(const EtsOptions options, parse_ets_options(args, kNoArgument, 2, 3));
  return build_ets_series(args, ctx, 0, 1, options);
}

// Follows the path from raw cells to a regular series: pair each value with its date, merge equal
// dates, sort, then fill the empty positions.
TEST(EtsSeries, PairsAggregatesAndCompletes) {
  struct Case {
    std::string name;
    std::vector<FunctionArg> args;
    std::vector<double> values;
  };
  // By default a gap is filled on the line between its neighbours: 30 and 50 give 40, and with
  // completion 0 it becomes 0. Equal dates are averaged unless another aggregation is named, so 4
  // and 6 on one date give 5, or 10 when summed. An empty value beside a date is treated as a gap,
  // yet counted with aggregation 3 it contributes 0. A pair with both cells empty is dropped
  // altogether.
  const std::vector<Case> cases = {
      {"a missing day is interpolated",
       {cell(number_column({10, 20, 30, 50})), cell(number_column({1, 2, 3, 5}))},
       {10, 20, 30, 40, 50}},
      {"points are sorted by date",
       {cell(number_column({30, 10, 20})), cell(number_column({3, 1, 2}))},
       {10, 20, 30}},
      {"two values on one date average",
       {cell(number_column({4, 6, 1})), cell(number_column({1, 1, 2}))},
       {5, 1}},
      {"aggregation 7 sums",
       {cell(number_column({4, 6, 1})), cell(number_column({1, 1, 2})), direct(num(1)), direct(num(7))},
       {10, 1}},
      {"aggregation 2 counts",
       {cell(number_column({4, 6, 1})), cell(number_column({1, 1, 2})), direct(num(1)), direct(num(2))},
       {2, 1}},
      {"aggregation 5 takes the median",
       {cell(number_column({4, 9, 6, 1})), cell(number_column({1, 1, 1, 2})), direct(num(1)), direct(num(5))},
       {6, 1}},
      {"an empty value leaves a gap",
       {cell(array(4, 1, {num(1), num(2), empty(), num(4)})), cell(number_column({1, 2, 3, 4}))},
       {1, 2, 3, 4}},
      {"counted, an empty value is 0",
       {cell(array(4, 1, {num(1), num(2), empty(), num(4)})), cell(number_column({1, 2, 3, 4})),
        direct(num(1)), direct(num(3))},
       {1, 1, 0, 1}},
      {"without completion a gap is 0",
       {cell(number_column({10, 20, 30, 50})), cell(number_column({1, 2, 3, 5})), direct(num(0))},
       {10, 20, 30, 0, 50}},
      {"a row pairs with a column", {cell(row_of({1, 2, 3})), cell(number_column({7, 8, 9}))}, {1, 2, 3}},
      {"an empty pair is skipped",
       {cell(array(3, 1, {num(1), empty(), num(3)})), cell(array(3, 1, {num(1), empty(), num(2)}))},
       {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto series = series_of(c.args);
    // On failure the error text is printed, since the values cannot be compared.
    ASSERT_TRUE(series.has_value()) << series.error().text();
    EXPECT_EQ(series->values, c.values);
  }
}

// Tells apart the errors for lists that do not match (#N/A), cells of the wrong type (#VALUE!) and
// series or options that cannot be used (#NUM!).
TEST(EtsSeries, Errors) {
  struct Case {
    std::string name;
    std::vector<FunctionArg> args;
    CellError error;
  };
  // Errors found in the cells are passed on unchanged, whether in the values or in the dates. One
  // date given twice merges into a single point, which leaves no distance to take a step from, the
  // same as a series of one point. A number without a date is an error, while a date without a
  // number is accepted as a gap.
  const std::vector<Case> cases = {
      {"12 values against 13 dates",
       {cell(number_column(days(1, 12))), cell(number_column(days(1, 13)))},
       CellError::NA},
      {"a text value",
       {cell(array(3, 1, {num(1), text("x"), num(3)})), cell(number_column({1, 2, 3}))},
       CellError::Value},
      {"a number without a date",
       {cell(number_column({1, 2, 3})), cell(array(3, 1, {num(1), empty(), num(3)}))},
       CellError::Value},
      {"an error date",
       {cell(number_column({1, 2})), cell(array(2, 1, {num(1), err(CellError::NA)}))},
       CellError::NA},
      {"an error value",
       {cell(array(2, 1, {err(CellError::Div0), num(1)})), cell(number_column({1, 2}))},
       CellError::Div0},
      {"half the positions empty",
       {cell(number_column({1, 2, 3})), cell(number_column({1, 2, 6}))},
       CellError::Num},
      {"one point", {cell(number_column({1})), cell(number_column({1}))}, CellError::Num},
      {"one date twice", {cell(number_column({1, 2})), cell(number_column({5, 5}))}, CellError::Num},
      {"no value at all",
       {cell(array(2, 1, {empty(), empty()})), cell(number_column({1, 2}))},
       CellError::Num},
      {"completion 2",
       {cell(number_column({1, 2})), cell(number_column({1, 2})), direct(num(2))},
       CellError::Num},
      {"aggregation 8",
       {cell(number_column({1, 2})), cell(number_column({1, 2})), direct(num(1)), direct(num(8))},
       CellError::Num},
      {"aggregation -1",
       {cell(number_column({1, 2})), cell(number_column({1, 2})), direct(num(1)), direct(num(-1))},
       CellError::Num},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto series = series_of(c.args);
    // Reading the error of a result that holds a series is not allowed, so success has to stop the
    // test first.
    ASSERT_FALSE(series.has_value());
    EXPECT_EQ(series.error(), c.error);
  }
}

// One number chooses the mode: 1 asks for detection, 0 for no season, and larger numbers fix the
// period after truncation, so 7.9 becomes 7.
TEST(EtsOptions, Seasonality) {
  struct Case {
    double x;
    EtsOptions::Seasonality mode;
    // Stays 0 unless the period is fixed.
    std::uint64_t period;
  };
  const Case cases[] = {{1, EtsOptions::Seasonality::Auto, 0},
                        {0, EtsOptions::Seasonality::None, 0},
                        {7.9, EtsOptions::Seasonality::Fixed, 7},
                        {8760, EtsOptions::Seasonality::Fixed, 8760}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const std::vector<FunctionArg> args = {direct(num(c.x))};
    // The list holds just the seasonality, at position 0; the other two options are marked absent
    // and keep their defaults.
    const auto options = parse_ets_options(args, 0, kNoArgument, kNoArgument);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->seasonality, c.mode);
    EXPECT_EQ(options->period, c.period);
  }
  // The first number past the upper limit, since 8760 is accepted above, and a negative one.
  for (double bad : {8761.0, -1.0}) {
    const std::vector<FunctionArg> args = {direct(num(bad))};
    EXPECT_EQ(parse_ets_options(args, 0, kNoArgument, kNoArgument).error(), CellError::Num) << bad;
  }
  // Left empty between commas: the default; a blank cell reads as 0 (no season).
  const std::vector<FunctionArg> gap = {direct(empty())};
  EXPECT_EQ(parse_ets_options(gap, 0, kNoArgument, kNoArgument)->seasonality,
            EtsOptions::Seasonality::Auto);
  const std::vector<FunctionArg> blank = {cell(empty())};
  EXPECT_EQ(parse_ets_options(blank, 0, kNoArgument, kNoArgument)->seasonality,
            EtsOptions::Seasonality::None);
}

// Each call gets a fresh context with the default date system. A test that needs another setting,
// such as the 1904 dates below, has to call the registry with a context of its own.
Value forecast_call(std::string_view name, std::vector<FunctionArg> args) {
  FakeContext ctx;
  return call_function(name, std::move(args), ctx);
}

// Uses EXPECT because an ASSERT can only be used in a function that returns void. A wrong type is
// recorded with the value printed, and the read below is still attempted.
double number(const Value& v) {
  EXPECT_TRUE(v.is_number()) << ::testing::PrintToString(v);
  return v.as_number();
}

// Four cycles of a 12-value pattern with no shorter repetition, on a slight trend.
std::vector<double> four_cycles() {
  // The numbers 1 to 12 in mixed order, each once, so that no part of the cycle repeats.
  const double pattern[] = {3, 7, 1, 9, 4, 12, 6, 2, 10, 5, 8, 11};
  std::vector<double> ys;
  // The trend adds 1.2 per cycle, little against a pattern that spans 11, so the season stays
  // dominant.
  for (int t = 0; t < 48; ++t) ys.push_back(20 + 0.1 * t + pattern[t % 12]);
  return ys;
}

// A clear cycle is found at its full length of 12; a series that is too short or has no cycle
// reports 0, meaning no season.
TEST(ForecastEts, Seasonality) {
  EXPECT_EQ(
      forecast_call("FORECAST.ETS.SEASONALITY", {cell(number_column(four_cycles())), cell(number_column(days(1, 48)))}),
      num(12));
  EXPECT_EQ(forecast_call("FORECAST.ETS.SEASONALITY", {cell(number_column({5, 1, 7})), cell(number_column({1, 2, 3}))}),
            num(0));
  EXPECT_EQ(
      forecast_call("FORECAST.ETS.SEASONALITY", {cell(number_column(days(1, 20))), cell(number_column(days(1, 20)))}),
      num(0));
}

// Each series here is exact, so the forecast can be worked out by hand rather than taken from
// stored results.
TEST(ForecastEts, ForecastsContinueTheSeries) {
  // A straight line continues.
  EXPECT_NEAR(number(forecast_call("FORECAST.ETS",
                          {direct(num(13)), cell(number_column(days(1, 10))), cell(number_column(days(1, 10)))})),
              13, 1e-9);
  // An exact season of 4 on a trend: the forecasts follow the pattern's phase.
  const double pattern[] = {5, -3, 1, -3};
  std::vector<double> ys;
  // The index t starts at 0 while the dates start at 1, so date d belongs to t = d - 1.
  for (int t = 0; t < 24; ++t) ys.push_back(10 + 0.5 * t + pattern[t % 4]);
  const Value values = number_column(ys);
  const Value dates = number_column(days(1, 24));
  for (int ahead = 1; ahead <= 4; ++ahead) {
    SCOPED_TRACE(ahead);
    // Date 25 is t = 24, which is phase 0 of the pattern: 10 + 12 + 5 = 27 is expected. A shift by
    // one phase would give a clearly different number.
    const int t = 23 + ahead;
    EXPECT_NEAR(number(forecast_call("FORECAST.ETS",
                            {direct(num(24 + ahead)), cell(values), cell(dates), direct(num(4))})),
                10 + 0.5 * t + pattern[t % 4], 1e-6);
  }
  // Halfway between two future steps: the mean of both forecasts.
  const double f1 = number(forecast_call("FORECAST.ETS", {direct(num(25)), cell(values), cell(dates)}));
  // No season is given for these forecasts, so the period is detected; the checks below must leave
  // it out as well to stay comparable.
  const double f2 = number(forecast_call("FORECAST.ETS", {direct(num(26)), cell(values), cell(dates)}));
  EXPECT_NEAR(number(forecast_call("FORECAST.ETS", {direct(num(25.5)), cell(values), cell(dates)})),
              (f1 + f2) / 2, 1e-12);
  // The target is lifted over an array of dates.
  const Value lifted = forecast_call("FORECAST.ETS", {direct(row_of({25, 26})), cell(values), cell(dates)});
  // Compared exactly, so a lifted call has to run the same calculation for each date as a single
  // call does.
  EXPECT_EQ(lifted, row_of({f1, f2}));
  // Fewer values than two seasons still fit.
  EXPECT_TRUE(forecast_call("FORECAST.ETS", {direct(num(7)), cell(number_column({3, 5, 4, 6, 4, 7})),
                                    cell(number_column(days(1, 6))), direct(num(4))})
                  .is_number());
}

// Covers the near end of the allowed targets: the last date itself is accepted, an earlier one is
// not.
TEST(ForecastEts, TargetDate) {
  // Only the array inside the argument is kept; it is wrapped again for each call.
  const Value values = cell(number_column({3, 8, 4, 9, 5, 11, 6})).value;
  const Value dates = number_column(days(1, 7));
  // At the last date: the smoothed value there, not the observation.
  const Value at_last = forecast_call("FORECAST.ETS", {direct(num(7)), cell(values), cell(dates)});
  EXPECT_TRUE(at_last.is_number());
  // The last observation is 6, so returning it unchanged would mean the smoothing was skipped.
  EXPECT_NE(at_last, num(6));
  // Date 6 lies before the last date, 7, and is refused although it is part of the timeline.
  EXPECT_EQ(forecast_call("FORECAST.ETS", {direct(num(6)), cell(values), cell(dates)}), err(CellError::Num));
  EXPECT_EQ(forecast_call("FORECAST.ETS", {direct(text("x")), cell(values), cell(dates)}),
            err(CellError::Value));
}

// The statistics are checked by properties that hold for any correct fit, so the test does not
// depend on the exact result of the optimisation.
TEST(ForecastEts, Statistics) {
  const Value values = number_column(four_cycles());
  const Value dates = number_column(days(1, 48));
  for (int statistic = 1; statistic <= 3; ++statistic) {
    SCOPED_TRACE(statistic);
    // Statistics 1 to 3 are smoothing weights, hence the limits 0 and 1, both allowed.
    const double p =
        number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(statistic))}));
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
  }
  // The statistic number is truncated, so 2.9 selects 2.
  EXPECT_EQ(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(2.9))}),
            forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(2))}));
  const double mae = number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(6))}));
  const double rmse =
      number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(7))}));
  EXPECT_GT(rmse, 0.0);
  // A root mean square is never below the mean of the absolute errors, so this catches the two
  // being swapped.
  EXPECT_GE(rmse, mae);
  EXPECT_GT(number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(4))})), 0.0);
  EXPECT_GT(number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(5))})), 0.0);

  // Statistic 8 is the step of the timeline, 1 for consecutive days.
  EXPECT_EQ(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(8))}), num(1));
  // The first of each month of a leap year, 13 points: 366 days over 12 steps.
  EXPECT_EQ(
      forecast_call("FORECAST.ETS.STAT", {cell(number_column(days(1, 13))),
                                 cell(number_column(monthly(2024, 1, 13, 1, false))), direct(num(8))}),
      num(30.5));
  // The same months in a 1904 workbook.
  std::vector<double> months_1904;
  // Month 13 carries over into January 2025, so the thirteen dates span the whole leap year.
  for (int month = 1; month <= 13; ++month)
    months_1904.push_back(
        *core::date_to_serial(true, 2024 + (month - 1) / 12, (month - 1) % 12 + 1, 1));
  FakeContext ctx_1904;
  // The serials above were made in the 1904 system. Read in the 1900 system they would no longer
  // be the first of each month, and the month step would not be recognised.
  ctx_1904.uses_1904 = true;
  EXPECT_EQ(call_function("FORECAST.ETS.STAT",
                          {cell(number_column(days(1, 13))), cell(number_column(months_1904)), direct(num(8))},
                          ctx_1904),
            num(30.5));
  // The numbers just outside the valid range of 1 to 8.
  for (double bad : {0.0, 9.0}) {
    EXPECT_EQ(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(bad))}),
              err(CellError::Num));
  }
  // Statistic 4 sets the error against the changes within the series, and a constant series has
  // none, so the division fails.
  EXPECT_EQ(forecast_call("FORECAST.ETS.STAT",
                 {cell(number_column({4, 4, 4, 4})), cell(number_column(days(1, 4))), direct(num(4))}),
            err(CellError::Div0));
}

// Checks the interval against the model's own error from FORECAST.ETS.STAT, which links the two
// functions without any stored interval.
TEST(ForecastEts, ConfidenceInterval) {
  const Value values = number_column(four_cycles());
  const Value dates = number_column(days(1, 48));
  // One step ahead the half-width is z * sigma, sigma the root mean squared one-step error.
  const double rmse =
      number(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(dates), direct(num(7))}));
  // The data end at date 49 - 1 = 48, so this is one step ahead. No level is given, so the default
  // of 95 percent applies.
  const double one_step =
      number(forecast_call("FORECAST.ETS.CONFINT", {direct(num(49)), cell(values), cell(dates)}));
  // The factor is the normal quantile at 0.975, because 95 percent leaves 2.5 percent on each
  // side. The tolerance is relative to the interval.
  EXPECT_NEAR(one_step, 1.959963984540054 * rmse, 1e-12 * one_step);
  const double at_90 = number(
      forecast_call("FORECAST.ETS.CONFINT", {direct(num(49)), cell(values), cell(dates), direct(num(0.9))}));
  // A level of 90 percent leaves 5 percent on each side, which gives the quantile at 0.95.
  EXPECT_NEAR(at_90, 1.6448536269514722 * rmse, 1e-12 * at_90);
  // Further ahead the interval widens.
  EXPECT_GT(number(forecast_call("FORECAST.ETS.CONFINT", {direct(num(70)), cell(values), cell(dates)})),
            one_step);
  // The level must lie strictly between 0 and 1: at 1 the interval would be infinitely wide, at 0
  // it would have no width.
  for (double bad : {0.0, 1.0}) {
    EXPECT_EQ(forecast_call("FORECAST.ETS.CONFINT",
                   {direct(num(49)), cell(values), cell(dates), direct(num(bad))}),
              err(CellError::Num));
  }
}

}  // namespace
}  // namespace tabulon::functions

namespace tabulon::functions {
namespace {

using namespace testing;

// Results of an independent transcription of the model (data/ets_reference.py) on a few
// series dated 1 .. n.
struct EtsReference {
  // Labels the failure output. The fields are filled by position from the data rows, so their
  // order here has to match the order in which the data is written.
  std::string name;
  std::vector<double> values;
  double period;
  std::vector<double> statistics;  // STAT 1 .. 7
  std::vector<double> forecasts;   // 0, 1, 2.5 and 13 steps after the last value
  std::vector<double> intervals;   // at 1, 2.5 and 13 steps, 95 %
};

// The data is included inside the braces, so it must consist of initialisers for this struct,
// separated by commas, and nothing else.
const EtsReference kEtsReferences[] = {
#include "statistical/data/ets_reference.inc"
};

// Sends each reference series through the public functions and compares season, statistics,
// forecasts and intervals with the stored results.
TEST(ForecastEts, MatchesTheReferenceModel) {
  for (const EtsReference& r : kEtsReferences) {
    SCOPED_TRACE(r.name);
    const double n = static_cast<double>(r.values.size());
    const Value values = number_column(r.values);
    std::vector<double> dates;
    // The dates run from 1 to n, so the last date equals the number of values and a target is
    // simply n plus the steps ahead.
    for (double d = 1; d <= n; ++d) dates.push_back(d);
    const Value timeline = number_column(dates);
    // The tolerance is absolute for results up to 1 and relative above: 1e-9 for 0.5, but 2.5e-7
    // for 250. The ASSERT leaves only this lambda, so after a wrong type the remaining comparisons
    // still run.
    auto near = [](const Value& got, double want) {
      ASSERT_TRUE(got.is_number()) << ::testing::PrintToString(got);
      EXPECT_NEAR(got.as_number(), want, 1e-9 * std::max(1.0, std::fabs(want)));
    };
    near(forecast_call("FORECAST.ETS.SEASONALITY", {cell(values), cell(timeline)}), r.period);
    // Statistics are numbered from 1 and stored from index 0, hence the subtraction below.
    // Statistic 8 is left out, as the reference holds seven.
    for (int statistic = 1; statistic <= 7; ++statistic) {
      SCOPED_TRACE(statistic);
      near(forecast_call("FORECAST.ETS.STAT", {cell(values), cell(timeline), direct(num(statistic))}),
           r.statistics[statistic - 1]);
    }
    // These distances have to stay in the order of the stored forecasts, because both are read
    // with the same index.
    const double ahead[] = {0, 1, 2.5, 13};
    for (int idx = 0; idx < 4; ++idx) {
      SCOPED_TRACE(ahead[idx]);
      near(forecast_call("FORECAST.ETS", {direct(num(n + ahead[idx])), cell(values), cell(timeline)}),
           r.forecasts[idx]);
      // Intervals are stored for 1, 2.5 and 13 steps only, so distance 0 is skipped and the index
      // moves down by one.
      if (idx > 0) {
        near(forecast_call("FORECAST.ETS.CONFINT",
                  {direct(num(n + ahead[idx])), cell(values), cell(timeline)}),
             r.intervals[idx - 1]);
      }
    }
  }
}

}  // namespace
}  // namespace tabulon::functions
