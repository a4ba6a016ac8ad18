/*
 * Turns an anchor's start cell, offsets and size into sheet coordinates, then looks up the cell
 * under the far corner.
 */
#include "helpers/anchor_end.hpp"

#include <algorithm>

namespace tabulon::engine {

AnchorEnd anchor_end(const model::Anchor& anchor, const model::Sheet& sheet) {
  const double x2 = sheet.col_offset(anchor.cell.col) + anchor.dx + std::max(anchor.width, 0.0f);
  const double y2 = sheet.row_offset(anchor.cell.row) + anchor.dy + std::max(anchor.height, 0.0f);
  AnchorEnd end;
  end.col = sheet.col_index_at_offset(x2);
  end.row = sheet.row_index_at_offset(y2);
  // With columns 64 wide, column 1, `dx` 10 and width 100 give 64 + 10 + 100 = 174, which is
  // column 2 at offset 46.
  end.dx = static_cast<float>(x2 - sheet.col_offset(end.col));
  end.dy = static_cast<float>(y2 - sheet.row_offset(end.row));
  return end;
}

void fold_sorted_object_offsets(const std::vector<model::Anchor>& anchors, const model::Sheet& sheet,
                                std::vector<AnchorEnd>& out) {
  out.reserve(out.size() + anchors.size());
  for (const model::Anchor& anchor : anchors) out.push_back(anchor_end(anchor, sheet));
}

}  // namespace tabulon::engine
