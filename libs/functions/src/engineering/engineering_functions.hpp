// The implementations of the engineering family, one group per source file; the family
// table in engineering.cpp registers them.
#pragma once

#include <span>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::engineering {

#define TABULON_ENGINEERING_IMPL(name) \
  Value name(std::span<const FunctionArg> args, FunctionContext& ctx)

// Radix conversions in ten-digit two's complement, and bit operations (radix.cpp).
TABULON_ENGINEERING_IMPL(fn_bin2dec);
TABULON_ENGINEERING_IMPL(fn_bin2hex);
TABULON_ENGINEERING_IMPL(fn_bin2oct);
TABULON_ENGINEERING_IMPL(fn_dec2bin);
TABULON_ENGINEERING_IMPL(fn_dec2hex);
TABULON_ENGINEERING_IMPL(fn_dec2oct);
TABULON_ENGINEERING_IMPL(fn_hex2bin);
TABULON_ENGINEERING_IMPL(fn_hex2dec);
TABULON_ENGINEERING_IMPL(fn_hex2oct);
TABULON_ENGINEERING_IMPL(fn_oct2bin);
TABULON_ENGINEERING_IMPL(fn_oct2dec);
TABULON_ENGINEERING_IMPL(fn_oct2hex);
TABULON_ENGINEERING_IMPL(fn_bitand);
TABULON_ENGINEERING_IMPL(fn_bitor);
TABULON_ENGINEERING_IMPL(fn_bitxor);
TABULON_ENGINEERING_IMPL(fn_bitlshift);
TABULON_ENGINEERING_IMPL(fn_bitrshift);

// Unit conversion (convert.cpp).
TABULON_ENGINEERING_IMPL(fn_convert);

// Comparisons (step.cpp) and the error-function wrappers (erf.cpp).
TABULON_ENGINEERING_IMPL(fn_delta);
TABULON_ENGINEERING_IMPL(fn_gestep);
TABULON_ENGINEERING_IMPL(fn_erf);
TABULON_ENGINEERING_IMPL(fn_erf_precise);
TABULON_ENGINEERING_IMPL(fn_erfc);  // also ERFC.PRECISE

// Complex numbers written as text (complex_functions.cpp).
TABULON_ENGINEERING_IMPL(fn_complex);
TABULON_ENGINEERING_IMPL(fn_imabs);
TABULON_ENGINEERING_IMPL(fn_imaginary);
TABULON_ENGINEERING_IMPL(fn_imreal);
TABULON_ENGINEERING_IMPL(fn_imargument);
TABULON_ENGINEERING_IMPL(fn_imconjugate);
TABULON_ENGINEERING_IMPL(fn_imcos);
TABULON_ENGINEERING_IMPL(fn_imcosh);
TABULON_ENGINEERING_IMPL(fn_imcot);
TABULON_ENGINEERING_IMPL(fn_imcsc);
TABULON_ENGINEERING_IMPL(fn_imcsch);
TABULON_ENGINEERING_IMPL(fn_imdiv);
TABULON_ENGINEERING_IMPL(fn_imexp);
TABULON_ENGINEERING_IMPL(fn_imln);
TABULON_ENGINEERING_IMPL(fn_imlog10);
TABULON_ENGINEERING_IMPL(fn_imlog2);
TABULON_ENGINEERING_IMPL(fn_impower);
TABULON_ENGINEERING_IMPL(fn_improduct);
TABULON_ENGINEERING_IMPL(fn_imsec);
TABULON_ENGINEERING_IMPL(fn_imsech);
TABULON_ENGINEERING_IMPL(fn_imsin);
TABULON_ENGINEERING_IMPL(fn_imsinh);
TABULON_ENGINEERING_IMPL(fn_imsqrt);
TABULON_ENGINEERING_IMPL(fn_imsub);
TABULON_ENGINEERING_IMPL(fn_imsum);
TABULON_ENGINEERING_IMPL(fn_imtan);

// Bessel functions of integer order (bessel.cpp).
TABULON_ENGINEERING_IMPL(fn_besselj);
TABULON_ENGINEERING_IMPL(fn_bessely);
TABULON_ENGINEERING_IMPL(fn_besseli);
TABULON_ENGINEERING_IMPL(fn_besselk);

#undef TABULON_ENGINEERING_IMPL

}  // namespace tabulon::functions::engineering
