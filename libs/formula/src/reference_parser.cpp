/*
 * Reads words as cell corners and as the ends of whole-line spans, giving zero-based indexes and a
 * flag for "$"; a word that does not fit gives an empty optional. The shape test looks at
 * characters alone, so it accepts "0", which the row reader then refuses.
 */
#include "reference_parser.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "char_class.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::formula {
namespace {

struct Line {
  std::uint32_t index = 0;  // zero-based
  bool absolute = false;
};

// A run of "$" counts as one: "$$3" leaves "3" with absolute set.
std::string_view skip_dollars(std::string_view word, bool& absolute) {
  absolute = !word.empty() && word.front() == '$';
  while (!word.empty() && word.front() == '$') word.remove_prefix(1);
  return word;
}

std::optional<Line> read_column(std::string_view word) {
  bool absolute = false;
  const auto letters = skip_dollars(word, absolute);
  auto col = core::parse_column(letters);
  if (!col) return std::nullopt;
  return Line{*col, absolute};
}

std::optional<Line> read_row(std::string_view word) {
  bool absolute = false;
  auto digits = skip_dollars(word, absolute);
  // std::from_chars takes no leading plus sign, so it is dropped here; "+3" becomes index 2.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t number = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Overflow shows up in ec, trailing characters such as the "x" of "3x" in ptr.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  if (number < 1 || number > core::kMaxRows) return std::nullopt;
  return Line{number - 1, absolute};
}

}  // namespace

std::optional<RefCorner> read_corner(std::string_view word) noexcept {
  auto prefix = core::parse_cell_prefix(word);
  if (!prefix || !prefix->rest.empty()) return std::nullopt;
  return RefCorner{prefix->row, prefix->col, prefix->row_abs, prefix->col_abs};
}

bool has_reference_part_shape(std::string_view w) noexcept {
  std::size_t i = 0;
  if (i < w.size() && w[i] == '$') ++i;
  std::size_t letters = 0;
  while (i < w.size() && is_ascii_letter(static_cast<unsigned char>(w[i]))) ++i, ++letters;
  if (letters > 3) return false;
  if (letters > 0) {
    // Letters alone are enough, as for one end of a column span.
    if (i == w.size()) return true;
    if (w[i] == '$') ++i;
  }
  std::size_t digits = 0;
  while (i < w.size() && is_ascii_digit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
  return digits > 0 && i == w.size();
}

std::optional<RefArea> read_line_span(std::string_view first, std::string_view last) noexcept {
  if (auto a = read_column(first)) {
    if (auto b = read_column(last)) return ColsArea{a->index, b->index, a->absolute, b->absolute};
  }
  // Both ends must be of one kind: "A" with "3" fails as columns, then as rows.
  if (auto a = read_row(first)) {
    if (auto b = read_row(last)) return RowsArea{a->index, b->index, a->absolute, b->absolute};
  }
  return std::nullopt;
}

std::optional<std::string> whole_number_text(double value) {
  // The negated comparison also turns away NaN, which a plain "value < 1" would let through.
  if (!(value >= 1) || value != std::floor(value)) return std::nullopt;
  // Infinity equals its own floor and gets this far; returning here keeps it from the integer
  // cast, which is undefined for values out of range.
  if (value >= 1e15) return "1000000000000000";  // beyond any row; keeps the text finite
  return std::to_string(static_cast<std::uint64_t>(value));
}

}  // namespace tabulon::formula
