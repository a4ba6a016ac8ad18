// Trigonometric and hyperbolic functions, their inverses and reciprocals. Each is a domain
// rule and a formula; the domain is tested on the argument before any library call.
#include <cmath>
#include <optional>

#include "math_functions.hpp"

namespace tabulon::functions::math {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Beyond this the sine and cosine of a double have no significant digits left.
constexpr double kAngleLimit = 134217728.0;  // 2^27

enum class Domain {
  Any,
  Angle,         // |x| < 2^27
  AngleNonZero,  // |x| < 2^27, then x = 0 is #DIV/0!
  NonZero,       // x = 0 is #DIV/0!
  UnitClosed,    // |x| <= 1
  UnitOpen,      // |x| < 1
  OutsideUnit,   // |x| > 1
  AtLeastOne,    // x >= 1
};

std::optional<CellError> domain_error(Domain domain, double x) noexcept {
  const double size = std::fabs(x);
  switch (domain) {
    case Domain::Any:
      return std::nullopt;
    case Domain::Angle:
      return size >= kAngleLimit ? std::optional(CellError::Num) : std::nullopt;
    case Domain::AngleNonZero:
      if (size >= kAngleLimit) return CellError::Num;
      return x == 0.0 ? std::optional(CellError::Div0) : std::nullopt;
    case Domain::NonZero:
      return x == 0.0 ? std::optional(CellError::Div0) : std::nullopt;
    case Domain::UnitClosed:
      return size > 1.0 ? std::optional(CellError::Num) : std::nullopt;
    case Domain::UnitOpen:
      return size >= 1.0 ? std::optional(CellError::Num) : std::nullopt;
    case Domain::OutsideUnit:
      return size <= 1.0 ? std::optional(CellError::Num) : std::nullopt;
    case Domain::AtLeastOne:
      return x < 1.0 ? std::optional(CellError::Num) : std::nullopt;
  }
  return std::nullopt;
}

Value unary(std::span<const FunctionArg> args, Domain domain, double (*formula)(double)) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  if (const auto error = domain_error(domain, x)) return Value::error(*error);
  return finish_number(formula(x));
}

}  // namespace

#define TABULON_TRIG(fn, domain, expr)                                           \
  Value fn(std::span<const FunctionArg> args, FunctionContext&) {                \
    return unary(args, Domain::domain, [](double x) -> double { return expr; }); \
  }

TABULON_TRIG(fn_sin, Angle, std::sin(x))
TABULON_TRIG(fn_cos, Angle, std::cos(x))
TABULON_TRIG(fn_tan, Angle, std::tan(x))
TABULON_TRIG(fn_asin, UnitClosed, std::asin(x))
TABULON_TRIG(fn_acos, UnitClosed, std::acos(x))
TABULON_TRIG(fn_atan, Any, std::atan(x))
TABULON_TRIG(fn_sinh, Any, std::sinh(x))
TABULON_TRIG(fn_cosh, Any, std::cosh(x))
TABULON_TRIG(fn_tanh, Any, std::tanh(x))
TABULON_TRIG(fn_asinh, Any, std::asinh(x))
TABULON_TRIG(fn_acosh, AtLeastOne, std::acosh(x))
// As two logarithms so that 1 + x and 1 - x are formed exactly near -1 and 1.
TABULON_TRIG(fn_atanh, UnitOpen, 0.5 * (std::log1p(x) - std::log1p(-x)))
TABULON_TRIG(fn_cot, AngleNonZero, 1.0 / std::tan(x))
// The hyperbolic reciprocals take any size: an overflowing sinh or cosh on the way makes
// CSCH and SECH 0, and COTH of a large argument is 1.
TABULON_TRIG(fn_coth, NonZero, 1.0 / std::tanh(x))
TABULON_TRIG(fn_csc, AngleNonZero, 1.0 / std::sin(x))
TABULON_TRIG(fn_csch, NonZero, 1.0 / std::sinh(x))
TABULON_TRIG(fn_sec, Angle, 1.0 / std::cos(x))
TABULON_TRIG(fn_sech, Any, 1.0 / std::cosh(x))
// Written through 1/x so that large arguments keep their digits: pi/2 - atan(x) and
// ln((1+x)/(x-1)) would both cancel down to a few significant digits.
TABULON_TRIG(fn_acot, Any, x == 0.0 ? kHalfPi : x > 0.0 ? std::atan(1.0 / x) : 2.0 * kHalfPi + std::atan(1.0 / x))
TABULON_TRIG(fn_acoth, OutsideUnit, std::copysign(0.5 * std::log1p(2.0 / (std::fabs(x) - 1.0)), x))

#undef TABULON_TRIG

Value fn_atan2(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double y, arg_number(args, 1));
  if (x == 0.0 && y == 0.0) return Value::error(CellError::Div0);
  return finish_number(std::atan2(y, x));
}

}  // namespace tabulon::functions::math
