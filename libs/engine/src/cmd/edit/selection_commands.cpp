// selection.set, selection.move, selection.next, selection.row, selection.column,
// selection.currentRegion and edit.selectAll: they change the document's selection (and,
// for selection.set, the active sheet) and nothing else, outside the edit transaction.
#include <algorithm>
#include <cstdint>

#include "cmd/edit/edit_commands.hpp"
#include "cmd/edit/selection_ops.hpp"
#include "tabulon/engine/selection.hpp"

namespace tabulon::engine {
namespace edit {

// Moves, extends and replaces the active document's selection directly, without a transaction,
// which is why the commands are registered as not undoable. Each handler reads its parameters and
// obtains the document and sheet through active_sheet, which fails when the active index has no
// sheet. Setting and moving work on a copy of the selection and store it at the end; the other
// commands edit it in place once nothing can fail any more. The active cell, the anchor and the
// ranges are separate: selecting lines or regions leaves the active cell where it was, and
// stepping to the next cell changes nothing else.
EngineResult<ActiveSheet> active_sheet(Engine& engine) {
  TB_TRY(Document * doc, engine.active_document());
  const std::size_t index = doc->workbook->active_sheet;
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  return ActiveSheet{doc, index, sheet};
}

namespace {

using core::CellRef;
using core::RangeRef;

// The active cell is included by the commands that may move it. Line and region selections leave
// it in place and omit it.
JsonValue selection_result(const Selection& selection, bool with_active) {
  JsonValue out = JsonValue::object();
  out["selection"] = ranges_to_a1_list(selection.ranges);
  if (with_active) out["active"] = selection.active.to_a1();
  return out;
}

// The selection a sheet has once it is made active: the current one for the active sheet,
// else the one remembered when it was left.
Selection selection_of_sheet(const Document& doc, std::size_t sheet) {
  if (sheet == doc.workbook->active_sheet) return doc.selection;
  // A sheet without a remembered view starts with just the default cell selected.
  return sheet < doc.sheet_views.size() ? doc.sheet_views[sheet] : Selection::single({});
}

// Commands that act on one range take the last one, and the active cell when the list is empty.
RangeRef last_range(const Selection& selection) {
  return selection.ranges.empty() ? RangeRef::single(selection.active) : selection.ranges.back();
}

// Reduces a distance to a direction: 7 gives 1, -3 gives -1 and 0 gives 0.
std::int64_t sign(std::int64_t v) noexcept { return (v > 0) - (v < 0); }

// Takes a signed 64-bit line so that a move above the first line arrives as a negative number and
// becomes 0 instead of wrapping around.
std::uint32_t clamp_line(std::int64_t line, std::uint32_t last) noexcept {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(line, 0, last));
}

// Lines without an entry in the map count as visible.
bool line_hidden(const model::LineMap& lines, std::uint32_t line) {
  const auto it = lines.find(line);
  return it != lines.end() && it->second.hidden;
}

// The line a move along one axis lands on when hidden lines are skipped: the first visible
// line from `target` onwards in the direction of travel; when every line up to the sheet's
// edge is hidden, the last visible line between the origin and the target; else the origin.
std::uint32_t visible_line(const model::LineMap& lines, std::uint32_t origin, std::uint32_t target,
                           std::int64_t step, std::uint32_t last) {
  // `step` must point from the origin to the target, or be 0 when they are equal; the backward
  // search below relies on it to meet the origin. With step 0 the target is returned even if it is
  // hidden.
  if (step == 0 || !line_hidden(lines, target)) return target;
  for (std::int64_t line = target; line >= 0 && line <= last; line += step) {
    if (!line_hidden(lines, static_cast<std::uint32_t>(line))) return static_cast<std::uint32_t>(line);
  }
  // From origin 5 to target 8 with everything from 8 on hidden, this tries 7, then 6, and gives up
  // at 5.
  for (std::int64_t line = std::int64_t{target} - step; line != origin; line -= step) {
    if (!line_hidden(lines, static_cast<std::uint32_t>(line))) return static_cast<std::uint32_t>(line);
  }
  return origin;
}

// `range` and `cell` are two ways to give the same reference; run_selection_set lets `range` win
// when both are present.
struct SetParams {
  std::optional<std::string> range;
  std::optional<std::string> cell;
  AnyParam active;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SetParams;
    static const jsonbook::RecordTable table("SelectionSetParams",
                                             {param<&P::range>("range"), param<&P::cell>("cell"),
                                              param<&P::active>("active"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// Distances are signed, negative for up and left. With `jump` only their signs matter.
struct MoveParams {
  std::int32_t dr = 0;
  std::int32_t dc = 0;
  bool extend = false;
  bool jump = false;
  bool page = false;  ///< the move is `dr` and `dc` whatever its size: the flag changes nothing
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveParams;
    static const jsonbook::RecordTable table("SelectionMoveParams",
                                             {param<&P::dr>("dr"), param<&P::dc>("dc"), param<&P::extend>("extend"),
                                              param<&P::jump>("jump"), param<&P::page>("page")});
    return table.spec();
  }
};

struct NextParams {
  bool forward = true;
  bool by_row = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = NextParams;
    static const jsonbook::RecordTable table("SelectionNextParams",
                                             {param<&P::forward>("forward"), param<&P::by_row>("byRow")});
    return table.spec();
  }
};

}  // namespace

// Selects the requested ranges on the requested sheet and makes that sheet active. Without a
// reference the sheet keeps its current or remembered selection, so a request with only a sheet
// switches to it and restores what was selected there.
EngineResult<JsonValue> set_selection(Engine& engine, const SelectionRequest& request) {
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  TB_TRY(const std::size_t target, resolve_sheet(engine, request.sheet, request.reference));
  const model::Sheet& sheet = *current.doc->workbook->sheets[target];
  Selection selection = selection_of_sheet(*current.doc, target);
  if (request.reference) {
    TB_TRY(selection.ranges, resolve_ranges(engine, request.reference));
    // Puts the top-left corner in `start`, which serves below as the default active cell and the
    // anchor: D4:B2 becomes B2:D4.
    for (RangeRef& range : selection.ranges) range = range.normalized();
  }
  TB_TRY(const std::optional<CellRef> active, resolve_cell(engine, request.active, "active", target));
  const std::optional<CellRef> start =
      selection.ranges.empty() ? std::nullopt : std::optional<CellRef>(selection.ranges.back().start);
  // Without an explicit active cell, the start of the last range is used, so "A1:B2,D4" makes D4
  // active. The anchor goes there even if another active cell is given.
  selection.active = active ? *active : start.value_or(CellRef{});
  selection.anchor = start ? *start : selection.active;
  // Done after the active cell and anchor are chosen, so that growing a range to cover a merge
  // does not shift them.
  model::expand_selection_to_merges(selection.ranges, sheet);

  // Everything is read: only now does the document change.
  current.doc->set_active_sheet(target);
  // Assigned after the sheet switch, so that the selection worked out for the target sheet is the
  // one that remains.
  current.doc->selection = selection;
  return selection_result(selection, true);
}

EngineResult<JsonValue> select_current_region(Engine& engine) {
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  Selection& selection = current.doc->selection;
  const RangeRef region = current.sheet->current_region(selection.active.row, selection.active.col);
  // Replaces all ranges by the block of data around the active cell and puts the anchor at its
  // start, ready for a later extension.
  selection.ranges = {region};
  selection.anchor = region.start;
  return selection_result(selection, false);
}

}  // namespace edit

namespace {

using edit::active_sheet;
using edit::ActiveSheet;

EngineResult<JsonValue> run_selection_set(Engine& engine, const JsonValue& params) {
  TB_TRY(edit::SetParams p, read_params<edit::SetParams>(params));
  edit::SelectionRequest request;
  request.reference = p.range ? std::move(p.range) : std::move(p.cell);
  request.active = std::move(p.active);
  request.sheet = std::move(p.sheet);
  return edit::set_selection(engine, request);
}

// Without `extend` the whole selection collapses to the landing cell. With it, the anchor and the
// active cell stay, and only the far corner of the last range moves.
EngineResult<JsonValue> run_selection_move(Engine& engine, const JsonValue& params) {
  using core::CellRef;
  using core::RangeRef;
  TB_TRY(const edit::MoveParams p, read_params<edit::MoveParams>(params));
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  const model::Sheet& sheet = *current.sheet;
  Selection selection = current.doc->selection;
  const std::int64_t sr = edit::sign(p.dr);
  const std::int64_t sc = edit::sign(p.dc);

  CellRef origin = selection.active;
  if (p.extend && !selection.ranges.empty()) {
    const RangeRef& last = selection.ranges.back();
    // Extending continues from the corner opposite the anchor. With anchor B2 and range B2:D5 the
    // origin is D5, so one row down gives B2:D6; with the anchor at D5 it is B2.
    origin.row = selection.anchor.row == last.start.row ? last.end.row : last.start.row;
    origin.col = selection.anchor.col == last.start.col ? last.end.col : last.start.col;
  }

  CellRef target;
  if (p.jump) {
    // A jump passes only the direction on, so the size of `dr` and `dc` has no effect, and the
    // hidden-line and merge handling of the other branch is not applied.
    target = sheet.data_edge_from(origin.row, origin.col, sr, sc);
  } else {
    target.row = edit::clamp_line(std::int64_t{origin.row} + p.dr, core::kLastRow);
    target.col = edit::clamp_line(std::int64_t{origin.col} + p.dc, core::kLastCol);
    // Hidden lines are skipped along the direction of travel only.
    target.row = edit::visible_line(sheet.rows, origin.row, target.row, target.row == origin.row ? 0 : sr, core::kLastRow);
    // A move stopped at the sheet's edge counts as no travel on that axis. Passing a step of 0
    // then keeps visible_line from searching backwards for an origin it has already passed.
    target.col = edit::visible_line(sheet.cols, origin.col, target.col, target.col == origin.col ? 0 : sc, core::kLastCol);
    if (!p.extend) {
      // Leaving a merged cell starts from its far side.
      if (const std::optional<RangeRef> merge = sheet.merged_range_at(origin.row, origin.col)) {
        // With B2:B4 merged and B2 active, one row down starts from row 4 and reaches B5. Counting
        // from B2 would land on B3, inside the same merge, and the selection would never leave it.
        if (p.dr >= 1) {
          target = {edit::clamp_line(std::int64_t{merge->end.row} + p.dr, core::kLastRow), origin.col};
        } else if (p.dc >= 1) {
          target = {origin.row, edit::clamp_line(std::int64_t{merge->end.col} + p.dc, core::kLastCol)};
        }
      }
    }
  }

  if (!p.extend) {
    const std::optional<RangeRef> merge = sheet.merged_range_at(target.row, target.col);
    // Landing anywhere in a merge activates its top-left cell and selects all of it: a move to C3
    // inside B2:D4 makes B2 active.
    if (merge) target = merge->start;
    selection.ranges = {merge ? *merge : RangeRef::single(target)};
    selection.active = target;
    selection.anchor = target;
  } else {
    const RangeRef spanned = RangeRef::from_corners(selection.anchor, target);
    if (selection.ranges.empty()) {
      selection.ranges.push_back(spanned);
    } else {
      // Only the last range is replaced, so the other ranges of a multiple selection survive an
      // extension.
      selection.ranges.back() = spanned;
    }
    model::expand_selection_to_merges(selection.ranges, sheet);
  }
  current.doc->selection = selection;
  return edit::selection_result(selection, true);
}

EngineResult<JsonValue> run_selection_next(Engine& engine, const JsonValue& params) {
  TB_TRY(const edit::NextParams p, read_params<edit::NextParams>(params));
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  Selection& selection = current.doc->selection;
  JsonValue out = JsonValue::object();
  const core::RangeRef bounds = edit::last_range(selection);
  // A single selected cell leaves nowhere to step, so the active cell is reported unchanged.
  if (selection.ranges.size() == 1 && bounds.start == bounds.end) {
    out["active"] = selection.active.to_a1();
    return out;
  }
  const std::int64_t s = p.forward ? 1 : -1;
  // Walks one axis, spilling over into the other at either end of the range.
  const auto step = [&](std::int64_t along, std::int64_t across, std::int64_t lo, std::int64_t hi, std::int64_t alo,
                        std::int64_t ahi) {
    // Take B2:C3 walked by columns. Forward from B3 the row passes 3, returns to 2 and the column
    // advances, giving C2. From C3 the column passes its end as well, so the walk wraps to B2;
    // backwards from B2 it wraps to C3.
    std::int64_t next = along + s;
    if (next > hi) {
      next = lo;
      ++across;
    } else if (next < lo) {
      next = hi;
      --across;
    }
    if (across < alo) across = ahi;
    if (across > ahi) across = alo;
    return std::pair(next, across);
  };
  std::int64_t row = selection.active.row;
  std::int64_t col = selection.active.col;
  if (p.by_row) {
    // The same step serves both directions: walking by row makes the column the running axis, so
    // arguments and results swap places.
    std::tie(col, row) = step(col, row, bounds.start.col, bounds.end.col, bounds.start.row, bounds.end.row);
  } else {
    std::tie(row, col) = step(row, col, bounds.start.row, bounds.end.row, bounds.start.col, bounds.end.col);
  }
  // Ranges and anchor are left alone, so repeated calls keep cycling through the same range.
  selection.active = {edit::clamp_line(row, core::kLastRow), edit::clamp_line(col, core::kLastCol)};
  out["active"] = selection.active.to_a1();
  return out;
}

// The whole rows (or columns) spanned by the last range; the anchor goes to their start.
EngineResult<JsonValue> select_whole_lines(Engine& engine, const JsonValue& params, bool rows) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  Selection& selection = current.doc->selection;
  const core::RangeRef last = edit::last_range(selection);
  // A last range of B3:D5 becomes rows 3 to 5 or columns B to D. Any other ranges are dropped.
  selection.ranges = {rows ? core::RangeRef::whole_rows(last.start.row, last.end.row)
                           : core::RangeRef::whole_columns(last.start.col, last.end.col)};
  selection.anchor = selection.ranges.front().start;
  return edit::selection_result(selection, false);
}

EngineResult<JsonValue> run_selection_current_region(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  return edit::select_current_region(engine);
}

EngineResult<JsonValue> run_select_all(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(const ActiveSheet current, active_sheet(engine));
  Selection& selection = current.doc->selection;
  const core::RangeRef region = current.sheet->current_region(selection.active.row, selection.active.col);
  // The first call selects the region and a second, finding it already selected, takes the whole
  // sheet. An isolated cell has a region of one cell, which would select nothing new, so it goes
  // to the whole sheet at once.
  const bool whole = region.start == region.end || region == edit::last_range(selection);
  const core::RangeRef chosen = whole ? core::RangeRef::whole_sheet() : region;
  selection.ranges = {chosen};
  // The active cell is not moved, so the next call works out the same region and can recognise it
  // as already selected.
  selection.anchor = chosen.start;
  return edit::selection_result(selection, false);
}

}  // namespace

namespace edit {

// The row and column commands share select_whole_lines, with the template argument choosing the
// axis.
std::vector<CommandSpec> selection_rows() {
  return {
      {.id = "selection.set", .label = "Select", .params = R"({range: "A1:B2,D4" | cell, active?: "A1", sheet?})",
       .enabled = enabled_when_workbook_open, .run = run_selection_set, .undoable = false,
       .params_spec = &SetParams::record_spec},
      {.id = "selection.move", .label = "Move Selection",
       .params = "{dr, dc, extend?: bool, jump?: bool (Ctrl+arrow), page?: bool}",
       .enabled = enabled_when_workbook_open, .run = run_selection_move, .undoable = false,
       .params_spec = &MoveParams::record_spec},
      {.id = "selection.next", .label = "Next Cell in Selection",
       .params = "{forward?: true, byRow?: false} (Enter/Tab inside a selection)",
       .enabled = enabled_when_workbook_open, .run = run_selection_next, .undoable = false,
       .params_spec = &NextParams::record_spec},
      {.id = "edit.selectAll", .label = "Select All", .menu = {"Edit"},
       .params = "{} (current region first, then the whole sheet)", .enabled = enabled_when_workbook_open,
       .run = run_select_all, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "selection.currentRegion", .label = "Select Current Region",
       .params = "{}", .enabled = enabled_when_workbook_open, .run = run_selection_current_region,
       .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "selection.row", .label = "Select Entire Row", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<select_whole_lines, true>, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "selection.column", .label = "Select Entire Column", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<select_whole_lines, false>, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
