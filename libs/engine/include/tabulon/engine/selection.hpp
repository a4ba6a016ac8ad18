// A document's selection: the selected ranges, the active cell and the anchor cell.
//
//   Selection sel = Selection::single({1, 1});   // B2:B2, active and anchor B2
//   sel.ranges.push_back(*core::RangeRef::parse_a1("D4:E5"));
//   sel == Selection::single({1, 1});             // false now
#pragma once

#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::engine {

struct Selection {
  std::vector<core::RangeRef> ranges;
  core::CellRef active;  ///< the cell that receives typing
  core::CellRef anchor;  ///< the fixed corner of an extended selection

  /// The one-cell selection of `cell`.
  [[nodiscard]] static Selection single(core::CellRef cell) {
    return Selection{{core::RangeRef::single(cell)}, cell, cell};
  }
  friend bool operator==(const Selection&, const Selection&) = default;
};

}  // namespace tabulon::engine
