// The figure and colour of a conditional-format icon, which the grid and the printed page
// both draw from.
#include <algorithm>

#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

constexpr model::Rgb8 kLow{209, 59, 47};
constexpr model::Rgb8 kMiddle{242, 184, 46};
constexpr model::Rgb8 kHigh{46, 158, 79};
constexpr model::Rgb8 kGrey{160, 160, 160};

// Both ends are widened to double before subtracting, so a falling channel works as well as a
// rising one. The cast drops the fraction: from 209 to 46 at t = 0.5 is 127.5, giving 127.
std::uint8_t channel_between(std::uint8_t from, std::uint8_t to, double t) {
  const double v = from + (static_cast<double>(to) - from) * t;
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

model::Rgb8 cf_icon_color(std::uint32_t count, std::uint64_t index) noexcept {
  if (count <= 3) {
    switch (index) {
      case 0: return kLow;
      case 1: return kMiddle;
      case 2: return kHigh;
      default: return kGrey;
    }
  }
  // Counts up to 3 have returned above, so the divisor is at least 3. Index 1 of 4 gives t = 1/3,
  // a third of the way from kLow to kHigh.
  const double t = static_cast<double>(index) / static_cast<double>(count - 1);
  return {channel_between(kLow.r, kHigh.r, t), channel_between(kLow.g, kHigh.g, t),
          channel_between(kLow.b, kHigh.b, t)};
}

CfIconLook cf_icon_look(const CfIcon& icon) {
  using Shape = CfIconLook::Shape;
  const std::uint32_t n = model::CfRule::IconSet::icon_count(icon.set);
  const std::string name = core::ascii_lower(icon.set);
  CfIconLook look;
  look.color = cf_icon_color(n, icon.index);
  if (name.find("arrow") != std::string::npos) {
    // The inner icons of a larger arrow set share one sideways shape; with five icons, indexes 1
    // to 3 differ by colour alone.
    look.shape = icon.index == n - 1 ? Shape::ArrowUp : icon.index == 0 ? Shape::ArrowDown : Shape::ArrowSide;
  } else if (name.find("rating") != std::string::npos || name.find("quarter") != std::string::npos) {
    look.shape = Shape::Level;
    // The fill level carries the rank here, so the colour set above is replaced by grey.
    look.color = kGrey;
    look.level = n > 1 ? std::clamp(static_cast<float>(icon.index) / static_cast<float>(n - 1), 0.0f, 1.0f) : 0.0f;
  }
  return look;
}

}  // namespace tabulon::engine
