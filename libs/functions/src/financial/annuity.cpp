// The time value of money: payments and their interest and principal parts, present and
// future values, periods, cumulative sums, and the small rate conversions.
#include "annuity.hpp"

#include <cmath>
#include <vector>

#include "financial_impls.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions::fin {
namespace {

using Args = std::span<const FunctionArg>;

// CUMIPMT and CUMPRINC walk one period at a time; these bound the walk.
constexpr double kMaxCumulativeNper = 1e15;
constexpr double kMaxCumulativeSpan = 1e7;

// The interest in payment number `per` (the balance before it times the rate, with the
// sign of money paid). A payment at the start of the first period carries no interest.
double interest_part(double r, double per, double nper, double pv, double fv, double t) {
  if (t == 1 && per == 1) return 0;
  double interest = 0;
  if (r == 0) {
    const double balance = pv - (per - 1) * (pv + fv) / nper;
    interest = -balance * r;
  } else {
    const double q = std::pow(1 + r, nper);
    const double a = r * (fv + pv * q) / ((q - 1) * (1 + r * t));
    const double k = std::pow(1 + r, per - 1);
    const double balance = pv * k - (k - 1) * a * (1 + r * t) / r;
    interest = -balance * r;
  }
  return t == 1 ? interest / (1 + r) : interest;
}

struct PeriodArgs {
  double rate, per, nper, pv, fv, t;
};

// IPMT and PPMT: rate, per, nper, pv, [fv], [type] and their checks.
ArgResult<PeriodArgs> read_period_args(Args args) {
  PeriodArgs a{};
  TB_TRY(a.rate, arg_number(args, 0));
  TB_TRY(a.per, arg_number(args, 1));
  TB_TRY(a.nper, arg_number(args, 2));
  TB_TRY(a.pv, arg_number(args, 3));
  TB_TRY(a.fv, arg_number_or(args, 4, 0));
  TB_TRY(const double type, arg_number_or(args, 5, 0));
  a.t = payment_timing(type);
  // A fractional period past the last whole one still belongs to the term: only a period
  // before the first or from nper + 1 on has no payment.
  if (a.nper == 0 || a.per < 1 || a.per >= a.nper + 1 || a.rate <= -1) return std::unexpected(CellError::Num);
  return a;
}

Value cumulative(Args args, bool principal) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double nper, arg_number(args, 1));
  TB_FN_TRY(const double pv, arg_number(args, 2));
  TB_FN_TRY(const double start_period, arg_number(args, 3));
  TB_FN_TRY(const double end_period, arg_number(args, 4));
  TB_FN_TRY(const double type, arg_number(args, 5));
  // The payment is that of the loan's own term, fractional or not; the periods summed are the
  // whole ones from start to end (1.2 to 8.53 sums periods 2 to 8).
  const double start = std::ceil(start_period);
  const double end = std::trunc(end_period);
  const bool bad = end_period > nper || rate <= 0 || nper <= 0 || pv <= 0 || start_period < 1 ||
                   start_period > end_period || start > end || (type != 0 && type != 1) ||
                   nper > kMaxCumulativeNper || end - start > kMaxCumulativeSpan;
  // The negated form also refuses NaN.
  if (bad || !(start >= 1)) return Value::error(CellError::Num);
  const double payment = annuity_payment(rate, nper, pv, 0, type);
  double total = 0;
  for (double k = start; k <= end; ++k) {
    const double grown = std::pow(1 + rate, k - 1);
    const double balance = pv * grown + payment * (1 + rate * type) * (grown - 1) / rate;
    double interest = -balance * rate;
    if (type == 1) interest = k == 1 ? 0 : interest / (1 + rate);
    total += principal ? payment - interest : interest;
  }
  return finish_number(total);
}

// DOLLARDE and DOLLARFR: the fraction's denominator against the next power of ten.
Value dollar(Args args, bool to_decimal) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double fraction, arg_number(args, 1));
  const double f = std::trunc(fraction);
  if (f < 0) return Value::error(CellError::Num);
  if (f < 1) return Value::error(CellError::Div0);
  const double p = std::pow(10.0, std::ceil(std::log10(f)));
  const double whole = std::trunc(x);
  return finish_number(to_decimal ? whole + (x - whole) * p / f : whole + (x - whole) * f / p);
}

}  // namespace

double annuity_payment(double r, double nper, double pv, double fv, double t) noexcept {
  if (r == 0) return -(pv + fv) / nper;
  const double q = std::pow(1 + r, nper);
  return -(pv * q + fv) * r / ((q - 1) * (1 + r * t));
}

double annuity_residual(double r, double nper, double pmt, double pv, double fv,
                        double t) noexcept {
  if (std::fabs(r) < 1e-12) return pmt * nper + pv + fv;
  const double q = std::pow(1 + r, nper);
  return pv * q + pmt * (1 + r * t) * (q - 1) / r + fv;
}

Value fn_pmt(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double nper, arg_number(args, 1));
  TB_FN_TRY(const double pv, arg_number(args, 2));
  TB_FN_TRY(const double fv, arg_number_or(args, 3, 0));
  TB_FN_TRY(const double type, arg_number_or(args, 4, 0));
  // A rate of -1 or below leaves no growth to pay against (FV still answers there).
  if (nper == 0 || rate <= -1) return Value::error(CellError::Num);
  return finish_number(annuity_payment(rate, nper, pv, fv, payment_timing(type)));
}

