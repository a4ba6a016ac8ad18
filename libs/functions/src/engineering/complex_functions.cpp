// COMPLEX and the IM functions. Every function parses its arguments afresh and writes
// its result as text; the unit letter of a result is the first letter among the arguments
// (i when none has one), and two different letters are #VALUE!.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "complex_text.hpp"
#include "engineering_functions.hpp"

namespace tabulon::functions::engineering {
namespace {

using Cx = ComplexValue;

constexpr double kLn10 = 2.302585092994046;
constexpr double kLn2 = 0.6931471805599453;
constexpr int kMaxWholePower = 64;  // whole powers up to this multiply out exactly

// The helpers here leave the unit at 0; write puts the letter on at the end.
Cx multiply(Cx p, Cx q) { return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re, 0}; }

// p / q; #NUM! when |q|^2 is exactly 0.
ArgResult<Cx> divide(Cx p, Cx q) {
  const double d = q.re * q.re + q.im * q.im;
  if (d == 0.0) return std::unexpected(CellError::Num);
  // Multiplies through by the conjugate of q: (1+2i) / (3+4i) has d = 25 and gives 11/25 + 2/25 i
  // = 0.44 + 0.08i.
  return Cx{(p.re * q.re + p.im * q.im) / d, (p.im * q.re - p.re * q.im) / d, 0};
}

ArgResult<Cx> reciprocal(Cx q) { return divide({1.0, 0.0, 0}, q); }

// These four expand the complex function into real ones of each part. When sinh or cosh overflows,
// the non-finite part becomes #NUM! in format_complex.
Cx sin_of(Cx z) { return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im), 0}; }
Cx cos_of(Cx z) { return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im), 0}; }
Cx sinh_of(Cx z) { return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im), 0}; }
Cx cosh_of(Cx z) { return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im), 0}; }

bool is_zero(Cx z) { return z.re == 0.0 && z.im == 0.0; }

// ln z divided by `base_log`; #NUM! for 0.
ArgResult<Cx> log_of(Cx z, double base_log) {
  if (is_zero(z)) return std::unexpected(CellError::Num);
  // Dividing both parts by the real base_log changes the base. The angle is the principal one: for
  // -100 and base 10 the result is 2 + (pi / ln 10)i, about 2 + 1.364i.
  return Cx{std::log(std::hypot(z.re, z.im)) / base_log, std::atan2(z.im, z.re) / base_log, 0};
}

// The letter the result of `a` and `b` carries, or #VALUE! for two different letters.
ArgResult<char> common_unit(char a, char b) {
  // A unit of 0 means the argument had no letter, as for a plain number, so it agrees with either
  // letter.
  if (a != 0 && b != 0 && a != b) return std::unexpected(CellError::Value);
  return a != 0 ? a : b;
}

Value write(Cx z, char unit) {
  z.unit = unit;
  return finish_number(format_complex(z));
}

// Parses the one argument, applies op and writes the result with the argument's own letter. op may
// return a plain Cx or an ArgResult<Cx>; the conversion brings both to one type, so an error from
// op is returned like a parsing error.
template <class Op>
Value unary(std::span<const FunctionArg> args, Op op) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  TB_FN_TRY(const Cx result, ArgResult<Cx>(op(z)));
  return write(result, z.unit);
}

// The letters are compared before op runs, so dividing "1+i" by "0j" is #VALUE! for the mixed
// units and not #NUM! for the zero divisor.
template <class Op>
Value binary(std::span<const FunctionArg> args, Op op) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  TB_FN_TRY(const Cx w, arg_complex(args, 1));
  TB_FN_TRY(const char unit, common_unit(z.unit, w.unit));
  TB_FN_TRY(const Cx result, ArgResult<Cx>(op(z, w)));
  return write(result, unit);
}

// IMSUM and IMPRODUCT: every argument's values in order; empty cells of ranges and arrays
// are skipped, while an empty argument, typed as such or one empty cell, counts as 0.
template <class Op>
Value fold(std::span<const FunctionArg> args, Cx start, Op op) {
  // start must be the neutral element of op, since it is the whole result when every cell is
  // skipped: 0 for a sum, 1 for a product.
  Cx total = start;
  char unit = 0;
  for (std::size_t idx = 0; idx < args.size(); ++idx) {
    const FunctionArg& arg = args[idx];
    const bool skip_empty = arg.value.is_array();
    // Arguments are flattened one at a time so that the rule for empty cells can differ between
    // them.
    for (const Value& v : flatten_arg_values(args.subspan(idx, 1))) {
      if (skip_empty && v.is_empty()) continue;
      TB_FN_TRY(const Cx z, parse_complex(v));
      // unit holds the first letter met, and each later value is checked against it: "1+i", 2,
      // "3j" gives i, i, then #VALUE!. The first failing value ends the fold.
      TB_FN_TRY(unit, common_unit(unit, z.unit));
      total = op(total, z);
    }
  }
  return write(total, unit);
}

