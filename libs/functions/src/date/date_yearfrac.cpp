// YEARFRAC: the fraction of a year between two dates under one of five day-count bases.
// Every basis works on the earlier and the later date, so the order of the arguments does
// not matter.
#include <algorithm>
#include <cstdint>

#include "date_calendar.hpp"
#include "date_family.hpp"

namespace tabulon::functions::date_detail {
namespace {

using Args = std::span<const FunctionArg>;

enum Basis : std::int64_t {
  kUs30360 = 0,
  kActualActual = 1,
  kActual360 = 2,
  kActual365 = 3,
  kEuropean30360 = 4,
};

bool is_last_of_february(const core::DateParts& date) {
  return date.month == 2 && date.day == month_length(date.year, 2);
}

// Whether a real 29 February of some year first_year..last_year lies within lo..hi.
bool period_contains_feb29(bool uses_1904, std::int64_t lo, std::int64_t hi,
                           std::int64_t first_year, std::int64_t last_year) {
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    if (!core::is_leap_year(year)) continue;
    const auto leap_day = core::date_to_serial(uses_1904, year, 2, 29);
    if (leap_day && *leap_day >= static_cast<double>(lo) && *leap_day <= static_cast<double>(hi)) {
      return true;
    }
  }
  return false;
}

double thirty_360(const core::DateParts& from, const core::DateParts& to, std::int64_t from_day,
                  std::int64_t to_day) {
  return static_cast<double>(360 * std::int64_t{to.year - from.year} +
                             30 * (to.month - from.month) + (to_day - from_day)) /
         360.0;
}

// US 30/360: the first adjustment that applies wins.
double us_30_360(const core::DateParts& from, const core::DateParts& to) {
  std::int64_t from_day = from.day;
  std::int64_t to_day = to.day;
  if (from.day == 31) {
    from_day = 30;
    if (to.day == 31) to_day = 30;
  } else if (from.day == 30 && to.day == 31) {
    to_day = 30;
  } else if (is_last_of_february(from)) {
    from_day = 30;
    if (is_last_of_february(to)) to_day = 30;
  }
  return thirty_360(from, to, from_day, to_day);
}

// Actual/actual: the days over the length of the year the period lies in, or over the
// average length of the calendar years a longer period touches.
double actual_actual(bool uses_1904, std::int64_t lo, std::int64_t hi, const core::DateParts& from,
                     const core::DateParts& to) {
  const auto days = static_cast<double>(hi - lo);
  const bool within_a_year =
      from.year == to.year ||
      (to.year == from.year + 1 &&
       (from.month > to.month || (from.month == to.month && from.day >= to.day)));
  if (within_a_year) {
    const bool leap_year = from.year == to.year && core::is_leap_year(from.year);
    const bool leap = leap_year || period_contains_feb29(uses_1904, lo, hi, from.year, to.year) ||
                      (to.month == 2 && to.day == 29);
    return days / (leap ? 366.0 : 365.0);
  }
  // Beyond 9999 the day after the later date stands for the next New Year.
  const auto first = core::date_to_serial(uses_1904, from.year, 1, 1);
  const auto after = core::date_to_serial(uses_1904, std::int64_t{to.year} + 1, 1, 1);
  const double first_day = first ? *first : static_cast<double>(lo);
  const double after_day = after ? *after : static_cast<double>(hi + 1);
  const double average = (after_day - first_day) / static_cast<double>(to.year - from.year + 1);
  return days / average;
}

ArgResult<double> yearfrac_value(Args args, FunctionContext& ctx) {
  TB_TRY(const std::int64_t start, date_arg(args, 0));
  TB_TRY(const std::int64_t end, date_arg(args, 1));
  std::int64_t basis = kUs30360;
  if (arg_supplied(args, 2)) {
    TB_TRY(basis, arg_int(args, 2));
  }
  const bool uses_1904 = ctx.date1904();
  const std::int64_t lo = std::min(start, end);
  const std::int64_t hi = std::max(start, end);
  TB_TRY(const core::DateParts from, calendar_of(uses_1904, lo));
  TB_TRY(const core::DateParts to, calendar_of(uses_1904, hi));
  const auto days = static_cast<double>(hi - lo);
  switch (basis) {
    case kUs30360:
      return us_30_360(from, to);
    case kActualActual:
      return actual_actual(uses_1904, lo, hi, from, to);
    case kActual360:
      return days / 360.0;
    case kActual365:
      return days / 365.0;
    case kEuropean30360:
      return thirty_360(from, to, std::min<std::int64_t>(from.day, 30),
                        std::min<std::int64_t>(to.day, 30));
    default:
      return std::unexpected(CellError::Num);
  }
}

}  // namespace

ArgResult<double> actual_actual_fraction(bool uses_1904, std::int64_t lo, std::int64_t hi) {
  TB_TRY(const core::DateParts from, calendar_of(uses_1904, lo));
  TB_TRY(const core::DateParts to, calendar_of(uses_1904, hi));
  return actual_actual(uses_1904, lo, hi, from, to);
}

Value fn_yearfrac(Args args, FunctionContext& ctx) {
  return finish_number(yearfrac_value(args, ctx));
}

}  // namespace tabulon::functions::date_detail
