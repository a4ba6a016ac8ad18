#include "collect_lists.hpp"

#include <algorithm>
#include <cmath>

namespace tabulon::ui {

bool is_usable_rect(const grid::RectF& r) noexcept {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom) &&
         r.left < r.right && r.top < r.bottom;
}

std::vector<grid::RectF> collect_pane_rects(std::span<const std::pair<float, float>> vertical,
                                            std::span<const std::pair<float, float>> horizontal) {
  std::vector<grid::RectF> out;
  out.reserve(vertical.size() * horizontal.size());
  for (const auto& [top, bottom] : vertical)
    for (const auto& [left, right] : horizontal) out.push_back(grid::RectF{left, top, right, bottom});
  return out;
}

std::vector<grid::RectF> collect_visible_rects(std::span<const grid::RectF> rects, grid::RectF clip) {
  std::vector<grid::RectF> out;
  for (const grid::RectF& r : rects) {
    const grid::RectF cut{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                          std::min(r.bottom, clip.bottom)};
    if (is_usable_rect(cut)) out.push_back(cut);
  }
  return out;
}

std::vector<std::uint16_t> collect_values_beyond(std::span<const std::uint16_t> values, std::uint16_t bound,
                                                 bool above) {
  std::vector<std::uint16_t> out;
  for (const std::uint16_t v : values)
    if (above ? v > bound : v < bound) out.push_back(v);
  return out;
}

}  // namespace tabulon::ui
