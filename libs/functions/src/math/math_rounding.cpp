// Rounding and integer arithmetic. Quotients and scaled values are rounded to 15 significant
// digits before they are cut, and results again after, so binary noise never moves a number
// across a multiple: ROUNDUP(0.1+0.2, 1) is 0.3 and MOD(10.2, 1) is 0.2.
#include <algorithm>
#include <cmath>

#include "math_functions.hpp"

namespace tabulon::functions::math {
namespace {

// A digit count: truncated toward zero and clamped to -400..400; 0 when the call has none.
ArgResult<std::int32_t> digit_count(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double digits, arg_number_or(args, i, 0.0));
  if (std::isnan(digits)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(digits), -400.0, 400.0));
}

// The significance of the .MATH and .PRECISE forms: 1 when omitted (a gap between commas
// included), the argument's number otherwise (a referenced empty cell is 0).
ArgResult<double> significance_or_one(std::span<const FunctionArg> args) {
  if (!arg_supplied(args, 1)) return 1.0;
  return arg_number(args, 1);
}

double power_of_ten(std::int32_t n) noexcept { return std::pow(10.0, static_cast<double>(n)); }

// The core of ROUNDUP (away) and ROUNDDOWN/TRUNC (toward zero).
double round_digits(double x, std::int32_t n, bool away) noexcept {
  if (x == 0.0 || !std::isfinite(x)) return x;
  const double a = round15(std::fabs(x));
  const double p = power_of_ten(n >= 0 ? n : -n);
  double s = n >= 0 ? a * p : a / p;
  if (!std::isfinite(s) || s >= 1e17) return x;  // no digits left to cut at that place
  s = round15(s);
  // s is above zero even when a / p underflows to 0, so rounding away gives one place.
  const double t = away ? std::max(std::ceil(s), 1.0) : std::floor(s);
  // A place value past 10^308 is infinite: none of it is 0, not NaN; one of it overflows.
  const double r = n >= 0 ? round15(t / p) : (t == 0.0 ? 0.0 : t * p);
  return x < 0.0 ? -r : r;
}

// x cut to a multiple of s with `cut` (ceil or floor) on the 15-digit quotient.
double to_multiple(double x, double s, double (*cut)(double)) noexcept {
  return round15(cut(round15(x / s)) * s);
}

// A remainder holds no more digits than the dividend's 15 significant ones: 10.2 - 10 is
// 0.1999999999999993 in binary, whose 15 significant digits alone still read 0.199999999999999,
// but on the last decimal place of 10.2 it is 0.2.
double on_dividend_grid(double r, double n) noexcept {
  const double scale = std::max(std::fabs(n), std::fabs(r));
  if (scale == 0.0 || !std::isfinite(scale)) return r;
  const int exponent = static_cast<int>(std::floor(std::log10(scale)));
  return round_decimal(r, 14 - exponent);
}

double ceil_of(double v) noexcept { return std::ceil(v); }
double floor_of(double v) noexcept { return std::floor(v); }

}  // namespace

Value fn_round(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const std::int32_t n, digit_count(args, 1));
  return finish_number(round_decimal_15(x, n));
}

Value fn_roundup(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const std::int32_t n, digit_count(args, 1));
  return finish_number(round_digits(x, n, true));
}

Value fn_rounddown(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const std::int32_t n, digit_count(args, 1));
  return finish_number(round_digits(x, n, false));
}

Value fn_mround(std::span<const FunctionArg> args, FunctionContext&) {
  // A number or multiple left out between the commas is missing, not zero.
  for (const FunctionArg& arg : args) {
    if (arg.value.is_empty() && !arg.from_ref) return Value::error(CellError::NA);
  }
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double m, arg_number(args, 1));
  if (x == 0.0 || m == 0.0) return Value::number(0.0);
  if ((x > 0.0) != (m > 0.0)) return Value::error(CellError::Num);
  return finish_number(round15(round_decimal_15(x / m, 0) * m));
}

Value fn_ceiling(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double s, arg_number(args, 1));
  if (x == 0.0 || s == 0.0) return Value::number(0.0);
  if (x > 0.0 && s < 0.0) return Value::error(CellError::Num);
  return finish_number(to_multiple(x, s, ceil_of));
}

Value fn_floor(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double s, arg_number(args, 1));
  if (s == 0.0) return x == 0.0 ? Value::number(0.0) : Value::error(CellError::Div0);
  if (x == 0.0) return Value::number(0.0);
  if (x > 0.0 && s < 0.0) return Value::error(CellError::Num);
  return finish_number(to_multiple(x, s, floor_of));
}

namespace {

// CEILING.MATH and FLOOR.MATH: a negative number moves the other way under a non-zero mode.
Value math_form(std::span<const FunctionArg> args, bool ceiling) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double s, significance_or_one(args));
  TB_FN_TRY(const double mode, arg_number_or(args, 2, 0.0));
  if (x == 0.0 || s == 0.0) return Value::number(0.0);
  const double size = std::fabs(s);
  const double q = round15(x / size);
  const bool reversed = x < 0.0 && mode != 0.0;
  const bool up = ceiling != reversed;
  return finish_number(round15((up ? std::ceil(q) : std::floor(q)) * size));
}

}  // namespace

Value fn_ceiling_math(std::span<const FunctionArg> args, FunctionContext&) {
  return math_form(args, true);
}

Value fn_floor_math(std::span<const FunctionArg> args, FunctionContext&) {
  return math_form(args, false);
}

namespace {

// CEILING.PRECISE, ISO.CEILING and FLOOR.PRECISE: the significance's sign never matters.
Value precise_form(std::span<const FunctionArg> args, double (*cut)(double)) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double s, significance_or_one(args));
  if (x == 0.0 || s == 0.0) return Value::number(0.0);
  return finish_number(to_multiple(x, std::fabs(s), cut));
}

}  // namespace

Value fn_ceiling_precise(std::span<const FunctionArg> args, FunctionContext&) {
  return precise_form(args, ceil_of);
}

Value fn_floor_precise(std::span<const FunctionArg> args, FunctionContext&) {
  return precise_form(args, floor_of);
}

Value fn_int(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(std::floor(x));
}

namespace {

// EVEN and ODD: away from zero to the next whole number of the wanted parity.
Value parity_form(std::span<const FunctionArg> args, bool want_even) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  double c = std::ceil(round15(std::fabs(x)));
  const bool is_even = std::fmod(c, 2.0) == 0.0;
  if (is_even != want_even) c += 1.0;
  return finish_number(x < 0.0 ? -c : c);
}

}  // namespace

Value fn_even(std::span<const FunctionArg> args, FunctionContext&) {
  return parity_form(args, true);
}

Value fn_odd(std::span<const FunctionArg> args, FunctionContext&) {
  return parity_form(args, false);
}

Value fn_mod(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, arg_number(args, 0));
  TB_FN_TRY(const double d, arg_number(args, 1));
  if (d == 0.0) return Value::error(CellError::Div0);
  const double r = n - std::floor(n / d) * d;
  if (r != 0.0 && (r < 0.0) != (d < 0.0)) return finish_number(d + r);
  if (std::fabs(r) >= std::fabs(d)) return Value::number(0.0);
  return finish_number(round15(on_dividend_grid(r, n)));
}

Value fn_quotient(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, arg_number(args, 0));
  TB_FN_TRY(const double d, arg_number(args, 1));
  if (d == 0.0) return Value::error(CellError::Div0);
  return finish_number(std::trunc(round15(n / d)));
}

Value fn_abs(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(std::fabs(x));
}

Value fn_sign(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return Value::number(x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0));
}

}  // namespace tabulon::functions::math
