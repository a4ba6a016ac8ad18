// Sparklines inside their cells: each one's source evaluated at its cell and drawn by the
// chart scene painter in the cell's box inset by 3 points, at scale 1.
//
//   paint_sparklines(pane_painter, ctx);   // after the borders, in the pane's clip
#pragma once

#include "cells/cell_paint.hpp"

namespace tabulon::ui::cells {

/// The pane's sparklines (those whose cell lies in the pane's rows and columns).
void paint_sparklines(paint::Painter& painter, const CellPaintContext& ctx);

}  // namespace tabulon::ui::cells
