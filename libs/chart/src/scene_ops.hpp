// What every chart layout does with the scene: safe text widths, elision, text items, the
// default palette, the colour of labels on marks, and the final clipping pass.
//
//   std::string shown = elide_text(measure, title, 14, plot.width);
//   push_text(scene, 200, 10, shown, 14, kTextGrey, HAlign::Center, VAlign::Top);
//   scene = clip_items(std::move(scene), 400, 300);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tabulon/chart/scene.hpp"

namespace tabulon::chart {

/// Titles, axis texts, labels and legend texts.
inline constexpr Rgba kTextGrey = rgb(0x595959);

/// The measurer's width, read as 0 when it is not finite or negative.
[[nodiscard]] float safe_text_width(const TextMeasure& measure, std::string_view text, float size, bool bold);

/// The text shortened with a trailing ellipsis to fit `max_width` at `size` (regular face);
/// empty when not even one character and the ellipsis fit. At most 401 measurements.
[[nodiscard]] std::string elide_text(const TextMeasure& measure, std::string_view text, float size,
                                     float max_width);

/// Appends a regular, unrotated `Text`; nothing for an empty text.
void push_text(Scene& scene, float x, float y, std::string_view text, float size, Rgba color, HAlign halign,
               VAlign valign);

/// The default colour of the series or point `index`: the six default accents in turn,
/// tinted by 0, 0.4, -0.25, 0.6, -0.5, 0.2 on each round of six.
[[nodiscard]] Rgba palette_color(std::size_t index) noexcept;

/// White on dark fills, near-black 262626 on light ones.
[[nodiscard]] Rgba label_color_on(Rgba fill) noexcept;

/// Every item clamped into the box [0, width] x [0, height]; items with non-finite geometry
/// or nothing left are dropped, strokes and sizes bounded. The order is kept.
[[nodiscard]] Scene clip_items(Scene scene, float width, float height);

}  // namespace tabulon::chart
