// edit.copy and edit.cut: the copy text (and on request an HTML table) for the system
// clipboard, and the clipboard record the paste commands read. Neither changes a workbook;
// a cut only marks the record, and the cells move when it is pasted.
#include <algorithm>
#include <utility>

#include "cmd/edit/clipboard_ops.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "helpers/cell_target.hpp"
#include "helpers/html_export.hpp"
#include "helpers/range_walks.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

// The fields that name the target come from the CellTarget base, and `target_params` lists them in
// the spec ahead of `html`. Both commands read this one record, so copy and cut resolve their
// target in the same way.
struct CopyParams : CellTarget {
  bool html = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CopyParams;
    return describe_params<P>("CopyParams", target_params<P>(), {param<&P::html>("html")});
  }
};

// The smallest range holding the used range (if any) and the cell.
core::RangeRef box_with(const model::Sheet& sheet, core::CellRef cell) {
  const std::optional<core::RangeRef> used = sheet.used_range();
  // A sheet with no used range still gives a box of one cell, so callers have a range to clip
  // against and need no empty case of their own.
  if (!used) return core::RangeRef::single(cell);
  return {{std::min(used->start.row, cell.row), std::min(used->start.col, cell.col)},
          {std::max(used->end.row, cell.row), std::max(used->end.col, cell.col)}};
}

// Both ends must agree, not just overlap: B2:B4 and D2:E4 share rows, B2:B4 and D2:D5 do not. A
// combined block is a full rectangle only when this holds for its areas.
bool same_rows(core::RangeRef a, core::RangeRef b) { return a.start.row == b.start.row && a.end.row == b.end.row; }
bool same_cols(core::RangeRef a, core::RangeRef b) { return a.start.col == b.start.col && a.end.col == b.end.col; }
bool share_cell(core::RangeRef a, core::RangeRef b) { return core::RangeRef::intersect(a, b).has_value(); }

// Both commands run through here. The record is built in a local variable and reaches the engine
// only at the end, so an error on the way leaves the previous clipboard record in place.
EngineResult<JsonValue> copy_or_cut(Engine& engine, const JsonValue& params, bool cut) {
  TB_TRY(const CopyParams p, read_params<CopyParams>(params));
  TB_TRY(TargetPlace place, resolve_target(engine, p));
  // The later steps compare and clip start and end directly, so each range gets its corners in
  // order first.
  for (core::RangeRef& r : place.ranges) r = r.normalized();
  // A cut of two or more ranges is refused before anything is read; only a copy can go on to the
  // combined block.
  if (cut && place.ranges.size() >= 2) return std::unexpected(multiple_selections_error());
  TB_TRY(const Document* doc, engine.active_document());
  if (place.sheet >= doc->workbook->sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  const model::Sheet& sheet = *doc->workbook->sheets[place.sheet];

  Clipboard record;
  record.sheet = place.sheet;
  // The selection is kept as it was asked for, while `block` below holds the narrowed cells. With
  // no range in the target, A1 stands in.
  record.selection = place.ranges.empty() ? core::RangeRef::single({0, 0}) : place.ranges.front();
  record.document = doc->id;
  record.cut = cut;
  if (place.ranges.size() <= 1) {
    // One range needs no workbook of its own: the record holds the document's workbook pointer,
    // and the block keeps its real position in it.
    record.source = doc->workbook;
    record.block = narrow_to_used_range(sheet, record.selection);
  } else {
    // Areas are narrowed before they are combined, so whole columns or whole rows come down to the
    // stored extent and are then compared by those smaller bounds.
    for (const core::RangeRef& r : place.ranges) record.areas.push_back(narrow_area(sheet, r));
    std::optional<CombinedBlock> combined = build_combined_block(*doc->workbook, place.sheet, record.areas);
    // Areas that overlap or do not line up cannot form one rectangle; the caller gets the same
    // message as for a cut of several ranges.
    if (!combined) return std::unexpected(multiple_selections_error());
    record.source = WorkbookPtr(std::move(combined->workbook));
    record.block = combined->block;
  }
  // Text, range and HTML are all taken from `record.source` and `record.block`, so from here on a
  // combined copy needs no separate path.
  record.text = display::range_text_tsv(*record.source, place.sheet, record.block);

  JsonValue result = JsonValue::object();
  result["range"] = record.block.to_a1();
  result["text"] = record.text;
  if (p.html) {
    // The exporter gets the size of the plain text and may return nothing. The `html` key is then
    // left out, and the copy still succeeds with its text.
    if (std::optional<std::string> html =
            html_range_table(*record.source, place.sheet, record.block, record.text.size())) {
      result["html"] = std::move(*html);
    }
  }
  // A block too large for the text keeps its top-left corner; the caller hears of the cut.
  bool capped = false;
  (void)display::copy_text_extent(*record.source->sheets[place.sheet], record.block, &capped);
  if (capped) result["truncated"] = true;
  // This comes last because the move empties `record`; the result has its own copy of the text,
  // and the extent check above still needed the source.
  engine.clipboard = std::move(record);
  return result;
}

}  // namespace

