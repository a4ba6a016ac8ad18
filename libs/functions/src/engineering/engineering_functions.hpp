// The implementations of the engineering family, one group per source file; the family
// table in engineering.cpp registers them.
#pragma once

#include <span>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::engineering {

// Radix conversions in ten-digit two's complement, and bit operations (radix.cpp).
TB_FUNCTION_IMPL(fn_bin2dec);
TB_FUNCTION_IMPL(fn_bin2hex);
TB_FUNCTION_IMPL(fn_bin2oct);
TB_FUNCTION_IMPL(fn_dec2bin);
TB_FUNCTION_IMPL(fn_dec2hex);
TB_FUNCTION_IMPL(fn_dec2oct);
TB_FUNCTION_IMPL(fn_hex2bin);
TB_FUNCTION_IMPL(fn_hex2dec);
TB_FUNCTION_IMPL(fn_hex2oct);
TB_FUNCTION_IMPL(fn_oct2bin);
TB_FUNCTION_IMPL(fn_oct2dec);
TB_FUNCTION_IMPL(fn_oct2hex);
TB_FUNCTION_IMPL(fn_bitand);
TB_FUNCTION_IMPL(fn_bitor);
TB_FUNCTION_IMPL(fn_bitxor);
TB_FUNCTION_IMPL(fn_bitlshift);
TB_FUNCTION_IMPL(fn_bitrshift);

// Unit conversion (convert.cpp).
TB_FUNCTION_IMPL(fn_convert);

// Comparisons (step.cpp) and the error-function wrappers (erf.cpp).
TB_FUNCTION_IMPL(fn_delta);
TB_FUNCTION_IMPL(fn_gestep);
TB_FUNCTION_IMPL(fn_erf);
TB_FUNCTION_IMPL(fn_erf_precise);
TB_FUNCTION_IMPL(fn_erfc);  // also ERFC.PRECISE

// Complex numbers written as text (complex_functions.cpp).
TB_FUNCTION_IMPL(fn_complex);
TB_FUNCTION_IMPL(fn_imabs);
TB_FUNCTION_IMPL(fn_imaginary);
TB_FUNCTION_IMPL(fn_imreal);
TB_FUNCTION_IMPL(fn_imargument);
TB_FUNCTION_IMPL(fn_imconjugate);
TB_FUNCTION_IMPL(fn_imcos);
TB_FUNCTION_IMPL(fn_imcosh);
TB_FUNCTION_IMPL(fn_imcot);
TB_FUNCTION_IMPL(fn_imcsc);
TB_FUNCTION_IMPL(fn_imcsch);
TB_FUNCTION_IMPL(fn_imdiv);
TB_FUNCTION_IMPL(fn_imexp);
TB_FUNCTION_IMPL(fn_imln);
TB_FUNCTION_IMPL(fn_imlog10);
TB_FUNCTION_IMPL(fn_imlog2);
TB_FUNCTION_IMPL(fn_impower);
TB_FUNCTION_IMPL(fn_improduct);
TB_FUNCTION_IMPL(fn_imsec);
TB_FUNCTION_IMPL(fn_imsech);
TB_FUNCTION_IMPL(fn_imsin);
TB_FUNCTION_IMPL(fn_imsinh);
TB_FUNCTION_IMPL(fn_imsqrt);
TB_FUNCTION_IMPL(fn_imsub);
TB_FUNCTION_IMPL(fn_imsum);
TB_FUNCTION_IMPL(fn_imtan);

// Bessel functions of integer order (bessel.cpp).
TB_FUNCTION_IMPL(fn_besselj);
TB_FUNCTION_IMPL(fn_bessely);
TB_FUNCTION_IMPL(fn_besseli);
TB_FUNCTION_IMPL(fn_besselk);

}  // namespace tabulon::functions::engineering
