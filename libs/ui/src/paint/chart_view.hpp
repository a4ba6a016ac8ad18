// Painting a chart scene (a chart, a sparkline, a dialog's preview) through the recording
// painter: every scene point (x, y) lands at origin + scale × (x, y). The toolkit has no arcs,
// dashes or concave fills, so sectors become fans or rings of triangles, dashed lines become
// their dashes and area bands become quadrilaterals. Nothing is kept between calls.
//
//   ScreenTextMeasure measure(zoom);
//   chart::Scene scene = chart::layout_chart(chart, data, width, height, measure);
//   chart_view(painter.clipped(rect), ImVec2(rect.left, rect.top), scene, zoom);
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "paint/painter.hpp"
#include "tabulon/chart/scene.hpp"

namespace tabulon::ui::paint {

/// Chart texts measured with the interface's sans face at their size times the zoom, given
/// back in unzoomed chart units, so that a chart lays out for the size it is shown at.
class ScreenTextMeasure final : public chart::TextMeasure {
 public:
  explicit ScreenTextMeasure(float zoom) : zoom_(zoom) {}
  [[nodiscard]] float text_width(std::string_view text, float size, bool bold) const override;

 private:
  float zoom_;
};

/// Segments of a sector spanning `sweep` radians: one per 0.05 rad, 2 to 400.
[[nodiscard]] std::uint32_t sector_segments(float sweep) noexcept;

/// Paints the items in order, later ones over earlier ones.
void chart_view(Painter& painter, ImVec2 origin, const chart::Scene& scene, float scale);

/// A scene colour as the toolkit's (straight alpha, as its blending expects).
[[nodiscard]] ImU32 scene_color(chart::Rgba c) noexcept;

}  // namespace tabulon::ui::paint
