// Forecast timelines and the regular series the FORECAST.ETS functions work on.
//
// A numeric step is tried first: points a whole number of days apart always give a Step
// timeline, and monthly points give a month timeline only because months differ in length.
#include "tabulon/functions/forecast_timeline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions {
namespace {

// Largest share of positions that may lack an entry, shared by from_dates and build_ets_series.
// The comparison is strict: of 10 positions, 3 may be missing and 4 fail.
constexpr double kMaxGapShare = 0.3;
// Checked against the cell count, blanks included, before anything is reserved for the points.
constexpr std::size_t kMaxSeriesCells = 200'000;
constexpr double kMaxSeasonPeriod = 8760.0;

std::unexpected<CellError> num_failure() { return std::unexpected(CellError(CellError::Num)); }

double days_in(bool date1904, std::int64_t year, std::int64_t month) {
  return static_cast<double>(core::days_in_month(date1904, year, month));
}

// A serial split into its date parts. month_index numbers the months without a break across years,
// so December to January differs by 1 and plain subtraction gives the months between two dates.
struct Calendar {
  std::int64_t month_index;  // 12 * year + month - 1
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;
};

// The calendar date of a serial, or nothing when it has none or is day 0 of January 1900.
std::optional<Calendar> calendar_of(bool date1904, double serial) {
  const auto parts = core::serial_to_date(date1904, serial);
  if (!parts || parts->day == 0) return std::nullopt;
  return Calendar{12 * std::int64_t{parts->year} + parts->month - 1, parts->year, parts->month,
                  parts->day};
}

// Rounds to the nearest whole number, halves away from zero; nothing when not finite.
std::optional<std::int64_t> nearest(std::optional<double> x) {
  // The bound lies just below 2^53, so every value let through fits std::int64_t and the cast is
  // defined.
  if (!x || !std::isfinite(*x) || std::fabs(*x) > 9e15) return std::nullopt;
  return static_cast<std::int64_t>(std::round(*x));
}

// An optional argument counts when the call has it and it is not left empty (a blank
// referenced cell counts and reads as 0).
bool given(std::span<const FunctionArg> args, std::size_t i) {
  return i != kNoArgument && i < args.size() && arg_supplied(args, i);
}

// A given option: a finite number truncated toward zero.
ArgResult<double> option_number(std::span<const FunctionArg> args, std::size_t i) {
  // Truncation comes before any range check of the callers: 1.9 counts as 1, and -0.5 becomes
  // -0.0, which compares equal to 0 and is accepted as 0.
  TB_TRY(const double x, arg_number(args, i));
  if (!std::isfinite(x)) return num_failure();
  return std::trunc(x);
}

// One row of the input. has_value is false for a blank value cell beside a date; such a point
// still takes part in finding the timeline, but its value is never read.
struct Point {
  double date;
  bool has_value;
  double value;
};

// Combines the values met on one position (see EtsOptions::aggregation); nothing for an
// empty group unless the code counts.
std::optional<double> aggregate(std::vector<double>& group, std::uint8_t code) {
  // The group holds numbers only, so both counting codes give its size. An empty group yields 0
  // here, which the caller stores as a real value, so a position whose cells are all blank is not
  // a gap when counting.
  const double k = static_cast<double>(group.size());
  if (code == 1 || code == 2) return k;
  if (group.empty()) return std::nullopt;
  // Negative zero is the exact identity of addition: a group of only -0.0 sums to -0.0, where a
  // start of +0.0 would turn it into +0.0.
  double sum = -0.0;
  switch (code) {
    case 3:
      return *std::max_element(group.begin(), group.end());
    case 5:
      return *std::min_element(group.begin(), group.end());
    case 4: {
      // Sorting reorders the caller's vector, which is harmless because close_group clears it
      // right after. An even group takes the mean of the middle two: 1, 3, 5, 9 gives 4.
      std::sort(group.begin(), group.end());
      const std::size_t mid = group.size() / 2;
      return group.size() % 2 == 1 ? group[mid] : (group[mid - 1] + group[mid]) * 0.5;
    }
    case 6:
      for (double v : group) sum += v;
      return sum;
    default:
      for (double v : group) sum += v;
      return sum / k;
  }
}

// Gaps before the first and after the last value take that value; gaps between two values
// lie on the straight line between them.
void interpolate(std::vector<double>& values, const std::vector<char>& filled) {
  const std::size_t count = values.size();
  // The value count is no valid index and so stands for "none yet". If nothing is filled it stays,
  // both the loop and the tail fill do nothing, and the values are unchanged.
  std::size_t prev = count;  // the last filled position seen
  for (std::size_t pos = 0; pos < count; ++pos) {
    if (!filled[pos]) continue;
    if (prev == count) {
      for (std::size_t gap = 0; gap < pos; ++gap) values[gap] = values[pos];
    } else {
      const double va = values[prev];
      const double span = static_cast<double>(pos - prev);
      // With 10 at position 0 and 16 at position 3, the gaps become 10 + 1 * 6 / 3 = 12 and 10 + 2
      // * 6 / 3 = 14.
      for (std::size_t gap = prev + 1; gap < pos; ++gap)
        values[gap] = va + static_cast<double>(gap - prev) * (values[pos] - va) / span;
    }
    prev = pos;
  }
  for (std::size_t gap = prev + 1; gap < count; ++gap) values[gap] = values[prev];
}

}  // namespace

