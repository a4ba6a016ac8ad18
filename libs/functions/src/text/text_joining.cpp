// Joining and repeating: CONCATENATE, CONCAT, TEXTJOIN, REPT, and the East-Asian width
// conversions, which leave text as it is. A join stops at kMaxJoinBytes, before any
// character count, so an oversized join costs no more than that much work.
#include <cmath>
#include <optional>
#include <vector>

#include "tabulon/core/unicode.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

// Appends a value's text; gives the value's error instead when it is one.
std::optional<CellError> append_text(std::string& out, const Value& value) {
  auto piece = value.to_text();
  if (!piece) return piece.error();
  out += *piece;
  return std::nullopt;
}

bool over_join_limit(const std::string& joined) noexcept { return joined.size() > kMaxJoinBytes; }

}  // namespace

Value fn_concatenate(std::span<const FunctionArg> args, FunctionContext&) {
  std::string joined;
  for (const FunctionArg& arg : args) {
    if (const auto error = append_text(joined, arg.value)) return Value::error(*error);
    if (over_join_limit(joined)) return Value::error(CellError::Value);
  }
  return finish_number(text_result(std::move(joined)));
}

Value fn_concat(std::span<const FunctionArg> args, FunctionContext&) {
  std::string joined;
  for (const FunctionArg& arg : args) {
    const ArrayView view = as_array_view(arg.value);
    for (const Value& cell : view.cells()) {
      if (const auto error = append_text(joined, cell)) return Value::error(*error);
      if (over_join_limit(joined)) return Value::error(CellError::Value);
    }
  }
  return finish_number(text_result(std::move(joined)));
}

Value fn_textjoin(std::span<const FunctionArg> args, FunctionContext&) {
  std::vector<std::string> delimiters;
  const ArrayView delimiter_view = as_array_view(args[0].value);
  for (const Value& cell : delimiter_view.cells()) {
    TB_FN_TRY(std::string delimiter, cell.to_text());
    delimiters.push_back(std::move(delimiter));
  }
  TB_FN_TRY(const bool ignore_empty, arg_bool(args, 1));
  std::string joined;
  std::size_t items = 0;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const ArrayView view = as_array_view(args[i].value);
    for (const Value& cell : view.cells()) {
      TB_FN_TRY(const std::string item, cell.to_text());
      if (ignore_empty && item.empty()) continue;
      // Delimiters are used in turn: the k-th further item follows delimiter (k - 1) mod n.
      if (items > 0) joined += delimiters[(items - 1) % delimiters.size()];
      joined += item;
      ++items;
      if (over_join_limit(joined)) return Value::error(CellError::Value);
    }
  }
  return finish_number(text_result(std::move(joined)));
}

Value fn_rept(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string piece, arg_text(args, 0));
  TB_FN_TRY(const double times, arg_number(args, 1));
  if (times < 0.0) return Value::error(CellError::Value);
  const double count = std::trunc(times);
  // Decided before anything is built: REPT of a long text a billion times costs nothing.
  if (static_cast<double>(core::utf8_length(piece)) * count > static_cast<double>(kMaxTextChars)) {
    return Value::error(CellError::Value);
  }
  std::string out;
  if (!piece.empty()) {
    const auto repeats = static_cast<std::size_t>(count);
    out.reserve(piece.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i) out += piece;
  }
  return finish_number(text_result(std::move(out)));
}

Value fn_unchanged(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(std::string value, arg_text(args, 0));
  return finish_number(text_result(std::move(value)));
}

}  // namespace tabulon::functions::text
