// Where an object's bottom-right corner lies: the cell under it and the offset inside that
// cell, taken before rows or columns change so the object can be placed again afterwards.
//
//   AnchorEnd end = anchor_end(chart.anchor, sheet);
//   std::vector<AnchorEnd> ends;  fold_sorted_object_offsets(anchors, sheet, ends);
#pragma once

#include <cstdint>
#include <vector>

#include "tabulon/model/drawing.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine {

/// The cell under an object's bottom-right corner and the corner's offset inside it.
struct AnchorEnd {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  float dx = 0;
  float dy = 0;
};

/// The end corner of the anchor in the sheet's geometry; a negative size counts as 0.
[[nodiscard]] AnchorEnd anchor_end(const model::Anchor& anchor, const model::Sheet& sheet);

/// Appends the end corner of every anchor, in order.
void fold_sorted_object_offsets(const std::vector<model::Anchor>& anchors, const model::Sheet& sheet,
                                std::vector<AnchorEnd>& out);

}  // namespace tabulon::engine
