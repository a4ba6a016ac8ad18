// Complex numbers as cells hold them: texts such as "3+4i", "-2.5j" or "i", read afresh by
// every function and written back as text.
//
//   parse_complex(Value::text_from_str("3-4j"));   // {3, -4, 'j'}
//   format_complex({3, 1, 'i'});                  // "3+i"
//   format_complex({0, -1, 'j'});                 // "-j"
#pragma once

#include <span>

#include "tabulon/functions/args.hpp"

namespace tabulon::functions::engineering {

/// One complex number; `unit` is 'i' or 'j', or 0 when the value had no unit letter (a
/// number, an empty value, a text without a letter).
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
  char unit = 0;
};

/// A value as a complex number: an array's first cell; a number (x, 0); empty (0, 0); a
/// logical #VALUE!; an error itself; a text by the complex grammar, #NUM! when unreadable.
[[nodiscard]] ArgResult<ComplexValue> parse_complex(const Value& value);
/// parse_complex of argument i; a missing argument reads as the empty value.
[[nodiscard]] ArgResult<ComplexValue> arg_complex(std::span<const FunctionArg> args, std::size_t i);
/// The text of a complex number, each part rounded to 15 significant digits; a unit of 0
/// writes 'i'. #NUM! when a part is not finite.
[[nodiscard]] FnResult format_complex(ComplexValue z);

}  // namespace tabulon::functions::engineering
