/*
 * Collects values into running totals and turns those totals into the result of a summary
 * function. The header's inline `add` takes plain numbers after the first and passes the rest to
 * `add_other`. `spread` must stay the same for all values of one accumulator, since `mean` and
 * `m2` miss the numbers added without it.
 */
#include "cmd/pivot/pivot_accumulator.hpp"

#include <algorithm>
#include <cmath>

namespace tabulon::engine::pivot {

using core::CellError;
using core::Value;
using model::PivotFunc;

Value finite_result(double x) noexcept {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  // -0 compares equal to 0, so this also drops its sign.
  return Value::number(x == 0 ? 0.0 : x);
}

void PivotAccumulator::add_other(const Value& value, bool spread) noexcept {
  switch (value.kind()) {
    case core::ValueKind::Empty: return;
    case core::ValueKind::Number: {
      const double x = value.as_number();
      ++count;
      sum += x;
      // The first number sets these fields, as their initial 0 would spoil the product and could
      // win as min or max.
      if (number_count == 0) {
        product = min = max = x;
      } else {
        product *= x;
        min = std::min(min, x);
        max = std::max(max, x);
      }
      ++number_count;
      if (!spread) return;
      // `delta` uses the old mean and `m2` both old and new. Adding 2 then 4: delta 2, mean 3, m2
      // (4-3)*2 = 2, so the variance is 2/1.
      const double delta = x - mean;
      mean += delta / static_cast<double>(number_count);
      m2 += (x - mean) * delta;
      return;
    }
    case core::ValueKind::Error:
      ++count;
      if (!first_error) first_error = value.as_error();
      return;
    default: ++count; return;
  }
}

Value finish_accumulator(const PivotAccumulator& acc, PivotFunc func) noexcept {
  const auto n = static_cast<double>(acc.number_count);
  // The two counts are answered before the error test, so an error among the values does not hide
  // them.
  if (func == PivotFunc::Count) return Value::number(static_cast<double>(acc.count));
  if (func == PivotFunc::CountNumbers) return Value::number(n);
  if (acc.first_error) return Value::error(*acc.first_error);
  const Value div0 = Value::error(CellError::Div0);
  switch (func) {
    case PivotFunc::Sum: return finite_result(acc.sum);
    case PivotFunc::Average: return n == 0 ? div0 : finite_result(acc.sum / n);
    case PivotFunc::Max: return finite_result(n == 0 ? 0 : acc.max);
    case PivotFunc::Min: return finite_result(n == 0 ? 0 : acc.min);
    case PivotFunc::Product: return finite_result(n == 0 ? 0 : acc.product);
    case PivotFunc::StdDev: return n < 2 ? div0 : finite_result(std::sqrt(std::max(acc.m2 / (n - 1), 0.0)));
    case PivotFunc::Var: return n < 2 ? div0 : finite_result(std::max(acc.m2 / (n - 1), 0.0));
    case PivotFunc::StdDevP: return n == 0 ? div0 : finite_result(std::sqrt(std::max(acc.m2 / n, 0.0)));
    case PivotFunc::VarP: return n == 0 ? div0 : finite_result(std::max(acc.m2 / n, 0.0));
    case PivotFunc::Count:
    case PivotFunc::CountNumbers: break;
  }
  return Value::number(0);
}

}  // namespace tabulon::engine::pivot
