// Calendar rules shared by the date and time functions: reading a date argument, the
// weekday of a serial, Gregorian month lengths and checked serial <-> calendar conversions.
//
//   TB_TRY(const std::int64_t day, date_arg(args, 0));        // whole day, or #NUM!
//   TB_TRY(const core::DateParts parts, calendar_of(ctx.date1904(), day));
//   const int w = weekday_of(ctx.date1904(), day);             // 0 Sunday .. 6 Saturday
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions::date_detail {

/// The first serial past 31 December 9999 in the 1900 system; date arguments stay below it
/// in both systems.
inline constexpr double kSerialLimit = 2'958'466.0;
/// The greatest whole-day serial a date function returns (1900 system).
inline constexpr std::int64_t kMaxDay = 2'958'465;

/// a div b rounded toward negative infinity (b > 0).
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
  return a / b - ((a % b != 0 && a < 0) ? 1 : 0);
}
/// a mod b in 0..b-1 (b > 0).
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

/// A date argument read with arg_number: #NUM! below 0, for NaN or from kSerialLimit on;
/// otherwise floored to a whole day (the time of day is dropped).
[[nodiscard]] ArgResult<std::int64_t> date_arg(std::span<const FunctionArg> args, std::size_t i);

/// A number read as a date: the checks of date_arg without the argument reading.
[[nodiscard]] ArgResult<std::int64_t> whole_day(double serial);

/// The weekday of a whole-day serial, 0 Sunday .. 6 Saturday. In the 1900 system serial 1
/// is a Sunday, in the 1904 system serial 0 a Friday. Any serial, also outside the calendar.
[[nodiscard]] constexpr int weekday_of(bool uses_1904, std::int64_t day) noexcept {
  return static_cast<int>(floor_mod(day + 6 - (uses_1904 ? 1 : 0), 7));
}

using core::month_length;

/// Calendar fields of a whole-day serial; #NUM! where the system has no such day.
[[nodiscard]] ArgResult<core::DateParts> calendar_of(bool uses_1904, std::int64_t day);

/// The whole-day serial of a date (month and day roll over); #NUM! outside the system.
[[nodiscard]] ArgResult<std::int64_t> serial_of(bool uses_1904, std::int64_t year,
                                                std::int64_t month, std::int64_t day);

/// The actual/actual year fraction from whole day lo to whole day hi >= lo: the days over
/// the length of the year they lie in, or over the average length of the years touched.
[[nodiscard]] ArgResult<double> actual_actual_fraction(bool uses_1904, std::int64_t lo,
                                                       std::int64_t hi);

/// The ISO 8601 week number of a whole-day serial: the week (Monday to Sunday) counted in
/// the year of its Thursday. Early 1900 days whose Thursday falls before the calendar are
/// counted against 1900 and give 0; #NUM! where the year's first day cannot be made.
[[nodiscard]] ArgResult<std::int64_t> iso_week_of(bool uses_1904, std::int64_t day);

}  // namespace tabulon::functions::date_detail
