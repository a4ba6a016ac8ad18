// DELTA and GESTEP: exact comparisons of two numbers as 1 or 0.
#include "engineering_functions.hpp"

namespace tabulon::functions::engineering {

Value fn_delta(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double a, arg_number(args, 0));
  TB_FN_TRY(const double b, arg_number_or(args, 1, 0.0));
  return finish_number(a == b ? 1.0 : 0.0);
}

Value fn_gestep(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const double x, arg_number(args, 0));
  TB_FN_TRY(const double step, arg_number_or(args, 1, 0.0));
  return finish_number(x >= step ? 1.0 : 0.0);
}

}  // namespace tabulon::functions::engineering
