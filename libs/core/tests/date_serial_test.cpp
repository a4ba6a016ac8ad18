#include "tabulon/core/date_serial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace tabulon::core {
namespace {

TEST(DateToSerial, BothSystems) {
  struct Case {
    bool uses_1904;
    std::int64_t year, month, day;
    std::optional<double> serial;
  };
  const Case kCases[] = {
      {false, 1900, 1, 1, 1},          {false, 1900, 2, 28, 59},       {false, 1900, 2, 29, 60},
      {false, 1900, 3, 1, 61},         {false, 1900, 1, 0, 0},         {false, 1900, 2, 30, 61},
      {false, 1970, 1, 1, 25569},      {false, 2024, 3, 15, 45366},    {false, 9999, 12, 31, 2958465},
      {false, 9999, 12, 32, std::nullopt},                             {false, 1900, 0, 1, std::nullopt},
      {false, -1, 1, 1, std::nullopt}, {false, 0, 1, 1, 1},
      {false, 1904, 1, 1, 1462},       {true, 1904, 1, 1, 0},          {true, 1903, 12, 31, std::nullopt},
      {true, 9999, 12, 31, 2957003},   {true, 1970, 1, 1, 24107},      {true, 1904, 1, 0, std::nullopt},
      {false, INT64_MAX, 1, 1, std::nullopt},                          {false, 2024, INT64_MIN, 1, std::nullopt},
      {false, 2024, 1, INT64_MAX, std::nullopt},                       {false, 2024, 1, INT64_MIN, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uses_1904 << " " << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(date_to_serial(c.uses_1904, c.year, c.month, c.day), c.serial);
  }
}

TEST(DateToSerial, MonthsAndDaysRollOver) {
  EXPECT_EQ(date_to_serial(false, 2024, 13, 1), date_to_serial(false, 2025, 1, 1));
  EXPECT_EQ(date_to_serial(false, 2024, -1, 15), date_to_serial(false, 2023, 11, 15));
  EXPECT_EQ(date_to_serial(false, 2024, 1, -30), date_to_serial(false, 2023, 12, 1));
  EXPECT_EQ(date_to_serial(false, 2024, 1, 32), date_to_serial(false, 2024, 2, 1));
  EXPECT_EQ(date_to_serial(false, 1899, 12, 31), date_to_serial(false, 3799, 12, 31));
}

TEST(SerialToDate, Fields) {
  struct Case {
    bool uses_1904;
    double serial;
    DateParts parts;
  };
  const Case kCases[] = {
      {false, 0, {1900, 1, 0, 0, 0, 0, 0, 6}},
      {false, 1, {1900, 1, 1, 0, 0, 0, 0, 0}},
      {false, 59, {1900, 2, 28, 0, 0, 0, 0, 2}},
      {false, 60, {1900, 2, 29, 0, 0, 0, 0, 3}},
      {false, 61, {1900, 3, 1, 0, 0, 0, 0, 4}},
      {false, 45366.5, {2024, 3, 15, 12, 0, 0, 0, 5}},
      {false, 0.99999999999, {1900, 1, 1, 0, 0, 0, 0, 0}},
      {false, 2958465.5, {9999, 12, 31, 12, 0, 0, 0, 5}},
      {false, 45366 + (13 * 3600 + 14 * 60 + 15.25) / 86400.0, {2024, 3, 15, 13, 14, 15, 250, 5}},
      {true, 0, {1904, 1, 1, 0, 0, 0, 0, 5}},
      {true, 2957003, {9999, 12, 31, 0, 0, 0, 0, 5}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uses_1904 << " " << c.serial);
    EXPECT_EQ(serial_to_date(c.uses_1904, c.serial), c.parts);
  }
}

TEST(SerialToDate, RejectsOutsideTheSystem) {
  for (double serial : {-0.5, 2958466.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
    SCOPED_TRACE(serial);
    EXPECT_FALSE(serial_to_date(false, serial));
  }
  EXPECT_FALSE(serial_to_date(true, 2957004.0));
  EXPECT_TRUE(serial_to_date(true, 2957003.9));
}

TEST(SerialToDate, RoundTripsEveryDayOfBothSystems) {
  for (bool uses_1904 : {false, true}) {
    const double last = uses_1904 ? kMaxSerial1904 : kMaxSerial1900;
    for (double serial = uses_1904 ? 0 : 1; serial <= last; ++serial) {
      const auto parts = serial_to_date(uses_1904, serial);
      ASSERT_TRUE(parts);
      ASSERT_EQ(date_to_serial(uses_1904, parts->year, parts->month, parts->day), serial);
    }
  }
}

TEST(DaysInMonth, LeapRules) {
  EXPECT_EQ(days_in_month(false, 1900, 2), 29);
  EXPECT_EQ(days_in_month(true, 1900, 2), 28);
  EXPECT_EQ(days_in_month(false, 2000, 2), 29);
  EXPECT_EQ(days_in_month(false, 2100, 2), 28);
  EXPECT_EQ(days_in_month(false, 2024, 4), 30);
  EXPECT_EQ(days_in_month(false, 2024, 12), 31);
}

TEST(Clock, FixedClockDrivesTheCurrentYear) {
  {
    ScopedFixedClock clock(1'700'000'000'000.0);  // 2023-11-14
    EXPECT_EQ(current_year(), 2023);
    EXPECT_EQ(now_millis(), 1'700'000'000'000.0);
    EXPECT_DOUBLE_EQ(*now_serial(), 45244.0 + 80'000'000.0 / 86'400'000.0);  // 22:13:20
    {
      ScopedFixedClock before_1970(std::nullopt);
      EXPECT_EQ(current_year(), 2026);
      EXPECT_FALSE(now_millis());
      EXPECT_FALSE(now_serial());
    }
    EXPECT_EQ(current_year(), 2023);
  }
  EXPECT_GE(current_year(), 2024);  // the system clock again
}

TEST(Clock, SystemClockReadsLocalTime) {
  // The serial's day fraction is the local hour, whatever the time zone.
  setenv("TZ", "UTC-5", 1);  // POSIX sign: five hours east of UTC
  tzset();
  const double local = *now_serial();
  setenv("TZ", "UTC0", 1);
  tzset();
  const double utc = *now_serial();
  unsetenv("TZ");
  tzset();
  EXPECT_NEAR((local - utc) * 24.0, 5.0, 0.01);
}

TEST(DateSystem, Names) {
  EXPECT_EQ(date_system_name(DateSystem::D1904), "D1904");
  EXPECT_EQ(date_system_from_name("D1900"), DateSystem::D1900);
  EXPECT_FALSE(date_system_from_name("d1900"));
}

}  // namespace
}  // namespace tabulon::core
