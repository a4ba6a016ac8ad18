// Any value as text: VALUETOTEXT and ARRAYTOTEXT, concise or strict (texts quoted, arrays
// as array constants). Error values are rendered by name, never returned.
#include "tabulon/core/coercion.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {
namespace {

// The format argument: 0 concise, 1 strict; 0 when the call has only one argument.
ArgResult<bool> strict_format(std::span<const FunctionArg> args) {
  if (args.size() < 2) return false;
  TB_TRY(const std::int64_t format, arg_int(args, 1));
  if (format != 0 && format != 1) return std::unexpected(CellError::Value);
  return format == 1;
}

void append_rendered(std::string& out, const Value& value, bool strict) {
  switch (value.kind()) {
    case core::ValueKind::Empty: return;
    case core::ValueKind::Number: out += core::format_general_number(value.as_number()); return;
    case core::ValueKind::Bool: out += value.as_bool() ? "TRUE" : "FALSE"; return;
    case core::ValueKind::Error: out += value.as_error().text(); return;
    case core::ValueKind::Text:
      if (!strict) {
        out += value.as_text();
        return;
      }
      out.push_back('"');
      for (const char c : value.as_text()) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
      return;
    case core::ValueKind::Array: {
      // A nested array shows its first cell's plain text; an error cell shows nothing.
      auto plain = value.to_scalar().to_text();
      if (plain) out += *plain;
      return;
    }
  }
}

}  // namespace

Value fn_valuetotext(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const bool strict, strict_format(args));
  std::string out;
  append_rendered(out, args[0].value.to_scalar(), strict);
  return finish_number(text_result(std::move(out)));
}

Value fn_arraytotext(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const bool strict, strict_format(args));
  const ArrayView view = as_array_view(args[0].value);
  std::string out;
  if (strict) out.push_back('{');
  for (std::size_t row = 0; row < view.rows(); ++row) {
    for (std::size_t col = 0; col < view.cols(); ++col) {
      if (row > 0 && col == 0) {
        out += strict ? ";" : ", ";
      } else if (col > 0) {
        out += strict ? "," : ", ";
      }
      append_rendered(out, view.at(row, col), strict);
      if (out.size() > kMaxJoinBytes) return Value::error(CellError::Value);
    }
  }
  if (strict) out.push_back('}');
  return finish_number(text_result(std::move(out)));
}

}  // namespace tabulon::functions::text
