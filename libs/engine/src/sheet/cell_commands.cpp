// Inserting and deleting blocks of cells, the cells beside them moving to make room or to
// close the gap.
#include <string>

#include "helpers/reference_rewrite.hpp"
#include "sheet/line_support.hpp"
#include "sheet/sheet_commands.hpp"
#include "sheet/sheet_shift.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::sheet {
namespace {

// `range` and `cell` are two ways to name the block; both are handed to `reference_text`, which
// yields the one reference used. The quoted names in the table are the JSON keys.
struct CellShiftParams {
  std::optional<std::string> range;
  std::optional<std::string> cell;
  std::optional<SheetParam> sheet;
  std::optional<std::string> shift;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CellShiftParams;
    // A function-local static is built once, on the first call, and the spec returned afterwards
    // comes from that same table.
    static const jsonbook::RecordTable table("CellShiftParams",
                                             {param<&P::range>("range"), param<&P::cell>("cell"),
                                              param<&P::sheet>("sheet"), param<&P::shift>("shift")});
    return table.spec();
  }
};

// Vertical means down for an insert and up for a delete; Horizontal means right and left. Rows and
// Columns widen the block to whole lines.
enum class Shift { Vertical, Horizontal, Rows, Columns };

// A missing shift and any text not matched here, "down" and "up" among them, read as Vertical. No
// text is rejected.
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
      // A table that shares rows with the block and reaches its first column or beyond would move,
      // which is allowed only if the block covers all the table's rows. With a table in rows 4 to
      // 10, a block of rows 5 and 6 is refused, one of rows 4 to 10 is not.
      if (t1 >= r0 && t0 <= r1 && u1 >= c0 && !(r0 <= t0 && t1 <= r1)) return true;
      continue;
    }
    const bool affected = u0 <= c1 && u1 >= c0 && t1 >= r0;
    if (!affected) continue;
    // The same rule for columns: a table in B8:D12 is torn by a shift at C5:D5 but moves whole
    // with one at B5:D5.
    if (!(c0 <= u0 && u1 <= c1)) return true;
    // Deleting upwards may not take the header row and leave body rows behind: for a table in
    // B4:D12, deleting B4:D6 is refused, deleting B4:D12 is not.
    if (deleting_up && r0 <= t0 && t0 <= r1 && table.header_row && r1 < t1) return true;
  }
  return false;
}

EngineResult<JsonValue> shift_cells(Engine& engine, const JsonValue& params, bool insert) {
  TB_TRY(const CellShiftParams p, read_params<CellShiftParams>(params));
  const std::optional<std::string>& reference = reference_text(p.range, p.cell);
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, reference));
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  // Only the first range is used; with none, the block is A1.
  const core::RangeRef block = ranges.empty() ? core::RangeRef::single({}) : ranges.front();
  const Shift shift = read_shift(p.shift, insert);
  if (shift == Shift::Rows || shift == Shift::Columns) {
    const bool columns = shift == Shift::Columns;
    const std::uint32_t first = columns ? block.start.col : block.start.row;
    const std::uint32_t last = columns ? block.end.col : block.end.row;
    // The line commands get the sheet index resolved above, so they work on the same sheet. This
    // path returns before the table test below.
    JsonValue line_params{{std::string(axis_key(columns)), lines_a1(columns, first, last)}, {"sheet", index}};
    if (insert) return columns ? insert_columns(engine, line_params) : insert_rows(engine, line_params);
    return columns ? delete_columns(engine, line_params) : delete_rows(engine, line_params);
  }
  const bool horizontal = shift == Shift::Horizontal;
  TB_TRY(Document * doc, engine.active_document());
  // Tested before the transaction starts, so a refusal changes nothing.
  if (table_in_the_way(*doc->workbook->sheets[index], block, horizontal, !insert && !horizontal)) {
    return std::unexpected(
        failed_error_from_str("This operation isn't allowed: it would shift cells in a table on your worksheet."));
  }
  const std::uint32_t h = block.end.row - block.start.row + 1;
  const std::uint32_t w = block.end.col - block.start.col + 1;
  const auto [r0, c0] = block.start;
  const auto [r1, c1] = block.end;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    // Set up as an insert and replaced in the delete branch, so that records and references below
    // are adjusted by the operation actually done.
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
        // After deleting B2:C2, cells from D2 on move by -2 and D2 lands in B2. A block at the
        // sheet's edge has nothing behind it to move. The width is widened to a signed type first,
        // because negating the unsigned value would wrap.
        if (c1 < core::kLastCol) sheet.cells.shift_cols_in_rows(r0, r1, c1 + 1, -std::int64_t{w});
      } else {
        if (r1 < core::kLastRow) sheet.cells.shift_rows_in_cols(c0, c1, r1 + 1, -std::int64_t{h});
      }
      op.edit = ShiftOp::DeleteCells{r0, c0, r1, c1, horizontal};
    }
    shift_sheet_records_for_cells(sheet, op);
    // A copy, because `sheet` refers into the workbook that the rewrite is about to change.
    const std::string name = sheet.name;
    (void)rewrite_workbook_references(txn.workbook, name, op);
    txn.structural = true;
    // The cells from the block to the sheet's edge, along the shift.
    txn.grid_change = GridChange{};
    txn.grid_change->moved.push_back({index, horizontal ? core::RangeRef{{r0, c0}, {r1, core::kLastCol}}
                                                        : core::RangeRef{{r0, c0}, {core::kLastRow, c1}}});
    return JsonValue();
  }));
  // Reached only after a successful commit; a failed one returns earlier and leaves the clipboard
  // alone.
  drop_clipboard_of_active_document(engine);
  return result;
}

}  // namespace

EngineResult<JsonValue> insert_cells(Engine& engine, const JsonValue& params) { return shift_cells(engine, params, true); }
EngineResult<JsonValue> delete_cells(Engine& engine, const JsonValue& params) { return shift_cells(engine, params, false); }

}  // namespace tabulon::engine::sheet
