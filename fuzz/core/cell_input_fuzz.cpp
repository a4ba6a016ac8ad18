// Typed input on arbitrary bytes: never crashes, and a number's General text reads back as
// the same number (to 15 significant digits). Also exercises case mapping and trimming.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tabulon/core/coercion.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"

#include "fuzz_check.hpp"

using namespace tabulon::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool uses_1904 : {false, true}) {
    const CellInput in = parse_cell_input(text, uses_1904);
    if (in.value.is_number()) {
      const double x = in.value.as_number();
      check(std::isfinite(x), "typed numbers are finite");
      check(!std::signbit(x) || x != 0.0, "no negative zero");
      const std::string general = format_general_number(x);
      const CellInput again = parse_cell_input(general, uses_1904);
      check(again.value.is_number(), "General text reads back as a number");
      check(compare_numbers(again.value.as_number(), x) == Ordering::Equal, "General text keeps the number");
    }
    if (in.value.is_text() && !text.empty() && text.front() != '\'') {
      check(in.value.as_text() == text, "text input is kept as typed");
    }
  }
  (void)to_upper(text);
  check(compare_text_ignore_case(text, text) == Ordering::Equal, "a text equals itself");
  check(trim_white_space(trim_white_space(text)) == trim_white_space(text), "trimming is idempotent");
  (void)to_lower(text);
  (void)lower_for_ordering(text);
  return 0;
}