EngineError multiple_selections_error() {
  return failed_error_from_str("This action won't work on multiple selections.");
}

// Only ranges spanning all rows or all columns are clipped; others return as given, even beyond
// the stored cells. The box includes the range's start, so the end never falls before it. With
// A1:D20 used, columns B:C become B1:C20; on an empty sheet they become B1 alone.
core::RangeRef narrow_to_used_range(const model::Sheet& sheet, core::RangeRef range) {
  if (!range.spans_all_rows() && !range.spans_all_columns()) return range;
  const core::RangeRef box = box_with(sheet, range.start);
  return {range.start, {std::min(range.end.row, box.end.row), std::min(range.end.col, box.end.col)}};
}

// Clips one area of a multiple selection. With A1:D5 used, whole rows 3 and 7 become A3:D3 and
// A7:D7: row 7 lies below the used range, but the box is stretched to reach it. Both keep columns
// A to D, so they can still be stacked.
core::RangeRef narrow_area(const model::Sheet& sheet, core::RangeRef range) {
  std::uint32_t c0 = 0;
  if (range.spans_all_rows()) {
    c0 = range.start.col;
  } else if (!range.spans_all_columns()) {
    return range;
  }
  // The cell put into the box is the area's own start for whole columns, and column A of its first
  // row for whole rows.
  const core::RangeRef box = box_with(sheet, {range.start.row, c0});
  const core::RangeRef out{{range.start.row, std::max(range.start.col, box.start.col)},
                           {std::min(range.end.row, box.end.row), std::min(range.end.col, box.end.col)}};
  if (out.start.row > out.end.row || out.start.col > out.end.col) return range;
  return out;
}

