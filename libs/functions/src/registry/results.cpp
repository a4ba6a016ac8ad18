// Result helpers: building array results and finishing numbers and texts.
#include <cmath>

#include "tabulon/core/unicode.hpp"
#include "tabulon/functions/args.hpp"

namespace tabulon::functions {

FnResult array_result(std::size_t rows, std::size_t cols, std::vector<Value> cells) {
  std::size_t count = 0;
  if (__builtin_mul_overflow(rows, cols, &count) || count > kMaxResultCells) {
    return std::unexpected(CellError::Num);
  }
  auto array = core::Array::create(rows, cols, std::move(cells));
  if (!array) return std::unexpected(CellError::Calc);  // a zero side or a mismatched count
  return Value::from_array(std::move(*array));
}

Value finish_number(FnResult result) {
  if (!result) return Value::error(result.error());
  const Value& v = *result;
  if (v.is_number()) {
    const double x = v.as_number();
    if (!std::isfinite(x)) return Value::error(CellError::Num);
    if (x == 0.0) return Value::number(0.0);  // also turns -0 into +0
    return std::move(*result);
  }
  // Every character takes at least one byte, so short texts need no counting.
  if (v.is_text() && v.as_text().size() > kMaxTextChars &&
      core::utf8_length(v.as_text()) > kMaxTextChars) {
    return Value::error(CellError::Value);
  }
  return std::move(*result);
}

Value finish_number(ArgResult<double> result) {
  if (!result) return Value::error(result.error());
  return finish_number(FnResult(Value::number(*result)));
}

}  // namespace tabulon::functions
