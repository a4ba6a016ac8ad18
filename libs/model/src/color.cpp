/*
 * Turns stored colour settings into concrete RGB bytes and hex text, and reads hex text back into
 * a colour. Resolution switches on the colour's kind: a direct value is only unpacked, a theme
 * reference is looked up and then tinted, and an automatic colour yields nothing, which to_hex
 * passes on. Tinting goes through hue, saturation and lightness, so that only lightness is
 * changed.
 */
#include "tabulon/model/color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tabulon/core/unicode.hpp"

namespace tabulon::model {
namespace {

Rgb8 unpack(std::uint32_t rrggbb) noexcept {
  return {static_cast<std::uint8_t>((rrggbb >> 16) & 0xFF),
          static_cast<std::uint8_t>((rrggbb >> 8) & 0xFF), static_cast<std::uint8_t>(rrggbb & 0xFF)};
}

// Rounds half away from zero and clamps into a byte.
std::uint8_t to_channel(double unit) noexcept {
  const double scaled = std::round(unit * 255.0);
  return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// Takes x within one turn of the 0 to 1 range, because each wrap is applied only once; the callers
// shift a hue by at most a third.
double hue_to_channel(double p, double q, double x) noexcept {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (x < 1.0 / 6.0) return p + (q - p) * 6.0 * x;
  if (x < 1.0 / 2.0) return q;
  if (x < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - x) * 6.0;
  return p;
}

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Rgb8> Color::resolve_rgb(const Theme& theme) const noexcept {
  switch (kind_) {
    case Kind::Auto:
      return std::nullopt;
    case Kind::Rgb:
      return unpack(rgb_);
    case Kind::Theme: {
      // An index past the end of the theme falls back to black, which is still tinted: a stored
      // tint of 500 becomes 0.5 and gives grey 128.
      const std::uint32_t base = index_ < theme.colors.size() ? theme.colors[index_] : 0;
      return apply_tint(unpack(base), tint_ / 1000.0);
    }
  }
  return std::nullopt;
}

std::optional<std::string> Color::to_hex(const Theme& theme) const {
  const auto rgb = resolve_rgb(theme);
  if (!rgb) return std::nullopt;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgb->r, rgb->g, rgb->b);
  return std::string(hex);
}

Rgb8 apply_tint(Rgb8 rgb, double tint) noexcept {
  if (tint == 0) return rgb;
  const double r = rgb.r / 255.0;
  const double g = rgb.g / 255.0;
  const double b = rgb.b / 255.0;
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double lum = (max + min) / 2.0;
  double hue = 0;
  double sat = 0;
  if (max != min) {
    const double d = max - min;
    // Neither divisor can be zero here, since max and min differ.
    sat = lum > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    if (max == r) {
      // Adding 6 keeps the hue from going negative: magenta (255, 0, 255) gives -1 + 6 = 5, then
      // 5/6 of a turn.
      hue = (g - b) / d + (g < b ? 6.0 : 0.0);
    } else if (max == g) {
      hue = (b - r) / d + 2.0;
    } else {
      hue = (r - g) / d + 4.0;
    }
    hue /= 6.0;
  }
  // Negative tints scale lightness towards black, positive ones move it towards white: 0.8 at
  // -0.25 becomes 0.6, and 0.5 at 0.4 becomes 0.7.
  double lum2 = tint < 0 ? lum * (1.0 + tint) : lum * (1.0 - tint) + tint;
  lum2 = std::clamp(lum2, 0.0, 1.0);
  if (sat == 0) {
    const std::uint8_t grey = to_channel(lum2);
    return {grey, grey, grey};
  }
  const double q = lum2 < 0.5 ? lum2 * (1.0 + sat) : lum2 + sat - lum2 * sat;
  const double p = 2.0 * lum2 - q;
  return {to_channel(hue_to_channel(p, q, hue + 1.0 / 3.0)), to_channel(hue_to_channel(p, q, hue)),
          to_channel(hue_to_channel(p, q, hue - 1.0 / 3.0))};
}

std::optional<Color> parse_hex_color(std::string_view text) noexcept {
  text = core::trim_white_space(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() == 8) {
    // The leading pair of eight digits is dropped unread, so "80FF0000" gives FF0000.
    text.remove_prefix(2);
  } else if (text.size() != 6) {
    return std::nullopt;
  }
  // A sign in front of five digits is read as a number too.
  std::size_t first = 0;
  if (text.front() == '+') first = 1;
  std::uint32_t value = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return Color::rgb(value);
}

}  // namespace tabulon::model
