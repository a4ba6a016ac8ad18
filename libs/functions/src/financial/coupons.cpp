// COUPDAYBS, COUPDAYS, COUPDAYSNC, COUPNCD, COUPPCD, COUPNUM: the coupon schedule around a
// settlement date, read straight from coupon_dates.
#include "day_count.hpp"
#include "financial_impls.hpp"

namespace tabulon::functions::fin {
namespace {

using Args = std::span<const FunctionArg>;

ArgResult<double> days_before_settlement(const CouponArgs& c) {
  return day_count(c.dates.pcd, c.settlement, c.basis);
}

}  // namespace

Value fn_coupdaybs(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  return finish_number(days_before_settlement(c));
}

Value fn_coupdays(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  return finish_number(coupon_period_days(c.dates.pcd, c.dates.ncd, c.frequency, c.basis));
}

Value fn_coupdaysnc(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  if (c.basis == 0 || c.basis == 4) {
    TB_FN_TRY(const double before, days_before_settlement(c));
    return finish_number(360.0 / c.frequency - before);
  }
  return finish_number(c.dates.ncd - c.settlement);
}

Value fn_coupncd(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  return finish_number(c.dates.ncd);
}

Value fn_couppcd(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  return finish_number(c.dates.pcd);
}

Value fn_coupnum(Args args, FunctionContext&) {
  TB_FN_TRY(const CouponArgs c, read_coupon_args(args));
  return finish_number(c.dates.count);
}

}  // namespace tabulon::functions::fin
