// Roots, powers, exponentials, logarithms, PI, angle conversions and random numbers: a
// domain test, then one standard-library call; finish_number turns overflow into #NUM!.
#include <algorithm>
#include <cmath>

#include "math_functions.hpp"

namespace tabulon::functions::math {
namespace {

// One constant serves fn_sqrtpi, fn_pi, fn_degrees and fn_radians, so their results agree with
// each other.
constexpr double kPi = 3.141592653589793;

}  // namespace

Value fn_sqrt(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  // Tested first because std::sqrt gives NaN below zero; zero itself passes and yields 0.
  if (x < 0.0) return Value::error(CellError::Num);
  return finish_number(std::sqrt(x));
}

Value fn_sqrtpi(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  if (x < 0.0) return Value::error(CellError::Num);
  return finish_number(std::sqrt(x * kPi));
}

Value fn_power(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double base, arg_number(args, 0));
  TB_FN_TRY(const double exponent, arg_number(args, 1));
  // A zero base is settled before std::pow, which would return 1 for 0^0 and infinity for 0^-1,
  // losing the separate #NUM! and #DIV/0! results.
  if (base == 0.0) {
    if (exponent == 0.0) return Value::error(CellError::Num);
    if (exponent < 0.0) return Value::error(CellError::Div0);
    return Value::number(0.0);
  }
  // A negative base has a real power here only for a whole exponent: (-2)^3 is -8, while (-8)^0.5
  // would be NaN from std::pow.
  if (base < 0.0 && exponent != std::trunc(exponent)) return Value::error(CellError::Num);
  return finish_number(std::pow(base, exponent));
}

Value fn_exp(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(std::exp(x));
}

Value fn_ln(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  // Zero is refused too, as its logarithm is minus infinity.
  if (x <= 0.0) return Value::error(CellError::Num);
  return finish_number(std::log(x));
}

Value fn_log(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double base, arg_number_or(args, 1, 10.0));
  if (x <= 0.0 || base <= 0.0) return Value::error(CellError::Num);
  // ln(1) is 0, which would be the divisor in the change of base below.
  if (base == 1.0) return Value::error(CellError::Div0);
  // The exact library logarithms for the common bases, so LOG(8, 2) is exactly 3.
  if (base == 10.0) return finish_number(std::log10(x));
  if (base == 2.0) return finish_number(std::log2(x));
  // Bases between 0 and 1 also come here and flip the sign: LOG(8, 0.5) is about -3.
  return finish_number(std::log(x) / std::log(base));
}

Value fn_log10(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  if (x <= 0.0) return Value::error(CellError::Num);
  return finish_number(std::log10(x));
}

Value fn_pi(std::span<const FunctionArg>, FunctionContext&) { return Value::number(kPi); }

Value fn_rand(std::span<const FunctionArg>, FunctionContext& ctx) {
  return finish_number(ctx.random());
}

Value fn_randbetween(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_FN_TRY(const double bottom, arg_number(args, 0));
  TB_FN_TRY(const double top, arg_number(args, 1));
  // Bounds are pulled inward to whole numbers, so 1.2 and 3.7 allow 2 and 3, while 1.2 and 1.8
  // cross (2 > 1).
  const double lo = std::ceil(bottom);
  const double hi = std::floor(top);
  if (lo > hi) return Value::error(CellError::Num);  // no draw is taken for crossed bounds
  const double u = std::clamp(ctx.random(), 0.0, 1.0);
  // With lo 2 and hi 5, a draw of 0.6 gives floor(0.6 * 4) + 2 = 4. A draw of exactly 1 would give
  // 6, so std::min holds it at hi.
  return finish_number(std::min(std::floor(u * (hi - lo + 1.0)) + lo, hi));
}

Value fn_degrees(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(x * 180.0 / kPi);
}

Value fn_radians(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  // Inverse of fn_degrees: 180 gives about 3.14159, and the sign is kept.
  return finish_number(x * kPi / 180.0);
}

}  // namespace tabulon::functions::math
