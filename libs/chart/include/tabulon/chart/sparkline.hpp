// The geometry of a sparkline inside its cell's box. Callers evaluate the source into one
// optional number per value, resolve the colour, choose the box and translate the items.
//
//   Scene items = sparkline_geometry(model::SparklineKind::Line, values, color, false, 60, 20);
//   for (const ChartItem& item : items) std::visit(painter_at(box.left, box.top), item);
#pragma once

#include <optional>
#include <span>

#include "tabulon/chart/scene.hpp"
#include "tabulon/model/drawing.hpp"

namespace tabulon::chart {

/// The items of a sparkline in a `width` x `height` box (y downwards), clipped to it: lines
/// then markers, or one bar per value. Empty for a box side outside 1 .. 1e6 or no finite value.
[[nodiscard]] Scene sparkline_geometry(model::SparklineKind kind, std::span<const std::optional<double>> values,
                                       Rgba color, bool markers, float width, float height);

}  // namespace tabulon::chart
