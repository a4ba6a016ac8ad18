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

// Sums and products (math_sums.cpp).
TB_FUNCTION_IMPL(fn_sum);
TB_FUNCTION_IMPL(fn_sumsq);
TB_FUNCTION_IMPL(fn_product);
TB_FUNCTION_IMPL(fn_percentof);
TB_FUNCTION_IMPL(fn_sumproduct);
TB_FUNCTION_IMPL(fn_sumx2my2);
TB_FUNCTION_IMPL(fn_sumx2py2);
TB_FUNCTION_IMPL(fn_sumxmy2);
TB_FUNCTION_IMPL(fn_gcd);
TB_FUNCTION_IMPL(fn_lcm);

// Rounding and integer arithmetic (math_rounding.cpp).
TB_FUNCTION_IMPL(fn_round);
TB_FUNCTION_IMPL(fn_roundup);
TB_FUNCTION_IMPL(fn_rounddown);  // also TRUNC
TB_FUNCTION_IMPL(fn_mround);
TB_FUNCTION_IMPL(fn_ceiling);
TB_FUNCTION_IMPL(fn_ceiling_math);
TB_FUNCTION_IMPL(fn_ceiling_precise);  // also ISO.CEILING
TB_FUNCTION_IMPL(fn_floor);
TB_FUNCTION_IMPL(fn_floor_math);
TB_FUNCTION_IMPL(fn_floor_precise);
TB_FUNCTION_IMPL(fn_int);
TB_FUNCTION_IMPL(fn_even);
TB_FUNCTION_IMPL(fn_odd);
TB_FUNCTION_IMPL(fn_mod);
TB_FUNCTION_IMPL(fn_quotient);
TB_FUNCTION_IMPL(fn_abs);
TB_FUNCTION_IMPL(fn_sign);

// Powers, logarithms, trigonometry and random numbers (math_elementary.cpp).
TB_FUNCTION_IMPL(fn_sqrt);
TB_FUNCTION_IMPL(fn_sqrtpi);
TB_FUNCTION_IMPL(fn_power);
TB_FUNCTION_IMPL(fn_exp);
TB_FUNCTION_IMPL(fn_ln);
TB_FUNCTION_IMPL(fn_log);
TB_FUNCTION_IMPL(fn_log10);
TB_FUNCTION_IMPL(fn_pi);
TB_FUNCTION_IMPL(fn_rand);
TB_FUNCTION_IMPL(fn_randbetween);
TB_FUNCTION_IMPL(fn_degrees);
TB_FUNCTION_IMPL(fn_radians);

// Trigonometric and hyperbolic functions (math_trig.cpp).
TB_FUNCTION_IMPL(fn_sin);
TB_FUNCTION_IMPL(fn_cos);
TB_FUNCTION_IMPL(fn_tan);
TB_FUNCTION_IMPL(fn_asin);
TB_FUNCTION_IMPL(fn_acos);
TB_FUNCTION_IMPL(fn_atan);
TB_FUNCTION_IMPL(fn_atan2);
TB_FUNCTION_IMPL(fn_sinh);
TB_FUNCTION_IMPL(fn_cosh);
TB_FUNCTION_IMPL(fn_tanh);
TB_FUNCTION_IMPL(fn_asinh);
TB_FUNCTION_IMPL(fn_acosh);
TB_FUNCTION_IMPL(fn_atanh);
TB_FUNCTION_IMPL(fn_cot);
TB_FUNCTION_IMPL(fn_coth);
TB_FUNCTION_IMPL(fn_csc);
TB_FUNCTION_IMPL(fn_csch);
TB_FUNCTION_IMPL(fn_sec);
TB_FUNCTION_IMPL(fn_sech);
TB_FUNCTION_IMPL(fn_acot);
TB_FUNCTION_IMPL(fn_acoth);

// Combinatorics and power series (math_combinatorics.cpp).
TB_FUNCTION_IMPL(fn_fact);
TB_FUNCTION_IMPL(fn_factdouble);
TB_FUNCTION_IMPL(fn_combin);
TB_FUNCTION_IMPL(fn_combina);
TB_FUNCTION_IMPL(fn_permut);
TB_FUNCTION_IMPL(fn_permutationa);
TB_FUNCTION_IMPL(fn_multinomial);
TB_FUNCTION_IMPL(fn_seriessum);

// Matrices (math_matrix.cpp).
TB_FUNCTION_IMPL(fn_mmult);
TB_FUNCTION_IMPL(fn_mdeterm);
TB_FUNCTION_IMPL(fn_minverse);
TB_FUNCTION_IMPL(fn_munit);

// Roman numerals and radix conversion (math_radix.cpp).
TB_FUNCTION_IMPL(fn_roman);
TB_FUNCTION_IMPL(fn_arabic);
TB_FUNCTION_IMPL(fn_base);
TB_FUNCTION_IMPL(fn_decimal);

}  // namespace tabulon::functions::math
