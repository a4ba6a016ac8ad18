// Lengths and slices by character: LEN, LEFT, RIGHT, MID, REPLACE and their byte-named
// twins, which count characters too.
#include <algorithm>
#include <cmath>

#include "tabulon/core/unicode.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

// A count argument already known to be >= 0, truncated and capped.
std::size_t to_count(double x) noexcept {
  return static_cast<std::size_t>(std::trunc(std::min(x, kMaxCount)));
}

}  // namespace

Value fn_len(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  return Value::number(static_cast<double>(core::utf8_length(value)));
}

Value fn_left(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  TB_FN_TRY(const double count, arg_number_or(args, 1, 1.0));
  if (count < 0.0) return Value::error(CellError::Value);
  const std::string_view view(value);
  return finish_number(text_result(std::string(view.substr(0, skip_chars(view, 0, to_count(count))))));
}

Value fn_right(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  TB_FN_TRY(const double count, arg_number_or(args, 1, 1.0));
  if (count < 0.0) return Value::error(CellError::Value);
  const std::string_view view(value);
  const std::size_t length = core::utf8_length(view);
  const std::size_t keep = std::min(to_count(count), length);
  return finish_number(text_result(std::string(view.substr(skip_chars(view, 0, length - keep)))));
}

Value fn_mid(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string value, arg_text(args, 0));
  TB_FN_TRY(const double start, arg_number(args, 1));
  if (start < 1.0) return Value::error(CellError::Value);
  TB_FN_TRY(const double count, arg_number(args, 2));
  if (count < 0.0) return Value::error(CellError::Value);
  const std::string_view view(value);
  const std::size_t begin = skip_chars(view, 0, to_count(start) - 1);
  const std::size_t end = skip_chars(view, begin, to_count(count));
  return finish_number(text_result(std::string(view.substr(begin, end - begin))));
}

Value fn_replace(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string old_text, arg_text(args, 0));
  TB_FN_TRY(const double start, arg_number(args, 1));
  if (start < 1.0) return Value::error(CellError::Value);
  TB_FN_TRY(const double count, arg_number(args, 2));
  if (count < 0.0) return Value::error(CellError::Value);
  TB_FN_TRY(const std::string new_text, arg_text(args, 3));
  const std::string_view view(old_text);
  // skip_chars stops at the end, which is the min(..., L) of both cut points.
  const std::size_t begin = skip_chars(view, 0, to_count(start) - 1);
  const std::size_t end = skip_chars(view, begin, to_count(count));
  std::string out;
  out.reserve(old_text.size() + new_text.size());
  out.append(view.substr(0, begin)).append(new_text).append(view.substr(end));
  return finish_number(text_result(std::move(out)));
}

}  // namespace tabulon::functions::text
