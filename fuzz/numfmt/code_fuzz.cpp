// Number-format codes on arbitrary bytes: parsing never fails, the parsed form keeps its
// invariants, and rendering a spread of values (numbers, dates, text, logicals, errors) in
// both date systems never crashes and keeps fill positions inside the text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/numfmt/format_code.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

using namespace tabulon;

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant failed: %s\n", what);
  std::abort();
}

void check_format(const numfmt::NumberFormat& f) {
  check(f.sections.size() <= numfmt::kMaxSections, "at most four sections");
  check(f.numeric_count <= f.sections.size() && f.numeric_count <= 3, "numeric sections exist");
  if (f.is_general) check(f.sections.empty() && !f.text_section, "General form has no sections");
  if (f.text_section) check(*f.text_section + 1 == f.sections.size(), "text section is the last");
  for (const auto& s : f.sections) {
    for (std::size_t i = 0; i < s.tokens.size(); ++i) {
      const auto& t = s.tokens[i];
      check(t.kind != numfmt::TokenKind::Comma, "no comma survives analysis");
      if (t.kind == numfmt::TokenKind::Literal) {
        check(!t.text.empty(), "no empty literal");
        check(i == 0 || s.tokens[i - 1].kind != numfmt::TokenKind::Literal, "literals are merged");
      }
    }
  }
  (void)f.category();
}

void check_rendering(const numfmt::FormattedText& out) {
  if (out.fill_char) check(out.fill_pos <= out.text.size(), "fill position inside the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const numfmt::NumberFormatPtr format = numfmt::NumberFormat::parse(code);
  check(format->code == code, "the code is kept as supplied");
  check_format(*format);
  check(*numfmt::cached_number_format(code) == *format, "the cache gives the parsed form");

  // A value taken from the input's last bytes, so the fuzzer can steer numbers too.
  double steered = 0;
  if (size >= sizeof steered) std::memcpy(&steered, data + size - sizeof steered, sizeof steered);
  const double kNumbers[] = {0.0,    -0.0,  1.5,     -1.5,    0.125,   1234567.891, -45000.75,
                             2.675,  1e-10, 1e15,    1e300,   -1e300,  2958465.99, 2958466,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(), std::nan(""), steered};
  for (bool date1904 : {false, true}) {
    for (double x : kNumbers) {
      check_rendering(numfmt::format_value(core::Value::number(x), *format, date1904));
      (void)numfmt::format_with_code(core::Value::number(x), code, date1904);
    }
    const core::Value others[] = {core::Value(), core::Value::text_from_str("text"), core::Value::boolean(true),
                                  core::Value::error(core::CellError::NA), core::Value::text_from_str("3/15/2024")};
    for (const auto& v : others) {
      check_rendering(numfmt::format_value(v, *format, date1904));
      (void)numfmt::format_with_code(v, code, date1904);
    }
  }
  return 0;
}
