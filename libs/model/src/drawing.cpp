/*
 * Reads ink paths written as "x,y" pairs split by semicolons, and works out a shape's stroke width
 * from its fill. Each coordinate first tries a cheap decimal reader and falls back to from_chars
 * when that declines.
 */
#include "tabulon/model/drawing.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace tabulon::model {
namespace {

// Short plain decimals ("-12.5"), as ink paths hold thousands of: at most 7 digits make an
// integer a float holds exactly, and dividing by an exact power of ten rounds once, as
// from_chars does.
std::optional<float> read_short_decimal(std::string_view text) {
  constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint32_t digits = 0, decimals = 0, mantissa = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // An empty result means only that this reader declines, so exponents and longer numbers still
    // get their chance in from_chars.
    if (c < '0' || c > '9' || ++digits > 7) return std::nullopt;
    mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
    decimals += point ? 1 : 0;
  }
  if (digits == 0 || (point && decimals == 0) || text[negative ? 1 : 0] == '.') return std::nullopt;
  // For "-12.5" the mantissa is 125 with one decimal, so 125 / 10 gives 12.5 before the sign is
  // applied.
  const float value = static_cast<float>(mantissa) / kTens[decimals];
  return negative ? -value : value;
}

std::optional<float> read_float(std::string_view text) {
  if (const std::optional<float> quick = read_short_decimal(text)) return quick;
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12abc" is rejected rather than read as 12.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::pair<float, float>> Shape::parse_ink_path(std::string_view text) {
  std::vector<std::pair<float, float>> points;
  while (true) {
    const std::size_t semi = text.find(';');
    const std::string_view piece = text.substr(0, semi);
    if (const std::size_t comma = piece.find(','); comma != std::string_view::npos) {
      const auto x = read_float(piece.substr(0, comma));
      const auto y = read_float(piece.substr(comma + 1));
      // A pair is kept only if both halves parse; others are skipped without ending the path, so
      // "1,2;x,3;4,5" yields (1,2) and (4,5).
      if (x && y) points.emplace_back(*x, *y);
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return points;
}

float Shape::stroke_width() const noexcept {
  if (fill.kind() != Color::Kind::Rgb) return 2;
  // The width is taken from the red byte of an RGB fill: 0x030000 gives 3, and zero is raised to
  // 1.
  const std::uint32_t red = (fill.rgb_value() >> 16) & 0xFF;
  return red == 0 ? 1.0f : static_cast<float>(red);
}

}  // namespace tabulon::model
