// The implementations of the math and trigonometry family, one group per source file; the
// family table in math.cpp registers them.
#pragma once

#include <span>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"
#include "tabulon/functions/rounding.hpp"

namespace tabulon::functions::math {

/// v rounded to 15 significant digits: the guard against binary noise before a number is
/// cut to a whole number or multiple (0.1 + 0.2 cut to one place is 0.3, not 0.4).
[[nodiscard]] inline double round15(double v) noexcept { return round_significant(v, 15); }

/// 2^53: the first double from which not every whole number is representable.
inline constexpr double kTwoPow53 = 9007199254740992.0;

#define TABULON_MATH_IMPL(name) Value name(std::span<const FunctionArg> args, FunctionContext& ctx)

// Sums and products (math_sums.cpp).
TABULON_MATH_IMPL(fn_sum);
TABULON_MATH_IMPL(fn_sumsq);
TABULON_MATH_IMPL(fn_product);
TABULON_MATH_IMPL(fn_percentof);
TABULON_MATH_IMPL(fn_sumproduct);
TABULON_MATH_IMPL(fn_sumx2my2);
TABULON_MATH_IMPL(fn_sumx2py2);
TABULON_MATH_IMPL(fn_sumxmy2);
TABULON_MATH_IMPL(fn_gcd);
TABULON_MATH_IMPL(fn_lcm);

// Rounding and integer arithmetic (math_rounding.cpp).
TABULON_MATH_IMPL(fn_round);
TABULON_MATH_IMPL(fn_roundup);
TABULON_MATH_IMPL(fn_rounddown);  // also TRUNC
TABULON_MATH_IMPL(fn_mround);
TABULON_MATH_IMPL(fn_ceiling);
TABULON_MATH_IMPL(fn_ceiling_math);
TABULON_MATH_IMPL(fn_ceiling_precise);  // also ISO.CEILING
TABULON_MATH_IMPL(fn_floor);
TABULON_MATH_IMPL(fn_floor_math);
TABULON_MATH_IMPL(fn_floor_precise);
TABULON_MATH_IMPL(fn_int);
TABULON_MATH_IMPL(fn_even);
TABULON_MATH_IMPL(fn_odd);
TABULON_MATH_IMPL(fn_mod);
TABULON_MATH_IMPL(fn_quotient);
TABULON_MATH_IMPL(fn_abs);
TABULON_MATH_IMPL(fn_sign);

// Powers, logarithms, trigonometry and random numbers (math_elementary.cpp).
TABULON_MATH_IMPL(fn_sqrt);
TABULON_MATH_IMPL(fn_sqrtpi);
TABULON_MATH_IMPL(fn_power);
TABULON_MATH_IMPL(fn_exp);
TABULON_MATH_IMPL(fn_ln);
TABULON_MATH_IMPL(fn_log);
TABULON_MATH_IMPL(fn_log10);
TABULON_MATH_IMPL(fn_pi);
TABULON_MATH_IMPL(fn_rand);
TABULON_MATH_IMPL(fn_randbetween);
TABULON_MATH_IMPL(fn_degrees);
TABULON_MATH_IMPL(fn_radians);

// Trigonometric and hyperbolic functions (math_trig.cpp).
TABULON_MATH_IMPL(fn_sin);
TABULON_MATH_IMPL(fn_cos);
TABULON_MATH_IMPL(fn_tan);
TABULON_MATH_IMPL(fn_asin);
TABULON_MATH_IMPL(fn_acos);
TABULON_MATH_IMPL(fn_atan);
TABULON_MATH_IMPL(fn_atan2);
TABULON_MATH_IMPL(fn_sinh);
TABULON_MATH_IMPL(fn_cosh);
TABULON_MATH_IMPL(fn_tanh);
TABULON_MATH_IMPL(fn_asinh);
TABULON_MATH_IMPL(fn_acosh);
TABULON_MATH_IMPL(fn_atanh);
TABULON_MATH_IMPL(fn_cot);
TABULON_MATH_IMPL(fn_coth);
TABULON_MATH_IMPL(fn_csc);
TABULON_MATH_IMPL(fn_csch);
TABULON_MATH_IMPL(fn_sec);
TABULON_MATH_IMPL(fn_sech);
TABULON_MATH_IMPL(fn_acot);
TABULON_MATH_IMPL(fn_acoth);

// Combinatorics and power series (math_combinatorics.cpp).
TABULON_MATH_IMPL(fn_fact);
TABULON_MATH_IMPL(fn_factdouble);
TABULON_MATH_IMPL(fn_combin);
TABULON_MATH_IMPL(fn_combina);
TABULON_MATH_IMPL(fn_permut);
TABULON_MATH_IMPL(fn_permutationa);
TABULON_MATH_IMPL(fn_multinomial);
TABULON_MATH_IMPL(fn_seriessum);

// Matrices (math_matrix.cpp).
TABULON_MATH_IMPL(fn_mmult);
TABULON_MATH_IMPL(fn_mdeterm);
TABULON_MATH_IMPL(fn_minverse);
TABULON_MATH_IMPL(fn_munit);

// Roman numerals and radix conversion (math_radix.cpp).
TABULON_MATH_IMPL(fn_roman);
TABULON_MATH_IMPL(fn_arabic);
TABULON_MATH_IMPL(fn_base);
TABULON_MATH_IMPL(fn_decimal);

#undef TABULON_MATH_IMPL

}  // namespace tabulon::functions::math
