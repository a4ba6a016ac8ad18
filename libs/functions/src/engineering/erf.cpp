// ERF, ERF.PRECISE, ERFC and ERFC.PRECISE over the shared error function.
#include "engineering_functions.hpp"
#include "tabulon/functions/special_math.hpp"

namespace tabulon::functions::engineering {

Value fn_erf(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double lower, arg_number(args, 0));
  if (!arg_supplied(args, 1)) return finish_number(functions::erf(lower));
  TB_FN_TRY(const double upper, arg_number(args, 1));
  return finish_number(functions::erf(upper) - functions::erf(lower));
}

Value fn_erf_precise(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(functions::erf(x));
}

Value fn_erfc(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  return finish_number(functions::erfc(x));
}

}  // namespace tabulon::functions::engineering
