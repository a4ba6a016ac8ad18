// Calendar arithmetic of the securities and depreciation functions: day-count bases, year
// fractions, month stepping with the end-of-month rule, coupon dates around a settlement
// and the readers of date, frequency and basis arguments. Serials are of the 1900 system.
//
//   TB_TRY(const CouponArgs coupon, read_coupon_args(args));     // COUPxxx(s, m, f, [b])
//   TB_TRY(const double days, day_count(coupon.dates.pcd, coupon.settlement, coupon.basis));
//   TB_TRY(const double ncd, add_months(*date_parts(45322), 6, false));
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::fin {

/// Day-count basis: 0 US 30/360, 1 actual/actual, 2 actual/360, 3 actual/365,
/// 4 European 30/360.
using Basis = std::uint32_t;

/// A calendar date; the day is at least 1.
struct Ymd {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
};

/// The date of a serial (truncated); day 0 of January 1900 reads as its 1st. #NUM! when the
/// serial has no date.
[[nodiscard]] ArgResult<Ymd> date_parts(double serial);
/// The serial k months after a date, on the month's last day when `eom` is set or the day
/// does not exist in that month. #NUM! for a year outside 1900..9999.
[[nodiscard]] ArgResult<double> add_months(const Ymd& date, std::int64_t months, bool eom);
/// Whether the date is the last day of its month.
[[nodiscard]] bool is_month_end(const Ymd& date) noexcept;

/// Days between two serials under the US 30/360 rule of the securities functions.
[[nodiscard]] ArgResult<double> days_30_360(double start, double end);
/// Days between two serials under a basis (actual days for 1, 2 and 3).
[[nodiscard]] ArgResult<double> day_count(double start, double end, Basis basis);
/// The fraction of a year between two serials, in either order, under a basis.
[[nodiscard]] ArgResult<double> year_fraction(double a, double b, Basis basis);

/// The coupon dates around a settlement: previous (on or before), next, and the number of
/// coupons from the next one up to and including the maturity.
struct CouponDates {
  double pcd = 0;
  double ncd = 0;
  double count = 0;
};
/// Coupons fall every 12 / frequency months back from the maturity, keeping its day (or
/// month ends when the maturity is a month end). #NUM! when settlement >= maturity.
[[nodiscard]] ArgResult<CouponDates> coupon_dates(double settlement, double maturity,
                                                  int frequency);

/// A date argument: a whole day in 0..2958465, else #NUM!.
[[nodiscard]] ArgResult<double> arg_date(std::span<const FunctionArg> args, std::size_t i);
/// A frequency argument: 1, 2 or 4 after truncation, else #NUM!.
[[nodiscard]] ArgResult<int> arg_frequency(std::span<const FunctionArg> args, std::size_t i);
/// A basis argument: 0..4 after truncation (0 when missing), else #NUM!.
[[nodiscard]] ArgResult<Basis> arg_basis(std::span<const FunctionArg> args, std::size_t i);

/// The arguments of the COUP functions with their coupon dates.
struct CouponArgs {
  double settlement = 0;
  double maturity = 0;
  int frequency = 1;
  Basis basis = 0;
  CouponDates dates;
};
/// Reads settlement, maturity, frequency and basis from arguments 0..3, then the dates.
[[nodiscard]] ArgResult<CouponArgs> read_coupon_args(std::span<const FunctionArg> args);

/// Days in the coupon period of a bond from its coupon dates: actual for basis 1,
/// 365 / frequency for basis 3, 360 / frequency otherwise.
[[nodiscard]] double coupon_period_days(double pcd, double ncd, int frequency,
                                        Basis basis) noexcept;

/// Months in a coupon period.
[[nodiscard]] constexpr std::int64_t months_per_coupon(int frequency) noexcept {
  return 12 / frequency;
}

}  // namespace tabulon::functions::fin
