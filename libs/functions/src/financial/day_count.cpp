#include "day_count.hpp"

#include <algorithm>
#include <cmath>

#include "date/date_calendar.hpp"

namespace tabulon::functions::fin {
namespace {

using date_detail::floor_div;
using date_detail::floor_mod;
using date_detail::month_length;

constexpr std::int64_t kFirstYear = 1900;
constexpr std::int64_t kLastYear = 9999;
// Bounds the backward walk of the coupon search.
constexpr int kMaxCouponSteps = 100'001;

bool is_end_of_february(const Ymd& date) {
  return date.month == 2 && date.day >= month_length(date.year, 2);
}

// 30/360 from already adjusted day numbers.
double thirty_360(const Ymd& from, const Ymd& to, std::int64_t from_day, std::int64_t to_day) {
  return static_cast<double>((to.year - from.year) * 360 + (to.month - from.month) * 30 +
                             (to_day - from_day));
}

}  // namespace

ArgResult<Ymd> date_parts(double serial) {
  if (!std::isfinite(serial)) return std::unexpected(CellError::Num);
  TB_TRY(const core::DateParts parts,
         date_detail::calendar_of(false, static_cast<std::int64_t>(std::trunc(serial))));
  return Ymd{parts.year, parts.month, std::max<std::int64_t>(parts.day, 1)};
}

bool is_month_end(const Ymd& date) noexcept {
  return date.day == month_length(date.year, date.month);
}

ArgResult<double> add_months(const Ymd& date, std::int64_t months, bool eom) {
  const std::int64_t index = 12 * date.year + (date.month - 1) + months;
  const std::int64_t year = floor_div(index, 12);
  const std::int64_t month = floor_mod(index, 12) + 1;
  if (year < kFirstYear || year > kLastYear) return std::unexpected(CellError::Num);
  const std::int64_t length = month_length(year, month);
  const std::int64_t day = (eom || date.day > length) ? length : date.day;
  TB_TRY(const std::int64_t serial, date_detail::serial_of(false, year, month, day));
  return static_cast<double>(serial);
}

// The securities rule differs from YEARFRAC's in one case: after a start on the last day of
// February, an end on the 31st also counts as the 30th.
ArgResult<double> days_30_360(double start, double end) {
  TB_TRY(const Ymd from, date_parts(start));
  TB_TRY(const Ymd to, date_parts(end));
  const bool from_feb = is_end_of_february(from);
  const bool to_feb = is_end_of_february(to);
  std::int64_t from_day = from.day;
  std::int64_t to_day = to.day;
  if (from_feb && to_feb) {
    from_day = 30;
    to_day = 30;
  } else if (from_feb) {
    from_day = 30;
    if (to.day == 31) to_day = 30;
  } else {
    if (from.day == 31) from_day = 30;
    if (to.day == 31 && from.day >= 30) to_day = 30;
  }
  return thirty_360(from, to, from_day, to_day);
}

ArgResult<double> day_count(double start, double end, Basis basis) {
  if (basis == 0) return days_30_360(start, end);
  if (basis == 4) {
    TB_TRY(const Ymd from, date_parts(start));
    TB_TRY(const Ymd to, date_parts(end));
    return thirty_360(from, to, std::min<std::int64_t>(from.day, 30),
                      std::min<std::int64_t>(to.day, 30));
  }
  return end - start;
}

ArgResult<double> year_fraction(double a, double b, Basis basis) {
  const double start = std::min(a, b);
  const double end = std::max(a, b);
  switch (basis) {
    case 0: {
      TB_TRY(const double days, days_30_360(start, end));
      return days / 360.0;
    }
    case 2:
      return (end - start) / 360.0;
    case 3:
      return (end - start) / 365.0;
    case 4: {
      TB_TRY(const double days, day_count(start, end, 4));
      return days / 360.0;
    }
    default:
      if (!std::isfinite(start) || !std::isfinite(end)) return std::unexpected(CellError::Num);
      return date_detail::actual_actual_fraction(false, static_cast<std::int64_t>(start),
                                                 static_cast<std::int64_t>(end));
  }
}

ArgResult<CouponDates> coupon_dates(double settlement, double maturity, int frequency) {
  if (settlement >= maturity) return std::unexpected(CellError::Num);
  TB_TRY(const Ymd last, date_parts(maturity));
  const bool eom = is_month_end(last);
  const std::int64_t step = months_per_coupon(frequency);
  // c(k): the coupon k periods before the maturity (c(0) is the maturity).
  const auto coupon = [&](std::int64_t k) { return add_months(last, -k * step, eom); };

  // Start from an estimate of the coupons left, so only a few dates are built.
  const auto estimate =
      static_cast<std::int64_t>(std::floor((maturity - settlement) / 365.25 * frequency));
  std::int64_t first = 1;
  for (std::int64_t j = estimate; j >= 2; --j) {
    TB_TRY(const double date, coupon(j - 1));
    if (settlement < date) {
      first = j;
      break;
    }
  }
  for (std::int64_t k = first; k < first + kMaxCouponSteps; ++k) {
    TB_TRY(const double pcd, coupon(k));
    if (pcd > settlement) continue;
    TB_TRY(const double ncd, coupon(k - 1));
    return CouponDates{pcd, ncd, static_cast<double>(k)};
  }
  return std::unexpected(CellError::Num);
}

ArgResult<double> arg_date(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const std::int64_t day, date_detail::date_arg(args, i));
  return static_cast<double>(day);
}

ArgResult<int> arg_frequency(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double x, arg_number(args, i));
  const double f = std::trunc(x);
  if (f != 1 && f != 2 && f != 4) return std::unexpected(CellError::Num);
  return static_cast<int>(f);
}

ArgResult<Basis> arg_basis(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double x, arg_number_or(args, i, 0));
  const double b = std::trunc(x);
  if (!(b >= 0 && b <= 4)) return std::unexpected(CellError::Num);
  return static_cast<Basis>(b);
}

ArgResult<CouponArgs> read_coupon_args(std::span<const FunctionArg> args) {
  CouponArgs out;
  TB_TRY(out.settlement, arg_date(args, 0));
  TB_TRY(out.maturity, arg_date(args, 1));
  TB_TRY(out.frequency, arg_frequency(args, 2));
  TB_TRY(out.basis, arg_basis(args, 3));
  TB_TRY(out.dates, coupon_dates(out.settlement, out.maturity, out.frequency));
  return out;
}

double coupon_period_days(double pcd, double ncd, int frequency, Basis basis) noexcept {
  if (basis == 1) return ncd - pcd;
  if (basis == 3) return 365.0 / frequency;
  return 360.0 / frequency;
}

}  // namespace tabulon::functions::fin