// Joins the areas into one rectangle inside a copy of the workbook, starting at the first area's
// corner, and closes the gaps between them. B2:B4 with D2:E4 gives B2:D4: column B stays and D:E
// move one column left. It returns nothing for an empty list, a bad sheet index, areas that do not
// line up, or areas that overlap.
std::optional<CombinedBlock> build_combined_block(const model::Workbook& workbook, std::size_t sheet_index,
                                                  const std::vector<core::RangeRef>& areas) {
  if (areas.empty() || sheet_index >= workbook.sheets.size()) return std::nullopt;
  const core::RangeRef first = areas.front();
  // Equal rows put the areas side by side; otherwise equal columns stack them. A single area, or
  // identical ones, passes the first test and counts as side by side.
  bool side_by_side = std::ranges::all_of(areas, [&](const core::RangeRef& a) { return same_rows(a, first); });
  if (!side_by_side && !std::ranges::all_of(areas, [&](const core::RangeRef& a) { return same_cols(a, first); })) {
    return std::nullopt;
  }
  // The block follows the order on the sheet, not the order in which the areas were selected.
  std::vector<core::RangeRef> sorted = areas;
  std::ranges::stable_sort(sorted, [&](const core::RangeRef& a, const core::RangeRef& b) {
    return side_by_side ? a.start.col < b.start.col : a.start.row < b.start.row;
  });
  // Neighbours are enough to compare: the areas agree on one axis and are sorted on the other, so
  // if each one starts after the one before it ends, no two of them can meet.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (share_cell(sorted[i - 1], sorted[i])) return std::nullopt;
  }
  std::uint64_t height = sorted.front().row_count();
  std::uint64_t width = sorted.front().col_count();
  if (side_by_side) {
    width = 0;
    for (const core::RangeRef& a : sorted) width += a.col_count();
  } else {
    height = 0;
    for (const core::RangeRef& a : sorted) height += a.row_count();
  }
  const core::CellRef top = sorted.front().start;
  // The areas are disjoint and the block starts at the first of them, so closing the gaps cannot
  // push its end past the last area's end, and the casts lose nothing.
  const core::RangeRef block{top, {static_cast<std::uint32_t>(top.row + height - 1),
                                   static_cast<std::uint32_t>(top.col + width - 1)}};

  // All writes go to this copy. `src` keeps pointing into the untouched workbook, which matters
  // because the block may cover cells of a later area that are cleared before that area is read.
  model::Workbook out = workbook;
  const model::Sheet& src = *workbook.sheets[sheet_index];
  model::Sheet& dst = model::sheet_make_mut(out.sheets[sheet_index]);
  // Clear the block.
  dst.remove_range(block);
  std::erase_if(dst.spilled_values, [&](const auto& kv) { return block.contains(kv.first); });
  std::erase_if(dst.spill_areas, [&](const auto& kv) { return block.contains(kv.first); });
  erase_entries_inside(dst.comments, block);
  // A merge that only touches the block goes too, since its other part would lie outside the
  // rebuilt cells. Merges lying within an area are added again below.
  std::erase_if(dst.merges, [&](const core::RangeRef& m) { return share_cell(m, block); });
  // Only the axis along which areas move needs its line records rebuilt: columns when side by
  // side, rows when stacked. On the other axis the areas keep their positions.
  model::LineMap& lines = side_by_side ? dst.cols : dst.rows;
  const std::uint32_t lo = side_by_side ? block.start.col : block.start.row;
  const std::uint32_t hi = side_by_side ? block.end.col : block.end.row;
  lines.erase(lines.lower_bound(lo), lines.upper_bound(hi));

  std::uint32_t running = side_by_side ? block.start.col : block.start.row;
  for (const core::RangeRef& area : sorted) {
    // The shift is signed because areas move towards the start of the sheet. In the B2:B4 and
    // D2:E4 example `running` is 2 at the second area, whose start column is 3, so `dc` is -1.
    const std::int64_t dr = side_by_side ? 0 : std::int64_t{running} - area.start.row;
    const std::int64_t dc = side_by_side ? std::int64_t{running} - area.start.col : 0;
    auto shifted = [&](core::CellRef c) { return c.offset(dr, dc); };
    std::vector<std::pair<core::CellRef, model::Cell>> cells;
    for (const model::CellEntry& e : src.cells.iter_range(area)) {
      // The cell takes its value with a null formula, so a formula in a combined copy travels as
      // its result. Style and rich text go with it.
      cells.emplace_back(core::CellRef{e.row, e.col}, model::Cell{src.value_at(e.row, e.col), nullptr, e.cell.style, e.cell.rich});
    }
    for (auto it = src.spilled_values.lower_bound(area.start); it != src.spilled_values.end() &&
                                                                 it->first.row <= area.end.row; ++it) {
      // The walk runs in row order and also meets columns outside the area, hence the `contains`
      // test. Positions with a stored cell were collected above and are not added twice.
      if (area.contains(it->first) && !src.cells.holds(it->first.row, it->first.col)) {
        cells.emplace_back(it->first, model::Cell{it->second, nullptr, 0});
      }
    }
    for (auto& [at, cell] : cells) {
      if (std::optional<core::CellRef> to = shifted(at)) dst.cells.set(to->row, to->col, std::move(cell));
    }
    for (const auto& [at, picture] : collect_cell_entries_in_rect(src.cell_pictures, area)) {
      if (std::optional<core::CellRef> to = shifted(at)) dst.cell_pictures[*to] = picture;
    }
    for (const auto& [at, comment] : collect_cell_entries_in_rect(src.comments, area)) {
      if (std::optional<core::CellRef> to = shifted(at)) dst.comments[*to] = comment;
    }
    for (const core::RangeRef& m : collect_ranges_inside_rect(src.merges, area)) {
      // Both corners must land on the sheet, or the merge is dropped.
      std::optional<core::CellRef> a = shifted(m.start);
      std::optional<core::CellRef> b = shifted(m.end);
      if (a && b) dst.merges.push_back({*a, *b});
    }
    const model::LineMap& src_lines = side_by_side ? src.cols : src.rows;
    const std::uint32_t from = side_by_side ? area.start.col : area.start.row;
    const std::uint32_t to = side_by_side ? area.end.col : area.end.row;
    for (auto it = src_lines.lower_bound(from); it != src_lines.end() && it->first <= to; ++it) {
      // Line records move with their cells, so a moved column or row keeps its own record rather
      // than the one of the place it lands on.
      lines[static_cast<std::uint32_t>(it->first + (side_by_side ? dc : dr))] = it->second;
    }
    // The next area starts right after this one, which is what closes the gap.
    running += static_cast<std::uint32_t>(side_by_side ? area.col_count() : area.row_count());
  }
  return CombinedBlock{std::move(out), block};
}

namespace edit {

// Both rows share one handler, with the template argument choosing copy or cut. They are marked
// not undoable, as they write the clipboard record and no cells.
std::vector<CommandSpec> copy_cut_rows() {
  const std::vector<std::string_view> clipboard = {"Home", "Clipboard"};
  constexpr std::string_view kHint =
      "{range?, html?: bool} → {range, text, html?} (html: a styled HTML table, only when requested and small "
      "enough)";
  return {
      {.id = "edit.copy", .label = "Copy", .menu = clipboard, .params = kHint,
       .enabled = enabled_when_workbook_open, .run = with<copy_or_cut, false>, .undoable = false,
       .params_spec = &CopyParams::record_spec},
      {.id = "edit.cut", .label = "Cut", .menu = clipboard, .params = kHint,
       .enabled = enabled_when_workbook_open, .run = with<copy_or_cut, true>, .undoable = false,
       .params_spec = &CopyParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
