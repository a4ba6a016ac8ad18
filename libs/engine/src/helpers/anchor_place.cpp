/*
 * Applies the optional placement keys one by one, so an absent key leaves its anchor field
 * unchanged.
 */
#include "helpers/anchor_place.hpp"

#include <algorithm>

namespace tabulon::engine {

void place_anchor(model::Anchor& anchor, const Placement& p, std::optional<core::CellRef> at, SideLimits limits) {
  if (at) anchor.cell = *at;
  if (p.dx) anchor.dx = static_cast<float>(*p.dx);
  if (p.dy) anchor.dy = static_cast<float>(*p.dy);
  // `std::clamp` needs each minimum to be no larger than `max`. With limits {20, 20, 10'000}, a
  // width of 5 becomes 20.
  if (p.width) anchor.width = static_cast<float>(std::clamp(*p.width, limits.min_width, limits.max));
  if (p.height) anchor.height = static_cast<float>(std::clamp(*p.height, limits.min_height, limits.max));
}

}  // namespace tabulon::engine
