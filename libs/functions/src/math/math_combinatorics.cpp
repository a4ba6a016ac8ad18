// Counting functions and the power series. Counts are doubles throughout (whole-number
// arguments are truncated doubles, never integers), so the limits are those of doubles.
#include <cmath>
#include <vector>

#include "math_functions.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::math {
namespace {

// Above this many factors the binomial comes from log-gamma instead of a product.
constexpr double kDirectBinomialLimit = 10'000'000.0;

ArgResult<double> whole_arg(std::span<const FunctionArg> args, std::size_t i) {
  TB_TRY(const double x, arg_number(args, i));
  return std::trunc(x);
}

// The number of k-element subsets of n elements, for whole 0 <= k <= n. The direct product
// overflows within about a thousand factors whenever kk is large, so the loop stays short
// unless the result is representable.
ArgResult<double> binomial(double n, double k) {
  if (!std::isfinite(n) || !std::isfinite(k)) return std::unexpected(CellError::Num);
  const double kk = std::min(k, n - k);
  if (kk > kDirectBinomialLimit) {
    const double c = std::exp(ln_gamma(n + 1.0) - ln_gamma(kk + 1.0) - ln_gamma(n - kk + 1.0));
    if (!std::isfinite(c)) return std::unexpected(CellError::Num);
    return c;
  }
  double c = 1.0;
  for (double i = 1.0; i <= kk; i += 1.0) {
    c *= n - kk + i;
    c /= i;
    if (!std::isfinite(c)) return std::unexpected(CellError::Num);
  }
  // Within the exact range the quotients drift by an ulp or so: snap to the whole number.
  if (c < 9e15) c = std::round(c);
  return c;
}

}  // namespace

Value fn_fact(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, whole_arg(args, 0));
  if (n < 0.0 || n > 170.0) return Value::error(CellError::Num);
  double f = 1.0;
  for (double factor = 2.0; factor <= n; factor += 1.0) f *= factor;
  return finish_number(f);
}

Value fn_factdouble(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(double n, whole_arg(args, 0));
  if (n < -1.0 || n > 300.0) return Value::error(CellError::Num);
  double f = 1.0;
  for (; n > 1.0; n -= 2.0) f *= n;
  return finish_number(f);
}

Value fn_combin(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, whole_arg(args, 0));
  TB_FN_TRY(const double k, whole_arg(args, 1));
  if (k > n || n < 0.0 || k < 0.0) return Value::error(CellError::Num);
  return finish_number(binomial(n, k));
}

Value fn_combina(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, whole_arg(args, 0));
  TB_FN_TRY(const double k, whole_arg(args, 1));
  if (n < 0.0 || k < 0.0 || (n == 0.0 && k > 0.0)) return Value::error(CellError::Num);
  if (k == 0.0) return Value::number(1.0);
  return finish_number(binomial(std::trunc(n + k - 1.0), k));
}

Value fn_permut(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, whole_arg(args, 0));
  TB_FN_TRY(const double k, whole_arg(args, 1));
  if (k > n || n < 0.0 || k < 0.0) return Value::error(CellError::Num);
  if (k == 0.0) return Value::number(1.0);
  // Every factor but possibly the last is at least 2, so a long run overflows quickly.
  // Counted by steps, not by factor: above 2^53 subtracting 1 leaves a factor unchanged.
  double p = n;
  for (double step = 1.0; step < k; step += 1.0) {
    p *= n - step;
    if (!std::isfinite(p)) return Value::error(CellError::Num);
  }
  return finish_number(p);
}

Value fn_permutationa(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double n, whole_arg(args, 0));
  TB_FN_TRY(const double k, whole_arg(args, 1));
  if (n < 0.0 || k < 0.0) return Value::error(CellError::Num);
  return finish_number(std::pow(n, k));
}

// (a1 + a2 + ...)! / (a1! a2! ...) as a product of binomials of the running sums.
Value fn_multinomial(std::span<const FunctionArg> args, FunctionContext&) {
  // A logical inside an array is refused as one given directly is.
  for (const FunctionArg& arg : args) {
    if (!arg.value.is_array()) continue;
    for (const Value& v : arg.value.as_array().data()) {
      if (v.is_error()) break;
      if (v.is_bool()) return Value::error(CellError::Value);
    }
  }
  TB_FN_TRY(const std::vector<double> xs, collect_numbers(args));
  double result = 1.0;
  double sum = 0.0;
  for (const double x : xs) {
    const double t = std::trunc(x);
    if (t < 0.0) return Value::error(CellError::Num);
    sum += t;
    TB_FN_TRY(const double c, binomial(std::trunc(sum), t));
    result *= c;
    if (!std::isfinite(result)) return Value::error(CellError::Num);
  }
  return finish_number(result);
}

Value fn_seriessum(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double n, arg_number(args, 1));
  TB_FN_TRY(const double m, arg_number(args, 2));
  if (args.size() < 4) return Value::error(CellError::Value);
  const ArrayView coefficients = as_array_view(args[3].value);
  double sum = 0.0;
  double k = 0.0;
  for (const Value& cell : coefficients.cells()) {
    if (cell.is_error()) return cell;
    if (!cell.is_number()) return Value::error(CellError::Value);
    const double coefficient = cell.as_number();
    const double e = k * m + n;
    k += 1.0;
    if (x == 0.0) {
      if (e == 0.0) return Value::error(CellError::Num);
      if (e < 0.0) return Value::error(CellError::Div0);
      sum += coefficient * 0.0;
      continue;
    }
    if (x < 0.0 && e != std::trunc(e)) return Value::error(CellError::Num);
    const double p = std::pow(x, e);
    if (!std::isfinite(p)) return Value::error(CellError::Num);
    sum += p * coefficient;
  }
  return finish_number(sum);
}

}  // namespace tabulon::functions::math
