// The shapes of one icon kind on its 16-unit grid, as the painter reads them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "icons/icons.hpp"

namespace tabulon::ui::icons {

enum class Prim : std::uint8_t { Box, Line, Shape, Dot, Ring, Curve, Text, HalfDisc };

/// A colour of a shape: none, the caller's (C), its faint form (F), or a fixed opaque RGB.
struct Ink {
  std::uint8_t kind = 0;  ///< 0 none, 1 C, 2 F, 3 fixed
  std::uint32_t rgb = 0;
};
inline constexpr Ink kNone{0, 0};
inline constexpr Ink kC{1, 0};
inline constexpr Ink kF{2, 0};
constexpr Ink ink(std::uint32_t rgb) { return Ink{3, rgb}; }

/// One shape. Box: p = x, y, w, h, fill a, edge b. Line and Shape: n points in p, ink a, a line
/// of factor k. Dot and Ring: p = centre and radius (a ring of k > 0 is lw(k) wide, else 1
/// point). Curve: four control points, k points wide. Text: p = centre and size, style 1 bold,
/// 2 italic. HalfDisc: p = centre and radius.
struct IconOp {
  Prim prim;
  Ink a;
  Ink b;
  float k;
  std::uint8_t n;
  std::array<float, 16> p;
  const char* text;
  std::uint8_t style;
};

[[nodiscard]] std::span<const IconOp> icon_ops(IconKind kind) noexcept;

}  // namespace tabulon::ui::icons
