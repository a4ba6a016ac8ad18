#include "tabulon/core/date_serial.hpp"

#include <atomic>
#include <chrono>
#include <ctime>
#include <cmath>
#include <mutex>

namespace tabulon::core {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian civil date (month 1 to 12).
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

struct Civil {
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;
};

// The civil date of a day count from 1970-01-01.
constexpr Civil civil_from_days(std::int64_t days) noexcept {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Serial of 1970-01-01 in each system. In the 1900 system, dates in January and February
// 1900 lie before the fictitious 29 February and so are one less.
constexpr std::int64_t kEpoch1900 = 25'569;
constexpr std::int64_t kEpoch1900Early = 25'568;
constexpr std::int64_t kEpoch1904 = 24'107;

// The pinned clock of ScopedFixedClock. Guarded by a mutex: tests pin it rarely, while the
// common path only reads an atomic flag.
std::atomic<bool> g_clock_pinned{false};
std::mutex g_clock_mutex;
std::optional<double> g_pinned_millis;

// The wall clock as the user reads it: local time, so NOW, TODAY and dates typed without a
// year agree with the clock on the user's desk rather than with UTC.
std::optional<double> system_now_millis() noexcept {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return std::nullopt;
  const auto whole = duration_cast<seconds>(since_epoch);
  const auto fraction = duration_cast<nanoseconds>(since_epoch - whole);
  std::time_t utc_seconds = static_cast<std::time_t>(whole.count());
  std::tm local{};
  long utc_offset = 0;
  if (localtime_r(&utc_seconds, &local) != nullptr) utc_offset = local.tm_gmtoff;
  // Whole seconds and the fraction are combined before scaling to milliseconds.
  const double total = static_cast<double>(whole.count() + utc_offset) +
                       static_cast<double>(fraction.count()) * 1e-9;
  return total < 0.0 ? std::nullopt : std::optional<double>(total * 1000.0);
}

}  // namespace

std::string_view date_system_name(DateSystem system) noexcept {
  return system == DateSystem::D1904 ? "D1904" : "D1900";
}

std::optional<DateSystem> date_system_from_name(std::string_view name) noexcept {
  if (name == "D1900") return DateSystem::D1900;
  if (name == "D1904") return DateSystem::D1904;
  return std::nullopt;
}

int days_in_month(bool uses_1904, std::int64_t year, std::int64_t month) noexcept {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      if (!uses_1904 && year == 1900) return 29;  // the fictitious 29 February 1900
      return is_leap_year(year) ? 29 : 28;
    default:
      return 31;
  }
}

std::optional<double> date_to_serial(bool uses_1904, std::int64_t year, std::int64_t month,
                                     std::int64_t day) noexcept {
  std::int64_t m0 = 0;
  if (__builtin_sub_overflow(month, 1, &m0)) return std::nullopt;
  if (year >= 0 && year < 1900) year += 1900;
  // Floor division folds any month count into the year.
  std::int64_t year_shift = m0 / 12;
  m0 %= 12;
  if (m0 < 0) {
    m0 += 12;
    --year_shift;
  }
  if (__builtin_add_overflow(year, year_shift, &year)) return std::nullopt;
  if (year < (uses_1904 ? 1904 : 1900) || year > 9999) return std::nullopt;
  const std::int64_t first = days_from_civil(year, m0 + 1, 1);
  std::int64_t offset = kEpoch1904;
  if (!uses_1904) offset = (year == 1900 && m0 < 2) ? kEpoch1900Early : kEpoch1900;
  std::int64_t serial = 0;
  if (__builtin_add_overflow(first + offset - 1, day, &serial)) return std::nullopt;
  const std::int64_t max_serial = uses_1904 ? 2'957'003 : 2'958'465;
  if (serial < 0 || serial > max_serial) return std::nullopt;
  return static_cast<double>(serial);
}

std::optional<DateParts> serial_to_date(bool uses_1904, double serial) noexcept {
  const double limit = uses_1904 ? kMaxSerial1904 + 1.0 : kMaxSerial1900 + 1.0;
  if (!std::isfinite(serial) || serial < 0.0 || serial >= limit) return std::nullopt;
  auto day = static_cast<std::int64_t>(std::floor(serial));
  auto ms = static_cast<std::int64_t>(std::round((serial - static_cast<double>(day)) * 86'400'000.0));
  if (ms >= 86'400'000) {
    ms -= 86'400'000;
    ++day;
  }
  DateParts parts;
  Civil civil{};
  if (!uses_1904) {
    parts.weekday = static_cast<std::int32_t>((day + 6) % 7);
    if (day == 0) {
      civil = {1900, 1, 0};
    } else if (day == 60) {
      civil = {1900, 2, 29};
    } else {
      // Day 1 is 1900-01-01; from day 61 on the fictitious leap day shifts the count by one.
      civil = civil_from_days(day - (day > 60 ? kEpoch1900 : kEpoch1900Early));
    }
  } else {
    parts.weekday = static_cast<std::int32_t>(((day - 24'103) % 7 + 7) % 7);
    civil = civil_from_days(day - kEpoch1904);
  }
  parts.year = static_cast<std::int32_t>(civil.year);
  parts.month = static_cast<std::int32_t>(civil.month);
  parts.day = static_cast<std::int32_t>(civil.day);
  parts.hour = static_cast<std::int32_t>(ms / 3'600'000);
  parts.minute = static_cast<std::int32_t>(ms / 60'000 - 60 * parts.hour);
  parts.second = static_cast<std::int32_t>(ms / 1'000 - 60 * (ms / 60'000));
  parts.millisecond = static_cast<std::int32_t>(ms % 1'000);
  return parts;
}

std::optional<double> now_millis() noexcept {
  if (g_clock_pinned.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_clock_mutex);
    if (g_clock_pinned.load(std::memory_order_relaxed)) return g_pinned_millis;
  }
  return system_now_millis();
}

std::optional<double> now_serial() noexcept {
  const auto millis = now_millis();
  if (!millis || !std::isfinite(*millis)) return std::nullopt;
  return static_cast<double>(kEpoch1900) + *millis / 86'400'000.0;
}

std::int32_t current_year() noexcept {
  const auto millis = now_millis();
  if (!millis || !std::isfinite(*millis) || *millis < 0.0) return 2026;
  const double days = std::floor(*millis / 86'400'000.0);
  if (days > 1e9) return 9999;  // a clock past any calendar the serials cover
  return static_cast<std::int32_t>(civil_from_days(static_cast<std::int64_t>(days)).year);
}

ScopedFixedClock::ScopedFixedClock(std::optional<double> millis) noexcept {
  std::lock_guard lock(g_clock_mutex);
  had_previous_ = g_clock_pinned.load(std::memory_order_relaxed);
  previous_ = g_pinned_millis;
  g_pinned_millis = millis;
  g_clock_pinned.store(true, std::memory_order_release);
}

ScopedFixedClock::~ScopedFixedClock() {
  std::lock_guard lock(g_clock_mutex);
  g_pinned_millis = previous_;
  g_clock_pinned.store(had_previous_, std::memory_order_release);
}

}  // namespace tabulon::core
