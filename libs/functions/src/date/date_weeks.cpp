// Weekdays and week numbers: WEEKDAY, WEEKNUM and ISOWEEKNUM.
#include <cstdint>

#include "date_calendar.hpp"
#include "date_family.hpp"

namespace tabulon::functions::date_detail {
namespace {

using Args = std::span<const FunctionArg>;

// WEEKDAY's numberings: the weekday (0 Sunday .. 6 Saturday) numbered 1 and the number it
// gets. Code 3 is the one numbering that starts at 0.
struct WeekdayNumbering {
  std::int64_t code;
  int first_day;
  int first_number;
};
constexpr WeekdayNumbering kWeekdayNumberings[] = {
    {1, 0, 1},  {2, 1, 1},  {3, 1, 0},  {11, 1, 1}, {12, 2, 1},
    {13, 3, 1}, {14, 4, 1}, {15, 5, 1}, {16, 6, 1}, {17, 0, 1},
};

// WEEKNUM's week starts (0 Sunday .. 6 Saturday); code 21 is the ISO week instead.
struct WeekStart {
  std::int64_t code;
  int first_day;
};
constexpr WeekStart kWeekStarts[] = {
    {1, 0}, {2, 1}, {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}, {17, 0},
};
constexpr std::int64_t kIsoWeekCode = 21;

ArgResult<double> weekday_value(Args args, FunctionContext& ctx) {
  TB_TRY(const std::int64_t day, date_arg(args, 0));
  TB_TRY(const std::int64_t code, arg_int_or(args, 1, 1));
  const int weekday = weekday_of(ctx.date1904(), day);
  for (const WeekdayNumbering& numbering : kWeekdayNumberings) {
    if (numbering.code != code) continue;
    return static_cast<double>(floor_mod(weekday - numbering.first_day, 7) +
                               numbering.first_number);
  }
  return std::unexpected(CellError::Num);
}

// Week 1 holds 1 January; weeks run from the start day to the day before it.
ArgResult<double> weeknum_value(Args args, FunctionContext& ctx) {
  const bool uses_1904 = ctx.date1904();
  TB_TRY(const std::int64_t day, date_arg(args, 0));
  TB_TRY(const std::int64_t code, arg_int_or(args, 1, 1));
  if (code == kIsoWeekCode) {
    TB_TRY(const std::int64_t week, iso_week_of(uses_1904, day));
    return static_cast<double>(week);
  }
  for (const WeekStart& start : kWeekStarts) {
    if (start.code != code) continue;
    TB_TRY(const core::DateParts parts, calendar_of(uses_1904, day));
    TB_TRY(const std::int64_t first, serial_of(uses_1904, parts.year, 1, 1));
    const std::int64_t offset = floor_mod(weekday_of(uses_1904, first) - start.first_day, 7);
    return static_cast<double>(floor_div(day - first + offset, 7) + 1);
  }
  return std::unexpected(CellError::Num);
}

ArgResult<double> isoweeknum_value(Args args, FunctionContext& ctx) {
  TB_TRY(const std::int64_t day, date_arg(args, 0));
  TB_TRY(const std::int64_t week, iso_week_of(ctx.date1904(), day));
  return static_cast<double>(week);
}

}  // namespace

Value fn_weekday(Args args, FunctionContext& ctx) {
  return finish_number(weekday_value(args, ctx));
}
Value fn_weeknum(Args args, FunctionContext& ctx) {
  return finish_number(weeknum_value(args, ctx));
}
Value fn_isoweeknum(Args args, FunctionContext& ctx) {
  return finish_number(isoweeknum_value(args, ctx));
}

}  // namespace tabulon::functions::date_detail
