// Single-argument readers. Each reduces an array argument to its first cell (repeatedly,
// while that cell is itself an array) and then applies the value's own coercion, with the
// 1900 date system for texts whatever the workbook uses.
#include <cmath>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions {
namespace {

// The argument's scalar, or null when the call has no argument i.
const Value* scalar_arg(std::span<const FunctionArg> args, std::size_t i) noexcept {
  if (i >= args.size()) return nullptr;
  const Value* v = &args[i].value;
  while (v->is_array()) v = &v->as_array().data().front();  // arrays are never empty
  return v;
}

ArgResult<std::int64_t> to_int(ArgResult<double> number) {
  if (!number) return std::unexpected(number.error());
  const double x = *number;
  if (!std::isfinite(x) || std::fabs(x) > kMaxArgInt) return std::unexpected(CellError::Num);
  return static_cast<std::int64_t>(std::trunc(x));
}

}  // namespace

ArgResult<double> arg_number(std::span<const FunctionArg> args, std::size_t i) {
  const Value* v = scalar_arg(args, i);
  if (v == nullptr) return std::unexpected(CellError::Value);
  return v->to_number_eval();
}

ArgResult<double> arg_number_or(std::span<const FunctionArg> args, std::size_t i,
                                double fallback) {
  if (i >= args.size()) return fallback;
  return arg_number(args, i);
}

ArgResult<std::int64_t> arg_int(std::span<const FunctionArg> args, std::size_t i) {
  return to_int(arg_number(args, i));
}

ArgResult<std::int64_t> arg_int_or(std::span<const FunctionArg> args, std::size_t i,
                                   std::int64_t fallback) {
  if (i >= args.size()) return fallback;
  return arg_int(args, i);
}

ArgResult<bool> arg_bool(std::span<const FunctionArg> args, std::size_t i) {
  const Value* v = scalar_arg(args, i);
  if (v == nullptr) return std::unexpected(CellError::Value);
  return v->to_bool();
}

ArgResult<bool> arg_bool_or(std::span<const FunctionArg> args, std::size_t i, bool fallback) {
  if (i >= args.size()) return fallback;
  return arg_bool(args, i);
}

ArgResult<std::string> arg_text(std::span<const FunctionArg> args, std::size_t i) {
  const Value* v = scalar_arg(args, i);
  if (v == nullptr) return std::unexpected(CellError::Value);
  return v->to_text();
}

bool arg_supplied(std::span<const FunctionArg> args, std::size_t i) noexcept {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

}  // namespace tabulon::functions
