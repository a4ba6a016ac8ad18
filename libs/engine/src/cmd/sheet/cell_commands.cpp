// Inserting and deleting blocks of cells, the cells beside them moving to make room or to
// close the gap; and Insert Copied Cells and Insert Cut Cells, where room is made at the
// target by the row, column or cell insert, the clipboard is pasted there, and cut whole
// lines are deleted at their old place. The inner commands run as parts of this one
// command: one undo step, one entry in the action log.
#include <string>

#include "helpers/line_support.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "helpers/sheet_shift.hpp"
#include "helpers/cell_target.hpp"
#include "helpers/clipboard_state.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::sheet {
namespace {

// The row or column insert or delete of the line commands, as a step of this one.
EngineResult<JsonValue> run_line_command(Engine& engine, bool insert, bool columns, const JsonValue& params) {
  const std::string_view id = insert ? (columns ? "home.insertColumns" : "home.insertRows")
                                     : (columns ? "home.deleteColumns" : "home.deleteRows");
  return command_spec_by_id(id)->run(engine, params);
}

struct CellShiftParams : CellTarget {
  std::optional<std::string> shift;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CellShiftParams;
    return describe_params<P>("CellShiftParams", target_params<P>(), {param<&P::shift>("shift")});
  }
};

enum class Shift { Vertical, Horizontal, Rows, Columns };

Shift read_shift(const std::optional<std::string>& text, bool insert) {
  if (!text) return Shift::Vertical;
  if (*text == (insert ? "right" : "left")) return Shift::Horizontal;
  if (*text == "row" || *text == "entireRow") return Shift::Rows;
  if (*text == "column" || *text == "entireColumn") return Shift::Columns;
  return Shift::Vertical;
}

// A table the shift would cut through refuses it.
bool table_in_the_way(const model::Sheet& sheet, core::RangeRef block, bool horizontal, bool deleting_up) {
  const std::uint32_t r0 = block.start.row, r1 = block.end.row, c0 = block.start.col, c1 = block.end.col;
  for (const model::Table& table : sheet.tables) {
    const std::uint32_t t0 = table.range.start.row, t1 = table.range.end.row;
    const std::uint32_t u0 = table.range.start.col, u1 = table.range.end.col;
    if (horizontal) {
      if (t1 >= r0 && t0 <= r1 && u1 >= c0 && !(r0 <= t0 && t1 <= r1)) return true;
      continue;
    }
    const bool affected = u0 <= c1 && u1 >= c0 && t1 >= r0;
    if (!affected) continue;
    if (!(c0 <= u0 && u1 <= c1)) return true;
    if (deleting_up && r0 <= t0 && t0 <= r1 && table.header_row && r1 < t1) return true;
  }
  return false;
}

EngineResult<JsonValue> shift_cells(Engine& engine, const JsonValue& params, bool insert) {
  TB_TRY(const CellShiftParams p, read_params<CellShiftParams>(params));
  TB_TRY(const TargetPlace place, resolve_target(engine, p));
  const core::RangeRef block = place.ranges.empty() ? core::RangeRef::single({}) : place.ranges.front();
  const Shift shift = read_shift(p.shift, insert);
  if (shift == Shift::Rows || shift == Shift::Columns) {
    const bool columns = shift == Shift::Columns;
    const std::uint32_t first = columns ? block.start.col : block.start.row;
    const std::uint32_t last = columns ? block.end.col : block.end.row;
    const JsonValue line_params{{std::string(axis_key(columns)), lines_a1(columns, first, last)},
                                {"sheet", place.sheet}};
    return run_line_command(engine, insert, columns, line_params);
  }
  const bool horizontal = shift == Shift::Horizontal;
  TB_TRY(Document * doc, engine.active_document());
  if (table_in_the_way(*doc->workbook->sheets[place.sheet], block, horizontal, !insert && !horizontal)) {
    return std::unexpected(
        failed_error_from_str("This operation isn't allowed: it would shift cells in a table on your worksheet."));
  }
  const std::uint32_t h = block.end.row - block.start.row + 1;
  const std::uint32_t w = block.end.col - block.start.col + 1;
  const auto [r0, c0] = block.start;
  const auto [r1, c1] = block.end;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[place.sheet]);
    ShiftOp op{ShiftOp::InsertCells{r0, c0, r1, c1, horizontal}};
    if (insert) {
      if (horizontal) {
        sheet.cells.shift_cols_in_rows(r0, r1, c0, w);
      } else {
        sheet.cells.shift_rows_in_cols(c0, c1, r0, h);
      }
    } else {
      (void)sheet.remove_range(block);
      if (horizontal) {
        if (c1 < core::kLastCol) sheet.cells.shift_cols_in_rows(r0, r1, c1 + 1, -std::int64_t{w});
      } else {
        if (r1 < core::kLastRow) sheet.cells.shift_rows_in_cols(c0, c1, r1 + 1, -std::int64_t{h});
      }
      op.edit = ShiftOp::DeleteCells{r0, c0, r1, c1, horizontal};
    }
    shift_sheet_records_for_cells(sheet, op);
    const std::string name = sheet.name;
    (void)rewrite_workbook_references(txn.workbook, name, op);
    txn.structural = true;
    // The cells from the block to the sheet's edge, along the shift.
    txn.grid_change = GridChange{};
    txn.grid_change->moved.push_back({place.sheet, horizontal ? core::RangeRef{{r0, c0}, {r1, core::kLastCol}}
                                                        : core::RangeRef{{r0, c0}, {core::kLastRow, c1}}});
    return JsonValue();
  }));
  drop_clipboard_of_active_document(engine);
  return result;
}