// Expects dates in ascending order without duplicates. A repeated date makes the smallest gap 0,
// which rules out the numeric step, and then fails the month path because two neighbours share a
// month. The result has last_index 0; the position of the last date is not worked out here.
ArgResult<Timeline> detect_timeline(std::span<const double> d, bool date1904) {
  const std::size_t n = d.size();
  if (n < 2) return num_failure();
  double h = std::numeric_limits<double>::infinity();
  // The smallest gap is the only candidate for the step. Gaps of 7 and 14 pass with step 7, while
  // gaps of 2 and 3 fail even though 1 divides both.
  for (std::size_t idx = 0; idx + 1 < n; ++idx) h = std::min(h, d[idx + 1] - d[idx]);
  if (h > 0.0 && std::isfinite(h)) {
    bool regular = true;
    for (std::size_t idx = 0; idx + 1 < n && regular; ++idx) {
      // Every gap must be a whole multiple of the step within 1e-6, which absorbs rounding in
      // fractional dates such as times of day. Monthly gaps of 31 and 28 give a ratio of about
      // 1.107 and go on to the month path.
      const double ratio = (d[idx + 1] - d[idx]) / h;
      regular = std::fabs(ratio - std::round(ratio)) <= 1e-6;
    }
    if (regular) return Timeline{TimelineKind::Step, 1, d[0], h, date1904, 0};
  }

  // Whole months on one day of the month, or on month ends.
  std::vector<std::int64_t> months(n);
  // Both flags are tracked in one pass because either alone is enough: the 15th of each month
  // keeps same_day, while 31 January, 28 February, 31 March keeps only month_end.
  bool same_day = true;
  bool month_end = true;
  std::int64_t first_day = 0;
  for (std::size_t idx = 0; idx < n; ++idx) {
    if (std::trunc(d[idx]) != d[idx]) return num_failure();
    const auto date = calendar_of(date1904, d[idx]);
    if (!date) return num_failure();
    if (idx == 0) first_day = date->day;
    months[idx] = date->month_index;
    same_day = same_day && date->day == first_day;
    month_end =
        month_end && static_cast<double>(date->day) == days_in(date1904, date->year, date->month);
  }
  if (!same_day && !month_end) return num_failure();
  std::int64_t step = 0;
  for (std::size_t idx = 0; idx + 1 < n; ++idx) {
    // The sorted dates must each fall in a later month than the one before. The step is the
    // greatest common divisor of the differences, so gaps of 4 and 6 months give 2; starting from
    // 0 works because gcd(0, x) is x.
    const std::int64_t diff = months[idx + 1] - months[idx];
    if (diff < 1) return num_failure();
    step = std::gcd(step, diff);
  }
  const auto first = calendar_of(date1904, std::floor(d[0]));
  if (!first || step == 0) return num_failure();
  // When both flags hold, the fixed day wins. For month timelines start holds a month index and
  // step a number of months, not serials or days.
  return Timeline{same_day ? TimelineKind::MonthDay : TimelineKind::MonthEnd,
                  static_cast<std::uint32_t>(first->day),
                  static_cast<double>(first->month_index),
                  static_cast<double>(step),
                  date1904,
                  0};
}

// Turns a date into a position counted in steps from the first date, with a fraction between
// steps. The month kinds need a calendar date and give nothing without one; the Step kind is plain
// division and may return a value that is not finite, which nearest and steps_after_last turn
// away.
std::optional<double> Timeline::step_of(double x) const noexcept {
  if (kind == TimelineKind::Step) return (x - start) / step;
  if (!std::isfinite(x)) return std::nullopt;
  const double f = std::floor(x);
  const auto date = calendar_of(date1904, f);
  if (!date) return std::nullopt;
  const double days = days_in(date1904, date->year, date->month);
  // A day the month does not reach falls back to its last day, so on a timeline of 31sts, 28
  // February 2021 lies exactly on a step.
  const double anchor =
      kind == TimelineKind::MonthDay ? std::min(days, static_cast<double>(day)) : days;
  const double months = static_cast<double>(date->month_index) - start;
  // The distance from the anchor day is a share of that month's length. On a monthly timeline
  // starting 15 January 2021, 1 February gives 1 + (1 - 15) / 28 = 0.5.
  return (months + ((static_cast<double>(date->day) - anchor) + (x - f)) / days) / step;
}

