// edit.clearAll, clearFormats, clearContents, clearComments, clearHyperlinks: one core that
// differs by what it clears, run in one transaction over every given range. Only the used
// part of each range is visited for cells; merges are looked for in the whole range.
#include <algorithm>
#include <string_view>

#include "cmd/edit/edit_commands.hpp"
#include "helpers/cell_target.hpp"
#include "helpers/range_walks.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

// Picks what one run of clear_range takes away. Formats and Contents rewrite each cell, All
// removes it, while Comments and Hyperlinks leave cells alone and erase from the sheet's own
// lists.
enum class ClearKind : std::uint8_t { All, Formats, Contents, Comments, Hyperlinks };

// Adds no field to the target parameters; it exists so that the clear commands have a record spec
// under their own name.
struct ClearParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec() {
    using P = ClearParams;
    return describe_params<P>("ClearParams", target_params<P>());
  }
};

// A checkbox is known by its style's number format alone, so an empty cell with that format counts
// too.
bool is_checkbox(const model::Workbook& workbook, const model::Cell& cell) {
  return workbook.styles.get(cell.style).number_format() == "checkbox";
}

bool any_checked_checkbox(const model::Workbook& workbook, const model::Sheet& sheet,
                          const std::vector<core::RangeRef>& ranges) {
  for (const core::RangeRef& range : ranges) {
    const std::optional<core::RangeRef> area = cleared_area(sheet, range);
    if (!area) continue;
    for (const model::CellEntry& e : sheet.cells.iter_range(*area)) {
      if (e.cell.value.as_bool() && is_checkbox(workbook, e.cell)) return true;
    }
  }
  return false;
}

// Takes away the merges lying wholly inside the range, though the cells under them past the
// top-left one hold nothing (a merged title), and hands the formulas a removed merge may
// have kept from spilling (those above and left of it showing #SPILL!) to the calculation.
void unmerge_inside(Txn& txn, std::size_t sheet_index, core::RangeRef range) {
  // Collected before the merges are dropped, since the scan below needs their corners. With none
  // inside, the sheet is never made mutable.
  const std::vector<core::RangeRef> gone = collect_ranges_inside_rect(txn.workbook.sheets[sheet_index]->merges, range);
  if (gone.empty()) return;
  model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
  (void)retain_ranges_not_inside(sheet.merges, range);
  // A spill runs down and right, so a formula blocked by a merge lies no further down or right
  // than that merge's end. Removing B2:C3 and E1:E5 gives row 4, column 4 (zero-based), so A1:E5
  // is scanned.
  core::CellRef far{0, 0};
  for (const core::RangeRef& merge : gone) {
    far.row = std::max(far.row, merge.end.row);
    far.col = std::max(far.col, merge.end.col);
  }
  for (const model::CellEntry& e : sheet.cells.iter_range({{0, 0}, far})) {
    if (e.cell.formula && e.cell.value.is_error() && e.cell.value.as_error() == core::CellError::Spill) {
      txn.changed.push_back({sheet_index, e.row, e.col});
    }
  }
}

EngineResult<JsonValue> clear_range(Engine& engine, const JsonValue& params, ClearKind kind) {
  TB_TRY(const ClearParams p, read_params<ClearParams>(params));
  TB_TRY(const TargetPlace place, resolve_target(engine, p));
  TB_TRY(const Document* doc, engine.active_document());
  // Settled once for all ranges, before anything is written. With A1 checked and C1 unchecked, the
  // first clear leaves both as unchecked boxes and the second removes both; a decision made per
  // range would already remove C1 the first time.
  bool checked = false;
  if (kind == ClearKind::Contents && place.sheet < doc->workbook->sheets.size()) {
    checked = any_checked_checkbox(*doc->workbook, *doc->workbook->sheets[place.sheet], place.ranges);
  }

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // The test above only skips the checkbox scan for a bad index; this one makes the command fail
    // before the sheet is indexed.
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    for (const core::RangeRef& range : place.ranges) {
      // Must come before the area test: a range without a used part is skipped there, yet may
      // still hold merges.
      if (kind == ClearKind::All || kind == ClearKind::Formats) unmerge_inside(txn, place.sheet, range.normalized());
      const std::optional<core::RangeRef> area = cleared_area(*txn.workbook.sheets[place.sheet], range);
      if (!area) continue;
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[place.sheet]);
      // A list taken up front, because the loop removes and replaces cells in the store it was
      // read from.
      const std::vector<model::CellEntry> cells = collect_cells_to_clear(sheet, *area);
      for (const model::CellEntry& e : cells) {
        txn.changed.push_back({place.sheet, e.row, e.col});
        switch (kind) {
          case ClearKind::All:
            sheet.remove_cell(e.row, e.col);
            break;
          case ClearKind::Formats: {
            model::Cell cell = e.cell;
            // Value and formula stay; only the style index goes back to 0.
            cell.style = 0;
            cell.rich = nullptr;  // the runs' fonts are formats too
            sheet.cells.set(e.row, e.col, std::move(cell));
            break;
          }
          case ClearKind::Contents: {
            model::Cell cell = e.cell;
            cell.formula = nullptr;
            if (is_checkbox(txn.workbook, cell)) {
              // Checked boxes are first unchecked; only a clear of unchecked boxes removes them.
              if (checked) {
                // False is still a value, so the box stays in place, and the next clear finds it
                // unchecked.
                cell.value = core::Value::boolean(false);
              } else {
                cell.value = core::Value();
                // The format is what makes the cell a checkbox, so emptying the value is not
                // enough and the style index is replaced as well.
                cell.style = restyle_cleared_cells(txn.workbook.styles, cell.style);
              }
            } else {
              cell.value = core::Value();
            }
            sheet.set_cell(e.row, e.col, std::move(cell));
            break;
          }
          case ClearKind::Comments:
          case ClearKind::Hyperlinks:
            break;
        }
      }
      // Works on the area, not on the collected cells, so a comment at a position without a stored
      // cell goes too.
      if (kind == ClearKind::All || kind == ClearKind::Comments) erase_entries_inside(sheet.comments, *area);
      if (kind == ClearKind::All || kind == ClearKind::Hyperlinks) erase_entries_inside(sheet.hyperlinks, *area);
    }
    return JsonValue();
  }));
  return JsonValue();
}

}  // namespace

namespace edit {

// The rows differ in id, label and the kind bound into clear_range; a new kind needs a row here
// and a case in its switch.
std::vector<CommandSpec> clear_rows() {
  const std::vector<std::string_view> clear = {"Home", "Editing", "Clear"};
  return {
      {.id = "edit.clearAll", .label = "Clear All", .menu = clear, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<clear_range, ClearKind::All>,
       .params_spec = &ClearParams::record_spec},
      {.id = "edit.clearFormats", .label = "Clear Formats", .menu = clear, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<clear_range, ClearKind::Formats>,
       .params_spec = &ClearParams::record_spec},
      {.id = "edit.clearContents", .label = "Clear Contents", .menu = clear,
       .params = "{range?}", .enabled = enabled_when_workbook_open, .run = with<clear_range, ClearKind::Contents>,
       .params_spec = &ClearParams::record_spec},
      {.id = "edit.clearComments", .label = "Clear Comments and Notes", .menu = clear, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<clear_range, ClearKind::Comments>,
       .params_spec = &ClearParams::record_spec},
      {.id = "edit.clearHyperlinks", .label = "Clear Hyperlinks", .menu = clear, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<clear_range, ClearKind::Hyperlinks>,
       .params_spec = &ClearParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