// ---- Insert Copied Cells and Insert Cut Cells ------------------------------------------------

struct InsertCopiedParams {
  AnyParam at;
  std::optional<std::string> shift;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertCopiedParams;
    static const jsonbook::RecordTable table(
        "InsertCopiedParams", {param<&P::at>("at"), param<&P::shift>("shift"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

std::uint32_t capped(std::uint64_t x, std::uint32_t last) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(x, last)); }

// Moves both of a clipboard's ranges along one axis.
void move_clip(Clipboard& clip, bool columns, std::uint32_t by) {
  auto move = [&](core::RangeRef& r) {
    const std::uint32_t last = columns ? core::kLastCol : core::kLastRow;
    if (columns) {
      r.start.col = capped(std::uint64_t{r.start.col} + by, last);
      r.end.col = capped(std::uint64_t{r.end.col} + by, last);
    } else {
      r.start.row = capped(std::uint64_t{r.start.row} + by, last);
      r.end.row = capped(std::uint64_t{r.end.row} + by, last);
    }
  };
  move(clip.block);
  move(clip.selection);
  for (core::RangeRef& area : clip.areas) move(area);
}

struct Plan {
  std::size_t sheet = 0;
  core::CellRef at;
  bool right = false;
  bool move = false;
  bool rows = false;
  bool cols = false;
  std::size_t source_sheet = 0;
};

EngineResult<JsonValue> run_steps(Engine& engine, const Plan& plan, Clipboard clip) {
  const core::RangeRef area = clip.selection;
  const core::RangeRef block = clip.block;
  const std::uint32_t H = area.end.row - area.start.row + 1;
  const std::uint32_t W = area.end.col - area.start.col + 1;
  core::CellRef paste_cell = plan.at;
  core::RangeRef pasted;
  std::uint32_t inserted = 0;
  if (plan.rows) {
    const std::uint32_t last = capped(std::uint64_t{plan.at.row} + H - 1, core::kLastRow);
    TB_TRY(auto made, run_line_command(engine, /*insert=*/true, /*columns=*/false,
                                       JsonValue{{"rows", lines_a1(false, plan.at.row, last)}, {"sheet", plan.sheet}}));
    (void)made;
    inserted = H;
    paste_cell = {plan.at.row + (block.start.row > area.start.row ? block.start.row - area.start.row : 0),
                  block.start.col};
    pasted = core::RangeRef::whole_rows(plan.at.row, last);
  } else if (plan.cols) {
    const std::uint32_t last = capped(std::uint64_t{plan.at.col} + W - 1, core::kLastCol);
    TB_TRY(auto made, run_line_command(engine, /*insert=*/true, /*columns=*/true,
                                       JsonValue{{"cols", lines_a1(true, plan.at.col, last)}, {"sheet", plan.sheet}}));
    (void)made;
    inserted = W;
    paste_cell = {block.start.row,
                  plan.at.col + (block.start.col > area.start.col ? block.start.col - area.start.col : 0)};
    pasted = core::RangeRef::whole_columns(plan.at.col, last);
  } else {
    const std::uint32_t h = block.end.row - block.start.row + 1;
    const std::uint32_t w = block.end.col - block.start.col + 1;
    if (std::uint64_t{plan.at.row} + h - 1 > core::kLastRow || std::uint64_t{plan.at.col} + w - 1 > core::kLastCol) {
      return std::unexpected(failed_error_from_str("The copied cells don't fit on the sheet at this position."));
    }
    pasted = {plan.at, {plan.at.row + h - 1, plan.at.col + w - 1}};
    TB_TRY(auto made, shift_cells(engine, JsonValue{{"range", pasted.to_a1()},
                                                    {"shift", plan.right ? "right" : "down"},
                                                    {"sheet", plan.sheet}},
                                  /*insert=*/true));
    (void)made;
  }
  // The insert emptied the clipboard; the paste needs it back, pointing at the cut lines'
  // new place when the insert moved them.
  if (plan.move) {
    TB_TRY(const Document* doc, engine.active_document());
    clip.source = doc->workbook;
    clip.sheet = plan.source_sheet;
    const std::uint32_t cut_first = plan.rows ? area.start.row : area.start.col;
    const std::uint32_t target = plan.rows ? plan.at.row : plan.at.col;
    if (plan.source_sheet == plan.sheet && cut_first >= target) move_clip(clip, plan.cols, inserted);
  }
  const core::RangeRef cut_lines = clip.selection;
  engine.clipboard = std::move(clip);
  TB_TRY(JsonValue result, command_spec_by_id("edit.pasteSpecial")
                               ->run(engine, JsonValue{{"what", "all"}, {"at", paste_cell.to_a1()}, {"sheet", plan.sheet}}));
  if (plan.move) {
    const std::uint32_t first = plan.rows ? cut_lines.start.row : cut_lines.start.col;
    const std::uint32_t last = plan.rows ? cut_lines.end.row : cut_lines.end.col;
    const JsonValue params{{std::string(axis_key(plan.cols)), lines_a1(plan.cols, first, last)},
                           {"sheet", plan.source_sheet}};
    TB_TRY(auto gone, run_line_command(engine, /*insert=*/false, plan.cols, params));
    (void)gone;
    const std::uint32_t pasted_first = plan.rows ? pasted.start.row : pasted.start.col;
    if (plan.source_sheet == plan.sheet && last < pasted_first) {
      const std::uint32_t count = last - first + 1;
      if (plan.rows) {
        pasted.start.row -= count;
        pasted.end.row -= count;
      } else {
        pasted.start.col -= count;
        pasted.end.col -= count;
      }
    }
  }
  TB_TRY(Document * doc, engine.active_document());
  doc->selection = Selection{{pasted}, pasted.start, pasted.start};
  drop_clipboard_of_active_document(engine);
  return result;
}

EngineResult<JsonValue> insert_copied_cells(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertCopiedParams p, read_params<InsertCopiedParams>(params));
  if (!engine.clipboard) return std::unexpected(failed_error_from_str("Nothing to paste."));
  Plan plan;
  TB_TRY(plan.sheet, resolve_sheet(engine, p.sheet, reference_text(std::nullopt, p.at)));
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", plan.sheet));
  TB_TRY(Document * doc, engine.active_document());
  if (at) {
    plan.at = *at;
  } else {
    plan.at = doc->selection.ranges.empty() ? doc->selection.active : doc->selection.ranges.back().start;
  }
  if (p.shift && *p.shift != "down" && *p.shift != "right") {
    return std::unexpected(EngineError::invalid_params_here("unknown `shift`: " + *p.shift + " (down or right)"));
  }
  plan.right = p.shift == "right";
  const Clipboard& clip = *engine.clipboard;
  plan.rows = clip.selection.spans_all_columns();
  plan.cols = clip.selection.spans_all_rows();
  if (plan.rows && plan.cols) {
    return std::unexpected(failed_error_from_str("The copy area is the whole sheet; there is no room to insert it."));
  }
  plan.move = clip.cut && clip.document == doc->id;
  if (plan.move) {
    if (!plan.rows && !plan.cols) {
      return std::unexpected(failed_error_from_str(
          "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste."));
    }
    const std::optional<std::size_t> source_index = copied_sheet_now(clip, *doc->workbook);
    if (!source_index) return std::unexpected(failed_error_from_str("The copied sheet no longer exists."));
    plan.source_sheet = *source_index;
    if (plan.source_sheet == plan.sheet) {
      const std::uint32_t first = plan.rows ? clip.selection.start.row : clip.selection.start.col;
      const std::uint32_t last = plan.rows ? clip.selection.end.row : clip.selection.end.col;
      const std::uint32_t target = plan.rows ? plan.at.row : plan.at.col;
      if (first < target && target <= last) {
        return std::unexpected(failed_error_from_str("The cut rows or columns can't be inserted inside themselves."));
      }
    }
  }
  // A failing step leaves the clipboard as it was; the engine gives back the workbook and
  // the selection.
  const Clipboard kept = clip;
  EngineResult<JsonValue> result = run_steps(engine, plan, kept);
  if (!result) engine.clipboard = kept;
  return result;
}

}  // namespace

