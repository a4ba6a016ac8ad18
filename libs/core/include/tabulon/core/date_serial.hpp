// Date serials: dates and times are numbers counting days (integer part) and the time of
// day (fraction), in the 1900 or the 1904 date system.
//
//   auto serial = date_to_serial(false, 2024, 3, 15);       // 45366
//   auto parts = serial_to_date(false, 45366.5);             // 2024-03-15 12:00:00.000
//   ScopedFixedClock clock(1'700'000'000'000.0);             // tests: pin the wall clock
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon::core {

/// The two date systems. D1900 counts a fictitious 29 February 1900 as serial 60;
/// D1904 starts at 1904-01-01 = 0.
enum class DateSystem : std::uint8_t { D1900 = 0, D1904 = 1 };

/// Whether the system is the 1904 one (operations take this logical).
constexpr bool uses_1904(DateSystem system) noexcept { return system == DateSystem::D1904; }
/// The record-form name: "D1900" or "D1904".
std::string_view date_system_name(DateSystem system) noexcept;
/// Reads "D1900" or "D1904".
std::optional<DateSystem> date_system_from_name(std::string_view name) noexcept;

/// Largest serial (9999-12-31) of each system.
inline constexpr double kMaxSerial1900 = 2'958'465.0;
inline constexpr double kMaxSerial1904 = 2'957'003.0;
/// Serial days between the two systems for dates from 1904 on.
inline constexpr double kDays1900To1904 = 1'462.0;

/// Calendar fields of a serial. day is 0 only for 1900-01-00; weekday 0 = Sunday.
struct DateParts {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
  std::int32_t weekday = 0;

  friend bool operator==(const DateParts&, const DateParts&) = default;
};

/// The whole-day serial of a date. Month and day roll over (month 13, day 0, day 32);
/// years 0 to 1899 mean 1900 to 3799. Nothing outside the date system.
std::optional<double> date_to_serial(bool uses_1904, std::int64_t year, std::int64_t month,
                                     std::int64_t day) noexcept;
/// Calendar fields of a serial, times rounded to the millisecond; nothing for a serial that is
/// not finite, negative or past the last day of the system.
std::optional<DateParts> serial_to_date(bool uses_1904, double serial) noexcept;
/// 28 to 31; February 1900 has 29 days in the 1900 system. month must be 1 to 12
/// (others give 31).
int days_in_month(bool uses_1904, std::int64_t year, std::int64_t month) noexcept;
/// Whether a proleptic Gregorian year is a leap year.
constexpr bool is_leap_year(std::int64_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
/// Days in a month (1-12) by the Gregorian rule: February 1900 has 28 days here, although
/// serial 60 of the 1900 system reads as 29 February 1900. Other months give 31.
[[nodiscard]] constexpr int month_length(std::int64_t year, std::int64_t month) noexcept {
  switch (month) {
    case 2:
      return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

/// Milliseconds since 1970-01-01 00:00 of the wall clock in the machine's local time zone;
/// nothing before 1970.
std::optional<double> now_millis() noexcept;
/// The wall clock in local time as a serial of the 1900 date system; nothing before 1970.
std::optional<double> now_serial() noexcept;
/// The calendar year of the local wall clock; 2026 when the clock reads before 1970.
std::int32_t current_year() noexcept;

/// Pins the wall clock seen by now_millis and current_year (and so typed dates without a
/// year) while it lives; the previous clock comes back on destruction. For tests.
/// Nothing (std::nullopt) stands for a clock that reads before 1970.
class ScopedFixedClock {
 public:
  explicit ScopedFixedClock(std::optional<double> millis) noexcept;
  ~ScopedFixedClock();
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

 private:
  bool had_previous_;
  std::optional<double> previous_;
};

}  // namespace tabulon::core
