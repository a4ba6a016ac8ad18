// Building dates and times (DATE, TIME, DATEVALUE, TIMEVALUE, NOW, TODAY) and taking them
// apart (YEAR, MONTH, DAY, HOUR, MINUTE, SECOND).
#include <cmath>
#include <cstdint>
#include <string_view>

#include "date_calendar.hpp"
#include "date_family.hpp"
#include "tabulon/core/typed_input.hpp"

namespace tabulon::functions::date_detail {
namespace {

using Args = std::span<const FunctionArg>;

constexpr double kSecondsPerDay = 86'400.0;
// The largest hour, minute or second count TIME takes.
constexpr double kMaxTimeComponent = 32'767.0;

ArgResult<double> date_value(Args args, FunctionContext& ctx) {
  TB_TRY(const std::int64_t year, arg_int(args, 0));
  TB_TRY(const std::int64_t month, arg_int(args, 1));
  TB_TRY(const std::int64_t day, arg_int(args, 2));
  if (year < 0 || year > 9999 || month < -1'000'000 || month > 1'000'000 || day < -100'000'000 ||
      day > 100'000'000) {
    return std::unexpected(CellError::Num);
  }
  TB_TRY(const std::int64_t serial, serial_of(ctx.date1904(), year, month, day));
  return static_cast<double>(serial);
}

ArgResult<double> time_component(Args args, std::size_t i) {
  TB_TRY(const double x, arg_number(args, i));
  const double whole = std::trunc(x);
  if (!std::isfinite(whole) || whole > kMaxTimeComponent) return std::unexpected(CellError::Num);
  return whole;
}

ArgResult<double> time_value(Args args, FunctionContext&) {
  TB_TRY(const double hour, time_component(args, 0));
  TB_TRY(const double minute, time_component(args, 1));
  TB_TRY(const double second, time_component(args, 2));
  // Negative components may borrow from larger ones as long as the whole stays >= 0.
  const double total = hour * 3'600.0 + minute * 60.0 + second;
  if (total < 0.0) return std::unexpected(CellError::Num);
  return std::fmod(total, kSecondsPerDay) / kSecondsPerDay;
}

enum class DateField : std::uint8_t { Year, Month, Day };

ArgResult<double> date_field(Args args, FunctionContext& ctx, DateField field) {
  TB_TRY(const std::int64_t day, date_arg(args, 0));
  TB_TRY(const core::DateParts parts, calendar_of(ctx.date1904(), day));
  switch (field) {
    case DateField::Year:
      return parts.year;
    case DateField::Month:
      return parts.month;
    case DateField::Day:
      return parts.day;
  }
  return std::unexpected(CellError::Value);
}

enum class TimeField : std::uint8_t { Hour, Minute, Second };

// The time of day is taken to the nearest second, so a time a hair before midnight reads
// 0:00:00 rather than 23:59:60. The date system plays no part.
ArgResult<double> time_field(Args args, TimeField field) {
  TB_TRY(const double value, arg_number(args, 0));
  if (!(value >= 0.0) || value >= kSerialLimit) return std::unexpected(CellError::Num);
  auto seconds =
      static_cast<std::int64_t>(std::round((value - std::floor(value)) * kSecondsPerDay));
  if (seconds >= 86'400) seconds = 0;
  switch (field) {
    case TimeField::Hour:
      return static_cast<double>(seconds / 3'600);
    case TimeField::Minute:
      return static_cast<double>(seconds / 60 % 60);
    case TimeField::Second:
      return static_cast<double>(seconds % 60);
  }
  return std::unexpected(CellError::Value);
}

// The context's clock is a 1900-system serial of local time; a 1904 workbook counts from
// four years later.
ArgResult<double> now_serial(FunctionContext& ctx) {
  double serial = ctx.now();
  if (ctx.date1904()) serial -= core::kDays1900To1904;
  if (!std::isfinite(serial)) return std::unexpected(CellError::Num);
  return serial;
}

enum class TextKind : std::uint8_t { Date, Time };

// A date or time typed as text, read as cell input in the workbook's date system. Only
// texts whose implied format shows a date or a time count; plain numbers, percentages and
// currency amounts do not.
ArgResult<double> typed_date_time(Args args, FunctionContext& ctx, TextKind kind) {
  const Value value = args[0].value.to_scalar();
  if (value.is_error()) return std::unexpected(value.as_error());
  if (!value.is_text()) return std::unexpected(CellError::Value);
  const core::CellInput input = core::parse_cell_input(value.as_text(), ctx.date1904());
  if (!input.value.is_number() || !input.format) return std::unexpected(CellError::Value);
  const std::string_view format = *input.format;
  const bool has_date = format.find_first_of("dy") != std::string_view::npos;
  const bool has_time = format.find('h') != std::string_view::npos;
  const double number = input.value.as_number();
  if (kind == TextKind::Date) {
    if (!has_date) return std::unexpected(CellError::Value);
    return std::floor(number);
  }
  if (!has_date && !has_time) return std::unexpected(CellError::Value);
  return number - std::floor(number);
}

}  // namespace

Value fn_date(Args args, FunctionContext& ctx) { return finish_number(date_value(args, ctx)); }
Value fn_time(Args args, FunctionContext& ctx) { return finish_number(time_value(args, ctx)); }

Value fn_year(Args args, FunctionContext& ctx) {
  return finish_number(date_field(args, ctx, DateField::Year));
}
Value fn_month(Args args, FunctionContext& ctx) {
  return finish_number(date_field(args, ctx, DateField::Month));
}
Value fn_day(Args args, FunctionContext& ctx) {
  return finish_number(date_field(args, ctx, DateField::Day));
}

Value fn_hour(Args args, FunctionContext&) {
  return finish_number(time_field(args, TimeField::Hour));
}
Value fn_minute(Args args, FunctionContext&) {
  return finish_number(time_field(args, TimeField::Minute));
}
Value fn_second(Args args, FunctionContext&) {
  return finish_number(time_field(args, TimeField::Second));
}

Value fn_now(Args, FunctionContext& ctx) { return finish_number(now_serial(ctx)); }

Value fn_today(Args, FunctionContext& ctx) {
  TB_FN_TRY(const double serial, now_serial(ctx));
  return finish_number(std::floor(serial));
}

Value fn_datevalue(Args args, FunctionContext& ctx) {
  return finish_number(typed_date_time(args, ctx, TextKind::Date));
}
Value fn_timevalue(Args args, FunctionContext& ctx) {
  return finish_number(typed_date_time(args, ctx, TextKind::Time));
}

}  // namespace tabulon::functions::date_detail