// The inverse of step_of for whole positions, k steps past last_index. Overflow, a result that is
// not finite or a year out of range gives nothing.
std::optional<double> Timeline::date_at(std::uint32_t k) const noexcept {
  std::int64_t pos = 0;
  if (__builtin_add_overflow(std::int64_t{k}, last_index, &pos)) return std::nullopt;
  if (kind == TimelineKind::Step) {
    const double x = start + static_cast<double>(pos) * step;
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
  }
  std::int64_t month_index = 0;
  // The builtins return true on overflow, so the short circuit keeps a wrapped product from being
  // used in the addition.
  if (__builtin_mul_overflow(pos, static_cast<std::int64_t>(step), &month_index) ||
      __builtin_add_overflow(month_index, static_cast<std::int64_t>(start), &month_index))
    return std::nullopt;
  // Division rounding down, also for negative indexes: 24253 gives year 2021 and month 2, and -1
  // gives year -1 and month 12.
  const std::int64_t year = month_index >= 0 ? month_index / 12 : -((11 - month_index) / 12);
  const std::int64_t month = month_index - 12 * year + 1;
  if (year < 1900 || year > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  const auto days = static_cast<std::int64_t>(days_in(date1904, year, month));
  // The day is cut to the month's length, the same rule step_of uses for its anchor, so the two
  // agree on where a step lies.
  const std::int64_t dd = kind == TimelineKind::MonthDay ? std::min<std::int64_t>(day, days) : days;
  return core::date_to_serial(date1904, year, month, dd);
}

std::optional<double> Timeline::steps_after_last(double x) const noexcept {
  const auto pos = step_of(x);
  if (!pos) return std::nullopt;
  // Negative for dates before the last position. With last_index 9, a date at position 11.5 gives
  // 2.5.
  const double after = *pos - static_cast<double>(last_index);
  return std::isfinite(after) ? std::optional<double>(after) : std::nullopt;
}

// Builds a timeline from dates alone, in any order and with repeats, and reports every failure as
// nothing rather than as an error code.
std::optional<Timeline> Timeline::from_dates(std::span<const double> points, bool date1904) {
  for (double x : points)
    if (!std::isfinite(x)) return std::nullopt;
  std::vector<double> sorted(points.begin(), points.end());
  std::stable_sort(sorted.begin(), sorted.end());
  // Duplicates have to go first: detect_timeline rejects them, and the gap share below compares
  // positions with distinct dates.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty()) return std::nullopt;
  auto timeline = detect_timeline(sorted, date1904);
  if (!timeline) return std::nullopt;
  const auto last = nearest(timeline->step_of(sorted.back()));
  if (!last || *last < 0 || *last >= kMaxTimelineSteps) return std::nullopt;
  const double positions = static_cast<double>(*last + 1);
  if (positions - static_cast<double>(sorted.size()) > kMaxGapShare * positions)
    return std::nullopt;
  timeline->last_index = *last;
  return *timeline;
}

ArgResult<EtsOptions> parse_ets_options(std::span<const FunctionArg> args,
                                        std::size_t seasonality_at, std::size_t completion_at,
                                        std::size_t aggregation_at) {
  // Options not given keep the defaults of EtsOptions.
  EtsOptions options;
  if (given(args, seasonality_at)) {
    TB_TRY(const double x, option_number(args, seasonality_at));
    // 0 and 1 are switches, not periods, so a fixed period starts at 2. Negative numbers reach the
    // final branch and fail.
    if (x == 1.0) {
      options.seasonality = EtsOptions::Seasonality::Auto;
    } else if (x == 0.0) {
      options.seasonality = EtsOptions::Seasonality::None;
    } else if (x >= 2.0 && x <= kMaxSeasonPeriod) {
      options.seasonality = EtsOptions::Seasonality::Fixed;
      options.period = static_cast<std::uint64_t>(x);
    } else {
      return num_failure();
    }
  }
  if (given(args, completion_at)) {
    TB_TRY(const double x, option_number(args, completion_at));
    if (x != 0.0 && x != 1.0) return num_failure();
    options.data_completion = x == 1.0;
  }
  if (given(args, aggregation_at)) {
    TB_TRY(const double x, option_number(args, aggregation_at));
    if (x < 0.0 || x > 7.0) return num_failure();
    // Codes 0 and 1 both select the average, stored as 0, and the others move down by one to the
    // codes aggregate switches on: 5 becomes 4, the median.
    options.aggregation = static_cast<std::uint8_t>(x <= 1.0 ? 0.0 : x - 1.0);
  }
  return options;
}

ArgResult<EtsSeries> build_ets_series(std::span<const FunctionArg> args, const FunctionContext& ctx,
                                      std::size_t values_at, std::size_t timeline_at,
                                      const EtsOptions& options) {
  if (values_at >= args.size() || timeline_at >= args.size())
    return std::unexpected(CellError::Value);
  const bool date1904 = ctx.date1904();
  const ArrayView value_view = as_array_view(args[values_at].value);
  const ArrayView date_view = as_array_view(args[timeline_at].value);
  const std::span<const Value> value_cells = value_view.cells();
  const std::span<const Value> date_cells = date_view.cells();
  if (value_cells.size() != date_cells.size()) return std::unexpected(CellError::NA);
  if (value_cells.size() > kMaxSeriesCells) return num_failure();

  std::vector<Point> points;
  points.reserve(value_cells.size());
  for (std::size_t idx = 0; idx < value_cells.size(); ++idx) {
    const Value& v = value_cells[idx];
    const Value& t = date_cells[idx];
    // Cells are read in order and the first error wins; within one pair, the date's error comes
    // before the value's.
    if (t.is_error()) return std::unexpected(t.as_error());
    if (v.is_error()) return std::unexpected(v.as_error());
    if (!v.is_number() && !v.is_empty()) return std::unexpected(CellError::Value);
    // Only a pair blank on both sides is skipped. A number beside a blank date fails the next
    // check, and a date beside a blank value is kept as a point without a value.
    if (v.is_empty() && t.is_empty()) continue;
    if (!t.is_number() || !std::isfinite(t.as_number())) return std::unexpected(CellError::Value);
    points.push_back(Point{t.as_number(), v.is_number(), v.as_number()});
  }
  // Sorting brings points of one position together, which the grouping below relies on. Stability
  // keeps repeated dates in cell order, so sums are added in a predictable order.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.date < b.date; });
  if (points.size() < 2) return num_failure();

  std::vector<double> dates;
  dates.reserve(points.size());
  for (const Point& p : points)
    if (dates.empty() || dates.back() != p.date) dates.push_back(p.date);
  if (dates.size() < 2) return num_failure();
  TB_TRY(const Timeline timeline, detect_timeline(dates, date1904));
  const auto last = nearest(timeline.step_of(dates.back()));
  if (!last || *last < 1 || *last >= kMaxTimelineSteps) return num_failure();
  const auto positions = static_cast<std::size_t>(*last + 1);

  EtsSeries series;
  series.timeline = timeline;
  series.values.assign(positions, 0.0);
  std::vector<char> filled(positions, 0);
  std::vector<double> group;
  // -1 marks that no group is open yet, so the first call of close_group writes nothing.
  std::int64_t group_pos = -1;
  auto close_group = [&]() {
    if (group_pos < 0) return;
    const auto value = aggregate(group, options.aggregation);
    if (value) {
      series.values[static_cast<std::size_t>(group_pos)] = *value;
      filled[static_cast<std::size_t>(group_pos)] = 1;
    }
    group.clear();
  };
  for (const Point& p : points) {
    const auto pos = nearest(timeline.step_of(p.date));
    // Guards the writes in close_group: group_pos only takes positions that are valid indexes of
    // values and filled.
    if (!pos || *pos < 0 || *pos > *last) return num_failure();
    if (*pos != group_pos) {
      close_group();
      group_pos = *pos;
    }
    if (p.has_value) group.push_back(p.value);
  }
  // The loop closes a group only when the next one starts, so the last one is closed here.
  close_group();

  const auto filled_count = static_cast<std::size_t>(std::count(filled.begin(), filled.end(), 1));
  if (filled_count == 0) return num_failure();
  // A position counts as empty when no date falls on it, or when its cells are all blank and the
  // aggregation does not count.
  const double empty_count = static_cast<double>(positions - filled_count);
  if (empty_count > kMaxGapShare * static_cast<double>(positions)) return num_failure();
  // Without completion the gaps keep the 0.0 they were assigned and enter the series as zeros.
  if (options.data_completion) interpolate(series.values, filled);

  // Month timelines have no constant length in days, so the mean is used: 1 January to 1 April
  // 2021 is 90 days over 3 monthly steps, giving 30.
  series.step_size = timeline.kind == TimelineKind::Step
                         ? timeline.step
                         : (dates.back() - dates.front()) / static_cast<double>(*last);
  return series;
}

}  // namespace tabulon::functions
