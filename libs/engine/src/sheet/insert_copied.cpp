// Insert Copied Cells and Insert Cut Cells: room is made at the target by the row, column
// or cell insert, the clipboard is pasted there, and cut whole lines are deleted at their
// old place. The inner commands run as parts of this one command: one undo step, one entry
// in the action log.
#include <string>

#include "helpers/clipboard_state.hpp"
#include "sheet/line_support.hpp"
#include "sheet/sheet_commands.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::sheet {
namespace {

// `at` is where room is made and may be left out, in which case the selection decides. `shift`
// matters only for a block of cells, though its text is checked in every case.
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

// Callers add in 64 bits before this limit applies, so a sum beyond 32 bits is cut to the last
// line instead of wrapping to a small number.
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
  // The block, the selection and the separate areas describe the same copied cells, so they have
  // to move by the same amount.
  move(clip.block);
  move(clip.selection);
  for (core::RangeRef& area : clip.areas) move(area);
}

// `rows` and `cols` are not both true, since `insert_copied_cells` refuses that; both false means
// a block of cells. `move` comes with one of the two, and `source_sheet` has a meaning only with
// `move`.
struct Plan {
  std::size_t sheet = 0;
  core::CellRef at;
  bool right = false;
  bool move = false;
  bool rows = false;
  bool cols = false;
  std::size_t source_sheet = 0;
};

// `clip` is taken by value because it is shifted and then moved into the engine, while the caller
// keeps its own copy for restoring after a failure.
EngineResult<JsonValue> run_steps(Engine& engine, const Plan& plan, Clipboard clip) {
  const core::RangeRef area = clip.selection;
  const core::RangeRef block = clip.block;
  // The number of lines to insert comes from the selection, which may be larger than the block
  // that is pasted.
  const std::uint32_t H = area.end.row - area.start.row + 1;
  const std::uint32_t W = area.end.col - area.start.col + 1;
  core::CellRef paste_cell = plan.at;
  core::RangeRef pasted;
  std::uint32_t inserted = 0;
  if (plan.rows) {
    const std::uint32_t last = capped(std::uint64_t{plan.at.row} + H - 1, core::kLastRow);
    TB_TRY(auto made, insert_rows(engine, JsonValue{{"rows", lines_a1(false, plan.at.row, last)}, {"sheet", plan.sheet}}));
    (void)made;
    inserted = H;
    // The block may begin below the top of the selection. With rows 3 to 8 selected and the block
    // starting at row 5, the paste goes two rows below the target. The column stays that of the
    // source, since whole rows are inserted.
    paste_cell = {plan.at.row + (block.start.row > area.start.row ? block.start.row - area.start.row : 0),
                  block.start.col};
    pasted = core::RangeRef::whole_rows(plan.at.row, last);
  } else if (plan.cols) {
    const std::uint32_t last = capped(std::uint64_t{plan.at.col} + W - 1, core::kLastCol);
    TB_TRY(auto made, insert_columns(engine, JsonValue{{"cols", lines_a1(true, plan.at.col, last)}, {"sheet", plan.sheet}}));
    (void)made;
    inserted = W;
    paste_cell = {block.start.row,
                  plan.at.col + (block.start.col > area.start.col ? block.start.col - area.start.col : 0)};
    pasted = core::RangeRef::whole_columns(plan.at.col, last);
  } else {
    const std::uint32_t h = block.end.row - block.start.row + 1;
    const std::uint32_t w = block.end.col - block.start.col + 1;
    // Checked before anything is inserted, and in 64 bits so that the sum cannot wrap.
    if (std::uint64_t{plan.at.row} + h - 1 > core::kLastRow || std::uint64_t{plan.at.col} + w - 1 > core::kLastCol) {
      return std::unexpected(failed_error_from_str("The copied cells don't fit on the sheet at this position."));
    }
    pasted = {plan.at, {plan.at.row + h - 1, plan.at.col + w - 1}};
    TB_TRY(auto made, insert_cells(engine, JsonValue{{"range", pasted.to_a1()},
                                                     {"shift", plan.right ? "right" : "down"},
                                                     {"sheet", plan.sheet}}));
    (void)made;
  }
  // The insert emptied the clipboard; the paste needs it back, pointing at the cut lines'
  // new place when the insert moved them.
  if (plan.move) {
    TB_TRY(const Document* doc, engine.active_document());
    // The workbook has changed with the insert, so the clipboard is pointed at its present state
    // and at the source sheet's current index.
    clip.source = doc->workbook;
    clip.sheet = plan.source_sheet;
    const std::uint32_t cut_first = plan.rows ? area.start.row : area.start.col;
    const std::uint32_t target = plan.rows ? plan.at.row : plan.at.col;
    // Cut lines at or behind the target were pushed along by the insert. Rows 8 and 9 inserted at
    // row 3 now stand at 10 and 11. Lines before the target, or on another sheet, stayed where
    // they were.
    if (plan.source_sheet == plan.sheet && cut_first >= target) move_clip(clip, plan.cols, inserted);
  }
  // Saved before `clip` is moved into the engine, because the deletion below still needs the place
  // of the cut lines.
  const core::RangeRef cut_lines = clip.selection;
  engine.clipboard = std::move(clip);
  TB_TRY(JsonValue result, command_spec_by_id("edit.pasteSpecial")
                               ->run(engine, JsonValue{{"what", "all"}, {"at", paste_cell.to_a1()}, {"sheet", plan.sheet}}));
  // The old lines are deleted only after the paste has read them.
  if (plan.move) {
    const std::uint32_t first = plan.rows ? cut_lines.start.row : cut_lines.start.col;
    const std::uint32_t last = plan.rows ? cut_lines.end.row : cut_lines.end.col;
    const JsonValue params{{std::string(axis_key(plan.cols)), lines_a1(plan.cols, first, last)},
                           {"sheet", plan.source_sheet}};
    TB_TRY(auto gone, plan.rows ? delete_rows(engine, params) : delete_columns(engine, params));
    (void)gone;
    const std::uint32_t pasted_first = plan.rows ? pasted.start.row : pasted.start.col;
    // Deleting lines that stood before the pasted ones pulls these back. Rows 2 and 3 inserted at
    // row 6 are pasted at 6 and 7 and end up at 4 and 5, and the selection has to follow.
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
  // The pasted range becomes the whole selection, with its first cell active. The document is
  // fetched again after the inner commands instead of relying on an earlier pointer.
  doc->selection = Selection{{pasted}, pasted.start, pasted.start};
  drop_clipboard_of_active_document(engine);
  return result;
}

}  // namespace

