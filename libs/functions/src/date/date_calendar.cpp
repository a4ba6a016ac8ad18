#include "date_calendar.hpp"

#include <cmath>

namespace tabulon::functions::date_detail {

ArgResult<std::int64_t> whole_day(double serial) {
  // The negated test also catches NaN.
  if (!(serial >= 0.0) || serial >= kSerialLimit) return std::unexpected(CellError::Num);
  return static_cast<std::int64_t>(std::floor(serial));
}

ArgResult<std::int64_t> date_arg(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double serial, arg_number(args, i));
  return whole_day(serial);
}

ArgResult<core::DateParts> calendar_of(bool uses_1904, std::int64_t day) {
  const auto parts = core::serial_to_date(uses_1904, static_cast<double>(day));
  if (!parts) return std::unexpected(CellError::Num);
  return *parts;
}

ArgResult<std::int64_t> serial_of(bool uses_1904, std::int64_t year, std::int64_t month,
                                  std::int64_t day) {
  const auto serial = core::date_to_serial(uses_1904, year, month, day);
  if (!serial) return std::unexpected(CellError::Num);
  return static_cast<std::int64_t>(*serial);
}

ArgResult<std::int64_t> iso_week_of(bool uses_1904, std::int64_t day) {
  const std::int64_t from_monday = (weekday_of(uses_1904, day) + 6) % 7;
  const std::int64_t thursday = day - from_monday + 3;
  std::int64_t year = 1900;
  if (thursday > 0) {
    TB_TRY(const core::DateParts parts, calendar_of(uses_1904, thursday));
    year = parts.year;
  }
  TB_TRY(const std::int64_t first, serial_of(uses_1904, year, 1, 1));
  return floor_div(thursday - first, 7) + 1;
}

}  // namespace tabulon::functions::date_detail
