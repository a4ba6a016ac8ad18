/*
 * Reduces each shape of a reference's area to one inclusive, zero-based rectangle; whole rows and
 * columns get the full width or height of the sheet.
 */
#include "tabulon/formula/reference.hpp"

#include <algorithm>

#include "overloaded.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::formula {

RefBounds Reference::bounds() const noexcept {
  return std::visit(
      Overloaded{
          [](const CellArea& a) { return RefBounds{a.start.row, a.start.col, a.start.row, a.start.col}; },
          [](const RangeArea& a) {
            // Corners may be stored in either order, so rows and columns are sorted separately:
            // B5:D2 gives rows 1 to 4, columns 1 to 3.
            return RefBounds{std::min(a.start.row, a.end.row), std::min(a.start.col, a.end.col),
                             std::max(a.start.row, a.end.row), std::max(a.start.col, a.end.col)};
          },
          [](const RowsArea& a) {
            return RefBounds{std::min(a.first, a.last), 0, std::max(a.first, a.last), core::kLastCol};
          },
          [](const ColsArea& a) {
            return RefBounds{0, std::min(a.first, a.last), core::kLastRow, std::max(a.first, a.last)};
          },
      },
      area);
}

}  // namespace tabulon::formula