EngineResult<JsonValue> insert_copied_cells(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertCopiedParams p, read_params<InsertCopiedParams>(params));
  if (!engine.clipboard) return std::unexpected(failed_error_from_str("Nothing to paste."));
  Plan plan;
  // The sheet is resolved first because `resolve_cell` needs it to read `at`.
  TB_TRY(plan.sheet, resolve_sheet(engine, p.sheet, reference_text(std::nullopt, p.at)));
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", plan.sheet));
  TB_TRY(Document * doc, engine.active_document());
  if (at) {
    plan.at = *at;
  } else {
    // Without `at`, the target is the start of the selection's last range, or the active cell if
    // there are no ranges.
    plan.at = doc->selection.ranges.empty() ? doc->selection.active : doc->selection.ranges.back().start;
  }
  if (p.shift && *p.shift != "down" && *p.shift != "right") {
    return std::unexpected(EngineError::invalid_params_here("unknown `shift`: " + *p.shift + " (down or right)"));
  }
  // A missing shift compares unequal to "right" and so means down.
  plan.right = p.shift == "right";
  const Clipboard& clip = *engine.clipboard;
  // A selection across all columns consists of whole rows, and one across all rows of whole
  // columns.
  plan.rows = clip.selection.spans_all_columns();
  plan.cols = clip.selection.spans_all_rows();
  if (plan.rows && plan.cols) {
    return std::unexpected(failed_error_from_str("The copy area is the whole sheet; there is no room to insert it."));
  }
  // Cut cells from another document are inserted like copied ones: their source lines are not
  // deleted.
  plan.move = clip.cut && clip.document == doc->id;
  if (plan.move) {
    if (!plan.rows && !plan.cols) {
      return std::unexpected(failed_error_from_str(
          "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste."));
    }
    // The sheet's index may have changed since the cut, so it is looked up again.
    const std::optional<std::size_t> source_index = copied_sheet_now(clip, *doc->workbook);
    if (!source_index) return std::unexpected(failed_error_from_str("The copied sheet no longer exists."));
    plan.source_sheet = *source_index;
    if (plan.source_sheet == plan.sheet) {
      const std::uint32_t first = plan.rows ? clip.selection.start.row : clip.selection.start.col;
      const std::uint32_t last = plan.rows ? clip.selection.end.row : clip.selection.end.col;
      const std::uint32_t target = plan.rows ? plan.at.row : plan.at.col;
      // With rows 4 to 6 cut, targets 5 and 6 are refused. Targets 4 and 7 are allowed, as they
      // are the edges of the cut lines and split nothing.
      if (first < target && target <= last) {
        return std::unexpected(failed_error_from_str("The cut rows or columns can't be inserted inside themselves."));
      }
    }
  }
  // A failing step leaves the clipboard as it was; the engine gives back the workbook and
  // the selection.
  const Clipboard kept = clip;
  // `clip` refers into the engine's clipboard, which the steps empty and replace, so from here on
  // only the copy `kept` is used.
  EngineResult<JsonValue> result = run_steps(engine, plan, kept);
  if (!result) engine.clipboard = kept;
  return result;
}

}  // namespace tabulon::engine::sheet
