// A screen rectangle in points: what the painter records shapes and clips in, and what the
// grid above it lays its cells out in.
//
//   RectF cell{10.0f, 20.0f, 74.0f, 40.0f};
//   cell.width();   // 64
#pragma once

namespace tabulon::ui::paint {

/// A screen rectangle in points: minimum and maximum corners.
struct RectF {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  [[nodiscard]] float width() const noexcept { return right - left; }
  [[nodiscard]] float height() const noexcept { return bottom - top; }
  /// Whether the point lies within, the edges included.
  [[nodiscard]] bool contains(float x, float y) const noexcept { return x >= left && x <= right && y >= top && y <= bottom; }
  /// The rectangle moved out by `by` on every side (in, when negative).
  [[nodiscard]] RectF grown(float by) const noexcept { return RectF{left - by, top - by, right + by, bottom + by}; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

}  // namespace tabulon::ui::paint
