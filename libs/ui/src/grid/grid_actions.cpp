/*
 * Translates pointer positions into cells, button rectangles and ranges, and acts on them through
 * the app. The geometry functions only read the layout and the sheet. Selections are sent as
 * commands rather than written to the document, except for the anchor that drag_extend_selection
 * puts back afterwards. While a formula is being pointed at, the same drag goes to
 * insert_point_reference, and grid_panel.pointing keeps the cell it started from.
 */
#include "grid/grid_actions.hpp"

#include <algorithm>
#include <cmath>

#include "sent/grid_sends.hpp"
#include "tabulon/engine/link_target.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui::grid {
namespace {

using engine::JsonValue;

// Takes two opposite corners in any order, as a drag may run up or left: B5 and D2 give B2:D5.
core::RangeRef normalized(core::CellRef a, core::CellRef b) {
  return core::RangeRef{{std::min(a.row, b.row), std::min(a.col, b.col)}, {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

}  // namespace

// Call this again after running a command instead of keeping the earlier pointer, as
// drag_extend_selection does.
engine::Document* active_doc(App& app) {
  auto doc = app.engine.active_document();
  return doc ? *doc : nullptr;
}

RectF filter_button_rect(const GridGeometry& g, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const RectF cell = g.cell_rect(row, col);
  const float s = g.scale;
  // Below 100% the reserve grows as the zoom falls: 16.67 at 100%, 33.33 at 50%. Multiplied by a
  // scale of 0.5, the latter is 16.67 again, so the button does not shrink with the cells. The
  // floor of 0.1 bounds the division.
  const float reserve = 16.666666f / std::min(1.0f, std::max(0.1f, static_cast<float>(sheet.zoom) / 100.0f));
  // Negative without a button, which the next line turns into a side of zero.
  const float room = sheet.filter_button_at(row, col) ? reserve * s - 2.0f * s : -2.0f * s;
  // The room wins over the minimum of 10. At scale 1 and 100% zoom, a cell 20 high asks for 16 but
  // gets 14.67.
  const float side = std::min(std::clamp(cell.height() - 4.0f, 10.0f, 18.0f), std::max(0.0f, room));
  const float right = cell.right - 2.0f * s, bottom = cell.bottom - 2.0f * s;
  return RectF{right - side, bottom - side, right, bottom};
}

std::optional<core::CellRef> filter_button_hit(const model::Sheet& sheet, const GridGeometry& g, float x, float y) {
  const core::CellRef cell = g.cell_at(x, y);
  // Must precede the rectangle test: that test includes the edges, so even an empty rectangle
  // would accept its own corner point.
  if (!sheet.filter_button_at(cell.row, cell.col)) return std::nullopt;
  const RectF r = filter_button_rect(g, sheet, cell.row, cell.col);
  if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return cell;
  return std::nullopt;
}

std::optional<RectF> validation_button_rect(const model::Sheet& sheet, const GridGeometry& g, std::uint32_t row,
                                            std::uint32_t col) {
  const core::CellRef at{row, col};
  // The first rule covering the cell decides; if it is not a list with a drop-down, later rules
  // are not tried.
  const auto rule = std::ranges::find_if(sheet.validations, [&](const model::Validation& v) {
    return std::ranges::any_of(v.ranges, [&](const core::RangeRef& r) { return r.contains(at); });
  });
  if (rule == sheet.validations.end() || rule->kind != model::ValidationKind::List || !rule->in_cell_dropdown)
    return std::nullopt;
  const RectF cell = g.cell_rect(row, col);
  // A scrolled cell lying wholly behind the frozen rows has no visible place for its button; the
  // next line does the same for columns.
  if (row >= g.frozen_rows && g.frozen_rows > 0 && cell.bottom <= g.cells.top + g.frozen_height) return std::nullopt;
  if (col >= g.frozen_cols && g.frozen_cols > 0 && cell.right <= g.cells.left + g.frozen_width) return std::nullopt;
  // The square is aligned to the cell's bottom, so for a cell 10 high the minimum of 14 reaches
  // above its top.
  const float side = std::clamp(cell.height(), 14.0f, 22.0f);
  return RectF{cell.right + 1.0f, cell.bottom - side, cell.right + 1.0f + side, cell.bottom};
}

std::uint32_t boundary_at(const GridGeometry& g, float pos, bool columns) {
  const float edge = columns ? g.cells.left : g.cells.top;
  if (pos <= edge) return 0;
  const std::uint32_t last = columns ? core::kLastCol : core::kLastRow;
  const std::uint32_t line = columns ? g.col_at_x(pos) : g.row_at_y(pos);
  const auto start_of = [&](std::uint32_t l) { return columns ? g.col_x(l) : g.row_y(l); };
  std::uint32_t boundary = line;
  // Past the middle of a line the boundary after it is nearer. With lines starting at 100 and 180,
  // 141 gives the next line, while 139 and the exact middle, 140, give this one.
  if (line < last && pos - start_of(line) > start_of(line + 1) - pos) boundary = line + 1;
  // Freezing stops short of leaving nothing to scroll: 40 points of the area stay free.
  const float extent = columns ? g.cells.width() : g.cells.height();
  // Converted to unscaled sheet distance: an extent of 640 at scale 2 reaches 300.
  const double reach = std::max(0.0, static_cast<double>(extent - 40.0f) / g.scale);
  const model::LineOffsets& lines = columns ? g.lines->cols : g.lines->rows;
  return std::min({boundary, lines.index_at(reach), last});
}

core::RangeRef fill_target_range(const core::RangeRef& source, std::uint32_t row, std::uint32_t col) {
  // Signed, because the differences below go negative for a pointer inside or before the source.
  const auto r = static_cast<std::int64_t>(row), c = static_cast<std::int64_t>(col);
  // The distance outside the source, zero or less within its rows. For rows 1 to 2 and columns 1
  // to 2, a pointer at row 5, column 3 gives 3 here and 1 for columns, so the fill covers rows 1
  // to 5 and the columns stay.
  const std::int64_t dr = std::max<std::int64_t>(r - source.end.row, static_cast<std::int64_t>(source.start.row) - r);
  const std::int64_t dc = std::max<std::int64_t>(c - source.end.col, static_cast<std::int64_t>(source.start.col) - c);
  if (dr <= 0 && dc <= 0) return source;
  core::RangeRef target = source;
  if (dr < dc) {
    target.start.col = std::min(target.start.col, col);
    target.end.col = std::max(target.end.col, col);
  } else {
    target.start.row = std::min(target.start.row, row);
    target.end.row = std::max(target.end.row, row);
  }
  return target;
}

void select_range(App& app, const core::RangeRef& range, bool additive, core::CellRef active) {
  std::vector<core::RangeRef> ranges{range};
  if (additive) {
    const engine::Document* doc = active_doc(app);
    ranges = doc ? doc->selection.ranges : std::vector<core::RangeRef>{};
    const auto found = std::ranges::find(ranges, range);
    // Only an identical range is taken away, and never the last one: clicking the sole range again
    // leaves the selection as it was.
    if (found != ranges.end() && ranges.size() >= 2)
      ranges.erase(found);  // a second Ctrl-click takes a range away again
    else if (found == ranges.end())
      ranges.push_back(range);
  }
  SentCommand select = sent::select_ranges(engine::ranges_to_a1_list(ranges), active);
  app.run_quietly(std::move(select));
}

core::CellRef clamped_cell_at(const GridGeometry& g, float x, float y) {
  // The inner max keeps the upper bound from falling below the lower in a very small area, which
  // std::clamp does not allow. A pointer outside the area yields a cell at its edge.
  const float cx = std::clamp(x, g.cells.left + 1.0f, std::max(g.cells.left + 1.0f, g.cells.right - 1.0f));
  const float cy = std::clamp(y, g.cells.top + 1.0f, std::max(g.cells.top + 1.0f, g.cells.bottom - 1.0f));
  return g.cell_at(cx, cy);
}

void drag_extend_selection(App& app, const GridGeometry& g, float x, float y) {
  const core::CellRef cell = clamped_cell_at(g, x, y);
  engine::Document* doc = active_doc(app);
  if (!doc) return;
  if (app.grid_panel.pointing && app.editing.cell_edit) {
    const std::size_t sheet = doc->workbook->active_sheet;
    const std::string& name = doc->workbook->sheets[sheet]->name;
    (void)insert_point_reference(app, normalized(app.grid_panel.pointing->anchor, cell), name, sheet);
    if (app.editing.cell_edit) {
      app.editing.cell_edit->point_active = true;
      app.editing.cell_edit->point = cell;
    }
    return;
  }
  // A copy, since the command replaces the selection. Only the last range is redrawn from the
  // anchor; ranges added before it stay.
  std::vector<core::RangeRef> ranges = doc->selection.ranges;
  const core::CellRef anchor = doc->selection.anchor;
  const core::RangeRef extended = normalized(anchor, cell);
  if (ranges.empty())
    ranges.push_back(extended);
  else
    ranges.back() = extended;
  SentCommand select = sent::select_ranges(engine::ranges_to_a1_list(ranges), doc->selection.active);
  app.run_quietly(std::move(select));
  if (engine::Document* after = active_doc(app)) after->selection.anchor = anchor;  // the command resets it
}

bool can_point(const App& app) { return app.editing.cell_edit && app.editing.cell_edit->can_point(); }

bool insert_point_reference(App& app, const core::RangeRef& range, std::string_view sheet_name,
                            std::size_t sheet_index) {
  if (!can_point(app)) return false;
  Editor& editor = *app.editing.cell_edit;
  std::string reference = range.to_a1();
  // A range on another sheet than the one being edited needs the sheet's name in front.
  if (sheet_index != editor.sheet) reference = formula::quote_sheet_name(sheet_name) + "!" + reference;
  editor.insert_reference(reference);
  std::optional<PointedReference>& pointing = app.grid_panel.pointing;
  // The first pointing sets the anchor and later ones keep it, so a drag continues to stretch from
  // the cell where it began.
  const core::CellRef anchor = pointing ? pointing->anchor : range.start;
  pointing = PointedReference{anchor, 0, 0};
  app.editing.entry_mode = EntryMode::Point;
  return true;
}

// A local target loses every leading '#', so "#Sheet2!A1" goes to "Sheet2!A1". A web target only
// opens a dialog with the address, and a refused one shows the checker's own text.
void follow_hyperlink(App& app, std::string_view target) {
  const engine::LinkTarget link = engine::check_link_target(target);
  switch (link.kind) {
    case engine::LinkTarget::Kind::Local: {
      std::string_view reference = target;
      while (reference.starts_with('#')) reference.remove_prefix(1);
      SentCommand go = sent::go_to(std::string(reference));
      app.run_quietly(std::move(go));
      return;
    }
    case engine::LinkTarget::Kind::Web:
      app.open_dialog("openLink", JsonValue{{"url", std::string(target)}});
      return;
    case engine::LinkTarget::Kind::Refused:
      app.widgets.message_box = MessageBox{"Hyperlink", link.text};
      return;
  }
}

bool active_cell_is_checkbox(const model::Sheet& sheet, const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return false;
  const core::CellRef active = (*doc)->selection.active;
  // The style index comes from the given sheet but is looked up in the active document's workbook,
  // so the sheet must belong to that document.
  return (*doc)->workbook->styles.get(sheet.style_index_at(active.row, active.col)).number_format() == "checkbox";
}

void coalesce_undo(App& app) {
  engine::Document* doc = active_doc(app);
  if (!doc || doc->undo.size() < 2) return;
  const std::size_t n = doc->undo.size();
  // Run after every step of a drag, this keeps the list at the drag's first entry. Only labels are
  // compared, so call it just after a step that continues the one before.
  if (doc->undo[n - 1].label == doc->undo[n - 2].label) doc->undo.pop_back();
}

}  // namespace tabulon::ui::grid
