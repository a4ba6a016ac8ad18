// A rectangle of cells read as plain numbers straight from the stored number runs, for the
// range kernels and the element-wise operators, which then need no Value per cell.
//
//   std::vector<double> xs(rect.cell_count());
//   if (read_plain_numbers(ctx, sheet, rect, xs)) { /* xs holds the cells row by row */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "eval_context.hpp"
#include "tabulon/model/band.hpp"

namespace tabulon::calc {

/// A number run never crosses a band of the cell store.
using model::kBandRows;

/// Fills `out` (sized to the rectangle) with its cells row by row when every one of them is
/// a plain number; false otherwise, when `out` holds anything.
[[nodiscard]] bool read_plain_numbers(EvalContext& ctx, std::size_t sheet, const core::RangeRef& rect,
                                      std::vector<double>& out);

}  // namespace tabulon::calc
