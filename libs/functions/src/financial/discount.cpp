// DISC, PRICEDISC, YIELDDISC, INTRATE and RECEIVED (securities bought at a discount, one
// reader and one year fraction), and the Treasury-bill functions TBILLPRICE, TBILLYIELD and
// TBILLEQ (actual days over 360, at most one year).
#include <algorithm>
#include <cmath>

#include "day_count.hpp"
#include "financial_impls.hpp"
#include "tabulon/core/date_serial.hpp"

namespace tabulon::functions::fin {
namespace {

using Args = std::span<const FunctionArg>;

// The fraction of a year from settlement to maturity; its third and fourth arguments.
struct DiscountArgs {
  double t, x, y;
};

ArgResult<DiscountArgs> read_discount_args(Args args) {
  TB_TRY(const double settlement, arg_date(args, 0));
  TB_TRY(const double maturity, arg_date(args, 1));
  DiscountArgs d{};
  TB_TRY(d.x, arg_number(args, 2));
  TB_TRY(d.y, arg_number(args, 3));
  TB_TRY(const Basis basis, arg_basis(args, 4));
  if (settlement >= maturity || d.x <= 0 || d.y <= 0) return std::unexpected(CellError::Num);
  double year = 360;
  if (basis == 3) year = 365;
  if (basis == 1) {
    // Actual days over the length of the settlement's year, even when maturity is later in
    // the next; a span of more than a year is over the average length of the calendar years
    // it touches.
    TB_TRY(const Ymd from, date_parts(settlement));
    TB_TRY(const Ymd to, date_parts(maturity));
    year = core::is_leap_year(from.year) ? 366 : 365;
    const bool within_a_year =
        to.year == from.year ||
        (to.year == from.year + 1 && (from.month > to.month || (from.month == to.month && from.day >= to.day)));
    if (!within_a_year) {
      const auto first = core::date_to_serial(false, from.year, 1, 1);
      const auto after = core::date_to_serial(false, to.year + 1, 1, 1);
      if (!first || !after) return std::unexpected(CellError::Num);
      year = (*after - *first) / static_cast<double>(to.year - from.year + 1);
    }
  }
  TB_TRY(const double days, day_count(settlement, maturity, basis));
  d.t = days / year;
  return d;
}

// Days to maturity and the rate or price.
struct TbillArgs {
  double dsm, x;
};

// A T-bill date that is no day of the calendar is #VALUE!, where the other securities give
// #NUM!.
ArgResult<double> tbill_date(Args args, std::size_t i) {
  auto date = arg_date(args, i);
  if (!date && date.error() == CellError::Num) return std::unexpected(CellError::Value);
  return date;
}

ArgResult<TbillArgs> read_tbill_args(Args args) {
  TB_TRY(const double settlement, tbill_date(args, 0));
  TB_TRY(const double maturity, tbill_date(args, 1));
  TB_TRY(const double x, arg_number(args, 2));
  if (settlement >= maturity || x <= 0) return std::unexpected(CellError::Num);
  // One year on: the same month and day next year, the day lowered to the month's length.
  TB_TRY(const Ymd from, date_parts(settlement));
  TB_TRY(const double year_later, add_months(from, 12, false));
  if (maturity > year_later) return std::unexpected(CellError::Num);
  return TbillArgs{maturity - settlement, x};
}

double tbill_price(double discount, double dsm) { return 100 * (1 - discount * dsm / 360); }

}  // namespace

Value fn_pricedisc(Args args, FunctionContext&) {
  TB_FN_TRY(const DiscountArgs d, read_discount_args(args));
  return finish_number(d.y - d.x * d.y * d.t);
}

Value fn_yielddisc(Args args, FunctionContext&) {
  TB_FN_TRY(const DiscountArgs d, read_discount_args(args));
  return finish_number((d.y / d.x - 1) / d.t);
}

Value fn_intrate(Args args, FunctionContext&) {
  TB_FN_TRY(const DiscountArgs d, read_discount_args(args));
  return finish_number((d.y - d.x) / d.x / d.t);
}

Value fn_received(Args args, FunctionContext&) {
  TB_FN_TRY(const DiscountArgs d, read_discount_args(args));
  const double kept = 1 - d.y * d.t;
  if (kept <= 0) return Value::error(CellError::Num);
  return finish_number(d.x / kept);
}

Value fn_disc(Args args, FunctionContext&) {
  TB_FN_TRY(const DiscountArgs d, read_discount_args(args));
  return finish_number((1 - d.x / d.y) / d.t);
}

Value fn_tbillprice(Args args, FunctionContext&) {
  TB_FN_TRY(const TbillArgs b, read_tbill_args(args));
  const double price = tbill_price(b.x, b.dsm);
  if (price <= 0) return Value::error(CellError::Num);
  return finish_number(price);
}

Value fn_tbillyield(Args args, FunctionContext&) {
  TB_FN_TRY(const TbillArgs b, read_tbill_args(args));
  return finish_number((100 - b.x) / b.x * 360 / b.dsm);
}

Value fn_tbilleq(Args args, FunctionContext&) {
  TB_FN_TRY(const TbillArgs b, read_tbill_args(args));
  if (b.dsm <= 182) return finish_number(365 * b.x / (360 - b.x * b.dsm));
  // Beyond half a year the bond equivalent compounds once: solve its quadratic over a year of
  // 365 days; only a bill that runs the 366 days of a whole leap year counts them all.
  const double price = tbill_price(b.x, b.dsm);
  if (price <= 0) return Value::error(CellError::Num);
  const double t = b.dsm / std::max(365.0, b.dsm);
  const double q = t * t - (2 * t - 1) * (1 - 100 / price);
  if (q < 0) return Value::error(CellError::Num);
  return finish_number((std::sqrt(q) - t) / (t - 0.5));
}

}  // namespace tabulon::functions::fin