Value fn_ipmt(Args args, FunctionContext&) {
  TB_FN_TRY(const PeriodArgs a, read_period_args(args));
  return finish_number(interest_part(a.rate, a.per, a.nper, a.pv, a.fv, a.t));
}

Value fn_ppmt(Args args, FunctionContext&) {
  TB_FN_TRY(const PeriodArgs a, read_period_args(args));
  const double payment = annuity_payment(a.rate, a.nper, a.pv, a.fv, a.t);
  return finish_number(payment - interest_part(a.rate, a.per, a.nper, a.pv, a.fv, a.t));
}

Value fn_pv(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double nper, arg_number(args, 1));
  TB_FN_TRY(const double pmt, arg_number(args, 2));
  TB_FN_TRY(const double fv, arg_number_or(args, 3, 0));
  TB_FN_TRY(const double type, arg_number_or(args, 4, 0));
  if (rate == 0) return finish_number(-(pmt * nper + fv));
  // Only a rate of exactly -1 discounts nothing back; a rate below it alternates in sign.
  if (rate == -1) return Value::error(CellError::Num);
  const double q = std::pow(1 + rate, nper);
  const double t = payment_timing(type);
  return finish_number(-(fv + pmt * (1 + rate * t) * (q - 1) / rate) / q);
}

Value fn_fv(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double nper, arg_number(args, 1));
  TB_FN_TRY(const double pmt, arg_number(args, 2));
  TB_FN_TRY(const double pv, arg_number_or(args, 3, 0));
  TB_FN_TRY(const double type, arg_number_or(args, 4, 0));
  if (rate == 0) return finish_number(-(pv + pmt * nper));
  // A rate of -1 leaves nothing to grow: a negative term then divides by zero.
  if (rate == -1 && nper < 0) return Value::error(CellError::Div0);
  const double q = std::pow(1 + rate, nper);
  const double t = payment_timing(type);
  return finish_number(-(pv * q + pmt * (1 + rate * t) * (q - 1) / rate));
}

Value fn_nper(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double pmt, arg_number(args, 1));
  TB_FN_TRY(const double pv, arg_number(args, 2));
  TB_FN_TRY(const double fv, arg_number_or(args, 3, 0));
  TB_FN_TRY(const double type, arg_number_or(args, 4, 0));
  if (rate == 0) {
    if (pmt == 0) return Value::error(CellError::Num);
    return finish_number(-(pv + fv) / pmt);
  }
  const double a = pmt * (1 + rate * payment_timing(type));
  const double d = pv * rate + a;
  if (d == 0 || rate <= -1) return Value::error(CellError::Num);
  const double x = (a - fv * rate) / d;
  if (!(x > 0)) return Value::error(CellError::Num);
  return finish_number(std::log(x) / std::log1p(rate));
}

Value fn_cumipmt(Args args, FunctionContext&) { return cumulative(args, false); }
Value fn_cumprinc(Args args, FunctionContext&) { return cumulative(args, true); }

Value fn_ispmt(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double per, arg_number(args, 1));
  TB_FN_TRY(const double nper, arg_number(args, 2));
  TB_FN_TRY(const double pv, arg_number(args, 3));
  if (nper == 0) return Value::error(CellError::Div0);
  return finish_number(rate * pv * (per / nper - 1));
}

Value fn_pduration(Args args, FunctionContext&) {
  TB_FN_TRY(const double rate, arg_number(args, 0));
  TB_FN_TRY(const double pv, arg_number(args, 1));
  TB_FN_TRY(const double fv, arg_number(args, 2));
  if (rate <= 0 || pv <= 0 || fv <= 0) return Value::error(CellError::Num);
  return finish_number((std::log(fv) - std::log(pv)) / std::log1p(rate));
}

Value fn_rri(Args args, FunctionContext&) {
  TB_FN_TRY(const double nper, arg_number(args, 0));
  TB_FN_TRY(const double pv, arg_number(args, 1));
  TB_FN_TRY(const double fv, arg_number(args, 2));
  if (nper <= 0 || pv == 0) return Value::error(CellError::Num);
  return finish_number(std::pow(fv / pv, 1 / nper) - 1);
}

Value fn_effect(Args args, FunctionContext&) {
  TB_FN_TRY(const double nominal, arg_number(args, 0));
  TB_FN_TRY(const double periods, arg_number(args, 1));
  const double npery = std::trunc(periods);
  if (nominal <= 0 || npery < 1) return Value::error(CellError::Num);
  return finish_number(std::pow(1 + nominal / npery, npery) - 1);
}

Value fn_nominal(Args args, FunctionContext&) {
  TB_FN_TRY(const double effective, arg_number(args, 0));
  TB_FN_TRY(const double periods, arg_number(args, 1));
  const double npery = std::trunc(periods);
  if (effective <= 0 || npery < 1) return Value::error(CellError::Num);
  return finish_number((std::pow(1 + effective, 1 / npery) - 1) * npery);
}

Value fn_fvschedule(Args args, FunctionContext&) {
  TB_FN_TRY(double value, arg_number(args, 0));
  for (const Value& rate : flatten_arg_values(args.subspan(1))) {
    if (rate.is_empty()) continue;
    if (rate.is_error()) return rate;
    if (!rate.is_number()) return Value::error(CellError::Value);
    value *= 1 + rate.as_number();
  }
  return finish_number(value);
}

Value fn_dollarde(Args args, FunctionContext&) { return dollar(args, true); }
Value fn_dollarfr(Args args, FunctionContext&) { return dollar(args, false); }

}  // namespace tabulon::functions::fin
