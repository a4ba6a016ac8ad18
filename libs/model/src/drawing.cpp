#include "tabulon/model/drawing.hpp"

#include <charconv>
#include <system_error>

namespace tabulon::model {
namespace {

std::optional<float> read_float(std::string_view text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
      if (x && y) points.emplace_back(*x, *y);
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return points;
}

float Shape::stroke_width() const noexcept {
  if (fill.kind() != Color::Kind::Rgb) return 2;
  const std::uint32_t red = (fill.rgb_value() >> 16) & 0xFF;
  return red == 0 ? 1.0f : static_cast<float>(red);
}

}  // namespace tabulon::model
