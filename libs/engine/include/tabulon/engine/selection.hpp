// A document's selection: the selected ranges, the active cell and the anchor cell.
//
//   Selection sel = Selection::single({1, 1});   // B2:B2, active and anchor B2
//   sel.ranges.push_back(*core::RangeRef::parse_a1("D4:E5"));
//   sel == Selection::single({1, 1});             // false now
//   ranges_to_a1_list(sel.ranges);                // "B2,D4:E5"
#pragma once

#include <string>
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

/// The ranges' A1 texts joined by "," without blanks ("A1:B2,D4", whole rows "3:5", whole
/// columns "A:C"); how every command reports a selection.
[[nodiscard]] std::string ranges_to_a1_list(const std::vector<core::RangeRef>& ranges);

}  // namespace tabulon::engine
