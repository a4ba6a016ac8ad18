// The selection kept in view by the grid's frame, and the outline it draws, gliding.
//
//   reveal_moved_selection(app, state, doc, sheet, last_range);
//   if (app.grid_panel.reveal_request) bring_into_view(app, doc, g, offset, sheet, lines);
//   const RectF outline = glide(app, state, doc.id, sheet, last_range, g.range_rect(last_range), g.cells, now);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "grid/grid_state.hpp"
#include "tabulon/engine/document.hpp"

namespace tabulon::ui::grid {

/// A selection that moved since the last frame on the same sheet, by a command or a key rather
/// than by the pointer, is asked to be brought into view.
void reveal_moved_selection(App& app, GridState& state, const engine::Document& doc, std::size_t sheet,
                            const core::RangeRef& range);
/// Scrolls the active cell (or the selection's moving corner) into view and lays the grid out
/// again at the new offset.
void bring_into_view(App& app, const engine::Document& doc, GridGeometry& g, ScrollOffset& offset,
                     const model::Sheet& sheet, const std::shared_ptr<const SheetLines>& lines);
/// The outline to draw this frame: sliding from where it was shown toward `target`.
[[nodiscard]] RectF glide(App& app, GridState& state, std::uint64_t document, std::size_t sheet,
                          const core::RangeRef& range, RectF target, const RectF& cells, double now);

}  // namespace tabulon::ui::grid
