// Month arithmetic and differences between dates: EDATE, EOMONTH, DATEDIF, DAYS, DAYS360.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "date_calendar.hpp"
#include "date_family.hpp"

#include "tabulon/core/ascii.hpp"

namespace tabulon::functions::date_detail {
namespace {

using Args = std::span<const FunctionArg>;

constexpr std::int64_t kMaxMonthShift = 200'000;

enum class MonthEnd : std::uint8_t { SameDay, LastDay };

// The same day (or the month's last day when it is shorter) some months away, or the last
// day of that month.
ArgResult<double> shifted_month(Args args, FunctionContext& ctx, MonthEnd end) {
  const bool uses_1904 = ctx.date1904();
  TB_TRY(const double start_serial, arg_number(args, 0));
  TB_TRY(const std::int64_t start, whole_day(start_serial));
  TB_TRY(const core::DateParts parts, calendar_of(uses_1904, start));
  TB_TRY(const double shift, arg_number(args, 1));
  // The negated test also refuses NaN.
  if (!(std::fabs(std::trunc(shift)) <= static_cast<double>(kMaxMonthShift))) {
    return std::unexpected(CellError::Num);
  }
  const auto months = static_cast<std::int64_t>(std::trunc(shift));
  const std::int64_t index = 12 * std::int64_t{parts.year} + parts.month - 1 + months;
  const std::int64_t year = floor_div(index, 12);
  const std::int64_t month = floor_mod(index, 12) + 1;
  if (year < 1900 || year > 9999) return std::unexpected(CellError::Num);
  const std::int64_t length = month_length(year, month);
  const std::int64_t day =
      end == MonthEnd::LastDay ? length : std::min<std::int64_t>(parts.day, length);
  TB_TRY(const std::int64_t serial, serial_of(uses_1904, year, month, day));
  return static_cast<double>(serial);
}

// Whole units between two dates. "MD" borrows the length of the month before the end's
// month, so it goes negative when the start's day is past that month's end (31 January to
// 1 March gives -2 in a common year).
ArgResult<double> datedif_value(Args args, FunctionContext& ctx) {
  const bool uses_1904 = ctx.date1904();
  TB_TRY(const std::int64_t start, date_arg(args, 0));
  TB_TRY(const std::int64_t end, date_arg(args, 1));
  TB_TRY(const std::string written, arg_text(args, 2));
  const std::string unit = core::ascii_upper(written);
  if (end < start) return std::unexpected(CellError::Num);
  TB_TRY(const core::DateParts from, calendar_of(uses_1904, start));
  TB_TRY(const core::DateParts to, calendar_of(uses_1904, end));
  const std::int64_t months = 12 * std::int64_t{to.year - from.year} + (to.month - from.month) -
                              (to.day < from.day ? 1 : 0);
  if (unit == "Y") return static_cast<double>(months / 12);
  if (unit == "M") return static_cast<double>(months);
  if (unit == "D") return static_cast<double>(end - start);
  if (unit == "YM") return static_cast<double>(months % 12);
  if (unit == "MD") {
    std::int64_t days = to.day - from.day;
    if (days < 0)
      days +=
          month_length(to.month == 1 ? to.year - 1 : to.year, to.month == 1 ? 12 : to.month - 1);
    return static_cast<double>(days);
  }
  if (unit == "YD") {
    const bool before_anniversary =
        to.month < from.month || (to.month == from.month && to.day < from.day);
    const std::int64_t year = before_anniversary ? to.year - 1 : to.year;
    const std::int64_t day = std::min<std::int64_t>(from.day, month_length(year, from.month));
    TB_TRY(const std::int64_t anniversary, serial_of(uses_1904, year, from.month, day));
    return static_cast<double>(end - anniversary);
  }
  return std::unexpected(CellError::Num);
}

ArgResult<double> days_value(Args args, FunctionContext&) {
  TB_TRY(const std::int64_t end, date_arg(args, 0));
  TB_TRY(const std::int64_t start, date_arg(args, 1));
  return static_cast<double>(end - start);
}

// The day of a date whose time is read to the nearest second: a second before midnight is
// the next day's start.
ArgResult<std::int64_t> day_to_the_second(Args args, std::size_t i) {
  TB_TRY(const double serial, arg_number(args, i));
  TB_TRY(const std::int64_t day, whole_day(serial));
  const double seconds = std::round((serial - static_cast<double>(day)) * 86400.0);
  return seconds >= 86400.0 ? day + 1 : day;
}

// 360-day years of twelve 30-day months. The US method treats the last day of February as
// the 30th for the start date only; the European method caps both days at 30.
ArgResult<double> days360_value(Args args, FunctionContext& ctx) {
  const bool uses_1904 = ctx.date1904();
  TB_TRY(const std::int64_t start, day_to_the_second(args, 0));
  TB_TRY(const core::DateParts from, calendar_of(uses_1904, start));
  TB_TRY(const std::int64_t end, day_to_the_second(args, 1));
  TB_TRY(const core::DateParts to, calendar_of(uses_1904, end));
  TB_TRY(const bool european, arg_bool_or(args, 2, false));
  std::int64_t from_day = from.day;
  std::int64_t to_day = to.day;
  if (european) {
    from_day = std::min<std::int64_t>(from_day, 30);
    to_day = std::min<std::int64_t>(to_day, 30);
  } else {
    const bool end_of_february = from.month == 2 && from.day == month_length(from.year, 2);
    if (from.day == 31 || end_of_february) from_day = 30;
    if (to.day == 31 && from_day == 30) to_day = 30;
  }
  return static_cast<double>(360 * std::int64_t{to.year - from.year} +
                             30 * (to.month - from.month) + (to_day - from_day));
}

}  // namespace

Value fn_edate(Args args, FunctionContext& ctx) {
  return finish_number(shifted_month(args, ctx, MonthEnd::SameDay));
}
Value fn_eomonth(Args args, FunctionContext& ctx) {
  return finish_number(shifted_month(args, ctx, MonthEnd::LastDay));
}
Value fn_datedif(Args args, FunctionContext& ctx) {
  return finish_number(datedif_value(args, ctx));
}
Value fn_days(Args args, FunctionContext& ctx) { return finish_number(days_value(args, ctx)); }
Value fn_days360(Args args, FunctionContext& ctx) {
  return finish_number(days360_value(args, ctx));
}

}  // namespace tabulon::functions::date_detail
