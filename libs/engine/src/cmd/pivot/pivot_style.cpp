/*
 * Turns a style name into four colours by arithmetic on its family and number, falling back to the
 * Light family with theme colour 4 when the name can't be read.
 */
#include "cmd/pivot/pivot_style.hpp"

#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::pivot {

using model::Color;

PivotPalette style_family(std::string_view style) noexcept {
  constexpr std::string_view kPrefix = "PivotStyle";
  if (style.starts_with(kPrefix)) style.remove_prefix(kPrefix.size());
  const std::optional<StyleNameParts> parts = read_style_family(style);
  std::uint8_t theme = 4;
  if (parts && parts->number) {
    // A cycle of seven: dark 1, then accents 1 to 6.
    const std::uint32_t m = *parts->number == 0 ? 0 : (*parts->number - 1) % 7;
    // Number 9 gives m = 1 and theme colour 4, number 7 gives m = 6 and theme colour 9; numbers 0,
    // 1 and 8 give theme colour 1.
    theme = static_cast<std::uint8_t>(m == 0 ? 1 : m + 3);
  }
  const std::string_view family = parts ? parts->family : "Light";
  if (family == "Medium") return {Color::theme(theme, 0), Color::theme(0, 0), Color::theme(theme, 0), Color::theme(theme, 800)};
  if (family == "Dark") return {Color::theme(1, 0), Color::theme(0, 0), Color::theme(theme, 0), Color::theme(theme, 600)};
  return {Color::theme(theme, 800), Color::automatic(), Color::theme(theme, 400), Color::theme(theme, 800)};
}

}  // namespace tabulon::engine::pivot