ArgResult<Cx> power(Cx z, double n) {
  // Repeated multiplication avoids the rounding of the polar form: (1+i)^2 comes out as exactly
  // 2i, with no tiny real part left by the cosine of pi/2. Fractional and larger exponents take
  // the polar route below.
  if (n == std::trunc(n) && std::fabs(n) <= kMaxWholePower) {
    if (is_zero(z)) {
      // 0 to the power 0 is #NUM!, as is 0 to a negative whole power.
      if (n > 0) return Cx{};
      return std::unexpected(CellError::Num);
    }
    Cx w{1.0, 0.0, 0};
    for (int step = 0; step < static_cast<int>(std::fabs(n)); ++step) w = multiply(w, z);
    // A negative exponent inverts the finished product: 2^-2 multiplies out to 4, then gives 0.25.
    // For n = 0 the loop never runs and w stays 1.
    return n < 0 ? reciprocal(w) : ArgResult<Cx>(w);
  }
  // The modulus is raised to n and the principal angle multiplied by n. A zero base with a
  // negative fractional exponent makes r infinite, which format_complex turns into #NUM!.
  const double r = std::pow(std::hypot(z.re, z.im), n);
  const double theta = n * std::atan2(z.im, z.re);
  return Cx{r * std::cos(theta), r * std::sin(theta), 0};
}

// COMPLEX's suffix: "" and "i" give i, "j" gives j, anything else nothing.
std::optional<char> unit_letter(std::string_view suffix) {
  // The match is case-sensitive, so "I" and "J" are refused and COMPLEX returns #VALUE!.
  if (suffix.empty() || suffix == "i") return 'i';
  if (suffix == "j") return 'j';
  return std::nullopt;
}

}  // namespace

// Both numbers are read before the suffix, so their errors take precedence over a bad suffix. With
// an imaginary part of 0 the text carries no letter, whatever the suffix.
Value fn_complex(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double re, arg_number(args, 0));
  TB_FN_TRY(const double im, arg_number(args, 1));
  char unit = 'i';
  if (arg_supplied(args, 2)) {
    TB_FN_TRY(const std::string suffix, arg_text(args, 2));
    const auto letter = unit_letter(suffix);
    if (!letter) return Value::error(CellError::Value);
    unit = *letter;
  }
  return write({re, im, 0}, unit);
}

Value fn_imreal(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  return finish_number(z.re);
}

Value fn_imaginary(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  return finish_number(z.im);
}

Value fn_imabs(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  return finish_number(std::hypot(z.re, z.im));
}

Value fn_imargument(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  // atan2(0, 0) would quietly return 0, so the undefined angle of zero needs its own test.
  if (is_zero(z)) return Value::error(CellError::Div0);
  return finish_number(std::atan2(z.im, z.re));
}

Value fn_imconjugate(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return Cx{z.re, -z.im, 0}; });
}

// Uses e^(x+iy) = e^x (cos y + i sin y).
Value fn_imexp(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) {
    const double scale = std::exp(z.re);
    return Cx{scale * std::cos(z.im), scale * std::sin(z.im), 0};
  });
}

Value fn_imln(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return log_of(z, 1.0); });
}
Value fn_imlog10(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return log_of(z, kLn10); });
}
Value fn_imlog2(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return log_of(z, kLn2); });
}

// Takes the root of the modulus and half the principal angle, which selects the root whose real
// part is not negative: 3+4i has modulus 5 and gives 2+i.
Value fn_imsqrt(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) {
    if (is_zero(z)) return Cx{};
    const double r = std::sqrt(std::hypot(z.re, z.im));
    const double theta = std::atan2(z.im, z.re) / 2.0;
    return Cx{r * std::cos(theta), r * std::sin(theta), 0};
  });
}

Value fn_imsin(std::span<const FunctionArg> args, FunctionContext&) { return unary(args, sin_of); }
Value fn_imcos(std::span<const FunctionArg> args, FunctionContext&) { return unary(args, cos_of); }
Value fn_imsinh(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, sinh_of);
}
Value fn_imcosh(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, cosh_of);
}

// The quotient functions rely on divide for their poles: only a denominator of exactly 0 is #NUM!.
// IMCOT, IMCSC and IMCSCH reach that at z = 0, while near other poles rounding usually leaves a
// very large finite result.
Value fn_imtan(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return divide(sin_of(z), cos_of(z)); });
}
Value fn_imcot(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return divide(cos_of(z), sin_of(z)); });
}
Value fn_imsec(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return reciprocal(cos_of(z)); });
}
Value fn_imcsc(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return reciprocal(sin_of(z)); });
}
Value fn_imsech(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return reciprocal(cosh_of(z)); });
}
Value fn_imcsch(std::span<const FunctionArg> args, FunctionContext&) {
  return unary(args, [](Cx z) { return reciprocal(sinh_of(z)); });
}

Value fn_imsub(std::span<const FunctionArg> args, FunctionContext&) {
  return binary(args, [](Cx z, Cx w) { return Cx{z.re - w.re, z.im - w.im, 0}; });
}
Value fn_imdiv(std::span<const FunctionArg> args, FunctionContext&) { return binary(args, divide); }

// Does not go through binary because the exponent is a real number without a letter; the result
// keeps the letter of z.
Value fn_impower(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const Cx z, arg_complex(args, 0));
  TB_FN_TRY(const double n, arg_number(args, 1));
  TB_FN_TRY(const Cx result, power(z, n));
  return write(result, z.unit);
}

Value fn_imsum(std::span<const FunctionArg> args, FunctionContext&) {
  return fold(args, Cx{0.0, 0.0, 0}, [](Cx a, Cx b) { return Cx{a.re + b.re, a.im + b.im, 0}; });
}
Value fn_improduct(std::span<const FunctionArg> args, FunctionContext&) {
  return fold(args, Cx{1.0, 0.0, 0}, multiply);
}

}  // namespace tabulon::functions::engineering