std::vector<CommandSpec> cell_rows() {
  const std::vector<std::string_view> insert = {"Home", "Cells", "Insert"};
  const std::vector<std::string_view> remove = {"Home", "Cells", "Delete"};
  return {
      {.id = "home.insertCells", .label = "Insert Cells…", .menu = insert, .params = "{range?, shift: right|down|row|column}",
       .enabled = enabled_when_workbook_open, .run = with<shift_cells, /*insert=*/true>,
       .params_spec = &CellShiftParams::record_spec},
      {.id = "home.insertCopiedCells", .label = "Insert Copied Cells", .menu = insert,
       .params = "{at?: \"B3\", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes them "
                 "there. Whole copied rows or columns insert whole rows or columns; other blocks shift the cells at "
                 "`at` down (default) or right. A cut of whole rows or columns moves them (Insert Cut Cells)",
       .enabled = enabled_when_clipboard, .run = insert_copied_cells, .params_spec = &InsertCopiedParams::record_spec},
      {.id = "home.deleteCells", .label = "Delete Cells…", .menu = remove, .params = "{range?, shift: left|up|row|column}",
       .enabled = enabled_when_workbook_open, .run = with<shift_cells, /*insert=*/false>,
       .params_spec = &CellShiftParams::record_spec},
  };
}

}  // namespace tabulon::engine::sheet
