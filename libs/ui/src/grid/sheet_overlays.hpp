// What floats over the sheet's cells: the input message of a validation, the notes and
// comments shown, the hyperlink tip, the arrows of a trace, and Page Break Preview's print
// areas. The shapes go to the frame's painter under the cells' clip (so a right-to-left sheet
// mirrors them with the grid); the tips are areas of their own at mirrored places.
//
//   drawn = paint_trace_arrows(cells_painter, g, sheet.identity, *app.grid_panel.trace_arrows);
//   paint_page_break_preview(cells_painter, g, page_areas(app, state, doc, index));
//   show_sheet_tips(app, state, g, doc, sheet);   // after the grid's own drawing
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "grid/collect_lists.hpp"
#include "grid/grid_geometry.hpp"
#include "paint/painter.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::ui {
class App;
}

namespace tabulon::ui::grid {

struct GridState;

inline constexpr ImU32 kTraceBlue = paint::rgb(31, 95, 201);
inline constexpr ImU32 kPageBreakBlue = paint::rgb(46, 111, 216);
inline constexpr ImU32 kPageShade = IM_COL32(0, 0, 0, 70);
inline constexpr ImU32 kPageLabel = IM_COL32(0, 0, 0, 45);
inline constexpr ImU32 kInvalidCircle = paint::rgb(224, 24, 24);

/// A red ring round each cell (its merged area's rectangle, when merged) that Circle Invalid
/// Data found breaking its rule.
void paint_validation_circles(paint::Painter& painter, const GridGeometry& g, const model::Sheet& sheet,
                              std::span<const core::CellRef> cells);

/// Whether the cell lies in the scrolled part but entirely under the frozen rows or columns.
[[nodiscard]] bool hidden_under_frozen(const GridGeometry& g, std::uint32_t row, std::uint32_t col) noexcept;

/// The trace's range outlines and arrows, each joined to the cell traced, while the sheet shown
/// is the traced cell's, by its identity (other sheets' elements and unreadable ones skipped); returns the
/// arrows drawn.
std::vector<DrawnArrow> paint_trace_arrows(paint::Painter& painter, const GridGeometry& g, std::uint64_t shown_sheet,
                                           const TraceArrows& trace);

/// The print areas of the sheet, from the cache while the document's version and sheet are
/// those it was filled for, else from "file.printPreview" (none when that fails).
[[nodiscard]] const std::vector<PageArea>& page_areas(App& app, GridState& state, const engine::Document& doc,
                                                      std::size_t sheet);
/// The shade outside the print areas, each area's dashed outline and label, their outline.
void paint_page_break_preview(paint::Painter& painter, const GridGeometry& g, std::span<const PageArea> areas);

/// The notes and comments shown now: each `visible`, every note under Show All Notes, the
/// one under the pointer; none during a drag, none out of view or under the frozen part.
[[nodiscard]] std::vector<core::CellRef> shown_notes(const App& app, const GridGeometry& g, const model::Sheet& sheet);
/// The connector from each shown note's cell to its tip.
void paint_note_connectors(paint::Painter& painter, const GridGeometry& g, std::span<const core::CellRef> notes,
                           ImU32 color);
struct Pane;
/// Describes each filter button in view as a "filter button" control named by its cell ("B1").
void describe_filter_buttons(const GridGeometry& g, const model::Sheet& sheet, std::span<const Pane> panes);

/// The input-message tip, the note tips and the hyperlink tip, recorded in `state.tips`.
void show_sheet_tips(App& app, GridState& state, const GridGeometry& g, const engine::Document& doc,
                     const model::Sheet& sheet, std::span<const core::CellRef> notes);

}  // namespace tabulon::ui::grid
